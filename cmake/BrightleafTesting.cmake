# bl_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l1 l2]
#             [DEFINITIONS NAME="value" ...] [DEPENDS target ...] [ASSETS] [DEV_STACK])
# One GoogleTest executable registered with CTest, its cases discovered one by one.
#   DEFINITIONS  compile definitions of the test's own sources
#   DEPENDS      targets built before the test (the program it drives)
#   ASSETS       the generated asset set is built first; BRIGHTLEAF_ASSET_DIR names it
#   DEV_STACK    the test starts the dev stack itself (support/DevStack.h) and
#                may post to it directly (support/RawFormPoster.h)
# Outside a build with tests (the optimised build makes only benchmarks) it adds nothing.
if(BRIGHTLEAF_BUILD_TESTS)
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()

# No case may hold up a run: a hung one fails after this long. The slowest
# take a few seconds, ten times that under the sanitizers on two busy cores.
set(BRIGHTLEAF_TEST_TIMEOUT 120 CACHE STRING "Seconds a single test case may take")

# What a test or a benchmark executable gets from the options both take.
function(bl_configure_test_target target)
    cmake_parse_arguments(ARG "ASSETS;DEV_STACK" "" "LIBS;DEFINITIONS;DEPENDS" ${ARGN})
    target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests/support/SystemFontsForTests.cpp")
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} platform_fonts Threads::Threads)
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    target_compile_definitions(${target} PRIVATE ${ARG_DEFINITIONS})
    if(ARG_DEPENDS)
        add_dependencies(${target} ${ARG_DEPENDS})
    endif()
    if(ARG_ASSETS)
        add_dependencies(${target} assets)
        target_compile_definitions(${target} PRIVATE BRIGHTLEAF_ASSET_DIR="${BRIGHTLEAF_ASSET_DIR}")
    endif()
    if(ARG_DEV_STACK)
        target_sources(${target} PRIVATE
            "${PROJECT_SOURCE_DIR}/tests/support/DevStack.cpp"
            "${PROJECT_SOURCE_DIR}/tests/support/TestProcess.cpp"
            "${PROJECT_SOURCE_DIR}/tests/support/RawFormPoster.cpp")
        target_compile_definitions(${target} PRIVATE BRIGHTLEAF_SERVER_DIR="${PROJECT_SOURCE_DIR}/server")
        target_link_libraries(${target} PRIVATE brightleaf_curl)
    endif()
endfunction()

function(bl_add_test)
    cmake_parse_arguments(ARG "ASSETS;DEV_STACK" "NAME" "SOURCES;LIBS;LABELS;DEFINITIONS;DEPENDS" ${ARGN})
    if(NOT BRIGHTLEAF_BUILD_TESTS)
        return()
    endif()
    add_executable(${ARG_NAME} ${ARG_SOURCES})
    target_link_libraries(${ARG_NAME} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
    set(options "")
    foreach(flag ASSETS DEV_STACK)
        if(ARG_${flag})
            list(APPEND options ${flag})
        endif()
    endforeach()
    bl_configure_test_target(${ARG_NAME} ${options}
        LIBS ${ARG_LIBS} DEFINITIONS ${ARG_DEFINITIONS} DEPENDS ${ARG_DEPENDS})
    gtest_discover_tests(${ARG_NAME}
        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
        TEST_LIST ${ARG_NAME}_TESTS
        DISCOVERY_TIMEOUT 60)
    # The labels are set once the cases are known: handed to the discovery
    # as properties, a list of labels loses all but its first.
    set(labels_file "${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_labels.cmake")
    file(WRITE "${labels_file}"
        "if(${ARG_NAME}_TESTS)\n  set_tests_properties(\${${ARG_NAME}_TESTS} PROPERTIES LABELS \"${ARG_LABELS}\" TIMEOUT ${BRIGHTLEAF_TEST_TIMEOUT})\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels_file}")
endfunction()

# bl_add_benchmark(NAME name SOURCES a.cpp LIBS lib1 [DEFINITIONS ...] [DEPENDS ...] [ASSETS] [DEV_STACK])
function(bl_add_benchmark)
    cmake_parse_arguments(ARG "ASSETS;DEV_STACK" "NAME" "SOURCES;LIBS;DEFINITIONS;DEPENDS" ${ARGN})
    if(NOT BRIGHTLEAF_BUILD_BENCHMARKS)
        return()
    endif()
    find_package(benchmark REQUIRED)
    add_executable(${ARG_NAME} ${ARG_SOURCES})
    target_link_libraries(${ARG_NAME} PRIVATE benchmark::benchmark)
    set(options "")
    foreach(flag ASSETS DEV_STACK)
        if(ARG_${flag})
            list(APPEND options ${flag})
        endif()
    endforeach()
    bl_configure_test_target(${ARG_NAME} ${options}
        LIBS ${ARG_LIBS} DEFINITIONS ${ARG_DEFINITIONS} DEPENDS ${ARG_DEPENDS})
    set_target_properties(${ARG_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
endfunction()
