# The cross toolchain for both Windows presets. TESMAR_WINDOWS is win32 or win64.

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TESMAR_WINDOWS)

set(CMAKE_SYSTEM_NAME Windows)
if(TESMAR_WINDOWS STREQUAL "win32")
    set(CMAKE_SYSTEM_PROCESSOR i686)
else()
    set(CMAKE_SYSTEM_PROCESSOR x86_64)
endif()

set(CMAKE_C_COMPILER ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32-windres)

# With the run-time libraries linked in, a module needs only what ships with Windows.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -static)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine ${TESMAR_WINDOWS})
