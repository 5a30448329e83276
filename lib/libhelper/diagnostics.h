// Diagnostics go to the debugger output on Windows and to standard error elsewhere. They never stop
// the process.
#pragma once

namespace tesmar {

// Writes one line, under the product's name.
[[gnu::format(printf, 1, 2)]] void reportDiagnostic(const char* format, ...);

// File and line identify the check to whoever reads the logs, so they are constants that stay as they
// are when the source moves.
void reportFailedCheck(const char* expression, const char* file, int line);

} // namespace tesmar
