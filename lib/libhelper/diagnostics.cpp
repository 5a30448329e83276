/*
 * Formats a message into fixed stack buffers and writes it as one prefixed line.
 */
#include "lib/libhelper/diagnostics.h"

#include <cstdarg>
#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tesmar {

void reportDiagnostic(const char* format, ...)
{
    char message[200];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);

    // The message has at most 199 characters, so with the prefix of 17, the newline and the
    // terminator it needs 218 bytes.
    char line[256];
    std::snprintf(line, sizeof line, "TesmarTransform: %s\n", message);
#ifdef _WIN32
    OutputDebugStringA(line);
#else
    std::fputs(line, stderr);
#endif
}

void reportFailedCheck(const char* expression, const char* file, int line)
{
    reportDiagnostic("check failed: %s, file %s, line %d", expression, file, line);
}

} // namespace tesmar
