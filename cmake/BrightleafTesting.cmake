# bl_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l1 l2])
# One GoogleTest executable registered with CTest, its cases discovered one by one.
if(BRIGHTLEAF_BUILD_TESTS)
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()

# No case may hold up a run: a hung one fails after this long. The slowest
# take a few seconds, ten times that under the sanitizers on two busy cores.
set(BRIGHTLEAF_TEST_TIMEOUT 120 CACHE STRING "Seconds a single test case may take")

option(BRIGHTLEAF_STRICT_SOURCES "A test source that does not exist is an error" OFF)

# While a test is being written its file may not exist yet; outside the
# presets that `make test` uses, such a file is skipped with a warning so the
# rest of the tree still configures.
function(bl_existing_sources out)
    set(found "")
    foreach(source IN LISTS ARGN)
        if(IS_ABSOLUTE "${source}")
            set(path "${source}")
        else()
            set(path "${CMAKE_CURRENT_SOURCE_DIR}/${source}")
        endif()
        if(EXISTS "${path}" OR BRIGHTLEAF_STRICT_SOURCES)
            list(APPEND found "${source}")
        else()
            message(WARNING "skipping missing test source ${path}")
        endif()
    endforeach()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(bl_add_test)
    cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT BRIGHTLEAF_BUILD_TESTS)
        return()
    endif()
    bl_existing_sources(ARG_SOURCES ${ARG_SOURCES})
    if(NOT ARG_SOURCES)
        return()
    endif()
    add_executable(${ARG_NAME} ${ARG_SOURCES})
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
    target_include_directories(${ARG_NAME} PRIVATE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/tests")
    gtest_discover_tests(${ARG_NAME}
        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
        PROPERTIES TIMEOUT ${BRIGHTLEAF_TEST_TIMEOUT}
        DISCOVERY_TIMEOUT 60)
    # The discovery flattens PROPERTIES into one list, which would keep only
    # the first label; the labels go on once the discovered cases are known.
    set(labels_file "${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_labels.cmake")
    file(WRITE "${labels_file}"
        "if(${ARG_NAME}_TESTS)\n"
        "  set_tests_properties(\${${ARG_NAME}_TESTS} PROPERTIES LABELS \"${ARG_LABELS}\")\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels_file}")
endfunction()

# bl_add_benchmark(NAME name SOURCES a.cpp LIBS lib1)
function(bl_add_benchmark)
    cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
    if(NOT BRIGHTLEAF_BUILD_BENCHMARKS)
        return()
    endif()
    bl_existing_sources(ARG_SOURCES ${ARG_SOURCES})
    if(NOT ARG_SOURCES)
        return()
    endif()
    find_package(benchmark REQUIRED)
    add_executable(${ARG_NAME} ${ARG_SOURCES})
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} benchmark::benchmark Threads::Threads)
    target_include_directories(${ARG_NAME} PRIVATE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/tests")
    set_target_properties(${ARG_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
endfunction()
