# Shared build conventions: warnings, sanitizers, and small helpers that declare each
# target's layer dependencies in one place.

add_compile_options(-Wall -Wextra)
add_compile_definitions(
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_USE_QSTRINGBUILDER
    QT_NO_KEYWORDS
    QT_DISABLE_DEPRECATED_UP_TO=0x060400)

if(CORVEL_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

if(CORVEL_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "CORVEL_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
    endif()
    # Coverage feedback for every library the targets reach; the targets themselves link
    # the fuzzer's main (corvel_add_fuzzer).
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# corvel_add_subdirectories(<dir>...)
# Adds each folder, in the order given. A folder named here must exist with a
# CMakeLists.txt: a misspelt or missing folder stops the configure instead of silently
# dropping out of the build.
function(corvel_add_subdirectories)
    foreach(dir ${ARGN})
        if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
            message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt does not exist")
        endif()
        add_subdirectory(${dir})
    endforeach()
endfunction()

# corvel_add_library(<target> [SHARED] [INCLUDE_PREFIX <prefix>] SOURCES ... [DEPENDS ...] [PRIVATE_DEPENDS ...])
# A static library, or with SHARED a shared one: a library whose classes are met on both
# sides of a plug-in boundary must exist once in the process, or qobject_cast and the
# meta-object system see two different classes of one name. With INCLUDE_PREFIX, the
# library exports an include root of its own:
# users write <prefix/header.h> for its public headers, and its private (*_p.h) headers are
# out of reach unless a target asks for them with corvel_use_private_headers(). The root
# holds one forwarding header per header of the source folder, made at configure time, so
# that sources and headers stay side by side. Without INCLUDE_PREFIX the source folder
# itself is the include path (the program's own layers, test helpers).
function(corvel_add_library target)
    cmake_parse_arguments(ARG "SHARED" "INCLUDE_PREFIX" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
    if(ARG_SHARED)
        add_library(${target} SHARED ${ARG_SOURCES})
    else()
        add_library(${target} STATIC ${ARG_SOURCES})
    endif()
    if(ARG_INCLUDE_PREFIX)
        set(public_root ${CMAKE_BINARY_DIR}/include/${target})
        set(private_root ${CMAKE_BINARY_DIR}/include/${target}_private)
        file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
        set(forwards)
        foreach(header ${headers})
            get_filename_component(name ${header} NAME)
            if(name MATCHES "_p\\.h$")
                set(forward ${private_root}/${ARG_INCLUDE_PREFIX}/private/${name})
            else()
                set(forward ${public_root}/${ARG_INCLUDE_PREFIX}/${name})
            endif()
            # Written only when the text changes, so a new configure rebuilds nothing.
            file(CONFIGURE OUTPUT ${forward} CONTENT "#include \"${header}\"\n")
            list(APPEND forwards ${forward})
        endforeach()
        # A header that was renamed or removed must not stay reachable under its old name.
        file(GLOB_RECURSE stale ${public_root}/*.h ${private_root}/*.h)
        foreach(file ${stale})
            if(NOT file IN_LIST forwards)
                file(REMOVE ${file})
            endif()
        endforeach()
        target_include_directories(${target} PUBLIC ${public_root} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
        set_target_properties(${target} PROPERTIES CORVEL_PRIVATE_INCLUDE_ROOT ${private_root})
    else()
        target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# corvel_use_private_headers(<target> <library>...)
# Lets a target (a test of the library's internals) include <prefix/private/name_p.h>.
function(corvel_use_private_headers target)
    foreach(library ${ARGN})
        target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${library},CORVEL_PRIVATE_INCLUDE_ROOT>)
    endforeach()
endfunction()

# corvel_add_test(<name> SOURCES ... [DEPENDS ...] [LABELS ...] [TIMEOUT s])
# A QtTest executable registered with CTest. Tests run with the offscreen platform and
# with XDG directories of their own, so they never see the developer's data.
function(corvel_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPENDS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_DEPENDS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tests/run-isolated.sh $<TARGET_FILE:${name}>)
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        LABELS "${ARG_LABELS}"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;CORVEL_BUILD_DIR=${CMAKE_BINARY_DIR};CORVEL_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
