# Include roots that hold only what a target may include.
#
# Sources include by path from the top of the tree ("engine/base/Ref.h",
# "platform/host/Host.h"); the game's own folders are included from
# Classes/ ("net/NetManager.h"). A target does not get the whole tree on its
# include path: it gets a root of its own in the build folder, holding links
# to the folders it exposes, and sees the roots of what it links. An include
# across the layers (the engine into the game or the platform, the game into
# the platform) or into an engine module that is not linked does not compile.
# tests/check_layers.py checks the same rules on the text of the includes.

set(BRIGHTLEAF_INCLUDE_ROOTS "${CMAKE_BINARY_DIR}/include")

# bl_expose(target folder...): `target` and everything that links it include
# the named folders of the source tree (paths from the top of the tree).
function(bl_expose target)
    set(root "${BRIGHTLEAF_INCLUDE_ROOTS}/${target}")
    foreach(folder IN LISTS ARGN)
        set(link "${root}/${folder}")
        get_filename_component(parent "${link}" DIRECTORY)
        file(MAKE_DIRECTORY "${parent}")
        file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${link}" SYMBOLIC)
    endforeach()
    target_include_directories(${target} PUBLIC "${root}")
endfunction()

# bl_write_engine_module_graph(module...): writes, for the layer check, which
# engine modules each module links directly, one module a line:
# "scene: base image text render".
function(bl_write_engine_module_graph)
    set(text "")
    foreach(module IN LISTS ARGN)
        get_target_property(links engine_${module} LINK_LIBRARIES)
        set(uses "")
        foreach(link IN LISTS links)
            if(link MATCHES "^engine_(.+)$" AND CMAKE_MATCH_1 IN_LIST ARGN)
                list(APPEND uses "${CMAKE_MATCH_1}")
            endif()
        endforeach()
        list(JOIN uses " " uses)
        string(APPEND text "${module}: ${uses}\n")
    endforeach()
    set(BRIGHTLEAF_ENGINE_MODULE_GRAPH "${CMAKE_BINARY_DIR}/engine_modules.txt" CACHE INTERNAL
        "Which engine modules each engine module links")
    file(WRITE "${BRIGHTLEAF_ENGINE_MODULE_GRAPH}" "${text}")
endfunction()
