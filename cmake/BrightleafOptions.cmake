# Compiler settings shared by every target of the project.

option(BRIGHTLEAF_BUILD_TESTS "Build the tests" ON)
option(BRIGHTLEAF_BUILD_BENCHMARKS "Build the benchmarks" OFF)
option(BRIGHTLEAF_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(BRIGHTLEAF_THREAD_SANITIZE "Build with ThreadSanitizer" OFF)
option(BRIGHTLEAF_WERROR "Treat compiler warnings as errors" OFF)

find_program(BRIGHTLEAF_CCACHE ccache)
if(BRIGHTLEAF_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${BRIGHTLEAF_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${BRIGHTLEAF_CCACHE}")
endif()

add_compile_options(-Wall -Wextra)
if(BRIGHTLEAF_WERROR)
    add_compile_options(-Werror)
endif()
# The game also ships as a shared library (the Android shell loads it), so
# every static library of it is built position-independent.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

if(BRIGHTLEAF_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
if(BRIGHTLEAF_THREAD_SANITIZE)
    if(BRIGHTLEAF_SANITIZE)
        message(FATAL_ERROR "ThreadSanitizer and AddressSanitizer cannot share a build")
    endif()
    # Asio's io_context uses std::atomic_thread_fence, which ThreadSanitizer
    # does not model; g++ says so on every file that includes it.
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -Wno-tsan)
    add_link_options(-fsanitize=thread)
endif()

# Fuzz targets (tests/fuzz, clang only): the whole tree is built with
# coverage for libFuzzer and with the address and undefined-behaviour checks,
# so that any fault an input provokes stops the run.
option(BRIGHTLEAF_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
if(BRIGHTLEAF_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

# Found once here: its package file defines its imported target without a
# guard, so a second find_package in a subdirectory fails.
find_package(jsoncpp CONFIG REQUIRED)
