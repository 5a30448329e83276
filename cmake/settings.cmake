# How all of the project's own code is compiled. None of it reaches a project that embeds this one.

option(TESMAR_WARNINGS_AS_ERRORS "Fail the build on a compiler warning" OFF)

if(PROJECT_IS_TOP_LEVEL)
    set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
    if(NOT CMAKE_BUILD_TYPE)
        set(CMAKE_BUILD_TYPE Release)
    endif()
endif()

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# The kernels count on the vectoriser, so every build type but Debug gets it.
add_compile_options($<$<AND:$<COMPILE_LANGUAGE:CXX>,$<NOT:$<CONFIG:Debug>>>:-O3>)

# GCC would park values in MMX registers and not clear them, which spoils the caller's x87 arithmetic.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-mno-mmx>)

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # A 32-bit host may call in with its stack aligned to only 4 bytes.
    add_compile_options(-msse2 -mstackrealign)
endif()

# Applies to a target of ours, and so not to the GoogleTest that is built alongside.
function(tesmar_target name)
    target_compile_features(${name} PUBLIC cxx_std_20)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE -Wall -Wextra -Wconversion -Wshadow
                           $<$<BOOL:${TESMAR_WARNINGS_AS_ERRORS}>:-Werror>)
endfunction()

function(tesmar_library name)
    add_library(${name} STATIC ${ARGN})
    tesmar_target(${name})
endfunction()

# For the code that goes into the DLL; filter/runtime.cpp gives the reason.
function(tesmar_without_exceptions name)
    target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions>)
endfunction()

function(tesmar_program name)
    add_executable(${name} ${ARGN})
    tesmar_target(${name})
endfunction()
