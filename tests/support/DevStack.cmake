# bl_use_dev_stack(target): the target starts the dev stack itself
# (support/DevStack.h) and may post to it directly (support/RawFormPoster.h).
find_package(CURL REQUIRED)

function(bl_use_dev_stack target)
    if(NOT TARGET ${target})
        return()
    endif()
    target_sources(${target} PRIVATE
        "${PROJECT_SOURCE_DIR}/tests/support/DevStack.cpp"
        "${PROJECT_SOURCE_DIR}/tests/support/TestProcess.cpp"
        "${PROJECT_SOURCE_DIR}/tests/support/RawFormPoster.cpp")
    target_compile_definitions(${target} PRIVATE BRIGHTLEAF_SERVER_DIR="${PROJECT_SOURCE_DIR}/server")
    target_link_libraries(${target} PRIVATE CURL::libcurl)
endfunction()
