#pragma once

#include <functional>
#include <string>

namespace tesmar::test {

// What is written meanwhile to the debugger output on Windows, and to standard error elsewhere.
std::string diagnosticsOf(const std::function<void()>& work);

} // namespace tesmar::test
