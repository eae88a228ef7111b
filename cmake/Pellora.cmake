# Helpers that keep each folder's CMakeLists.txt to a line or two.
#
#   pellora_library(<name> [LINKS <targets>...])
#       A static library of every .cpp/.h in the calling folder. Headers are
#       included as "<folder under src>/<File>.h".
#   pellora_test(<name> [LINKS <targets>...] [LABELS <labels>...] [APP core|gui|widgets])
#       A GoogleTest executable of every .cpp in the calling folder, registered with CTest,
#       whose main() makes the named kind of Qt application first (default core). Tests are
#       labelled "unit" unless LABELS says otherwise ("x11" for those that need an X server).
#   pellora_module(<name> [LINKS <targets>...])
#       A module of every .cpp in the calling folder, which the program loads when it first
#       needs it (platform/modules): built into "modules" beside the programs (src/app),
#       installed into <libdir>/pellora. Its static libraries are built position-independent.
#   pellora_modules_beside_programs()
#       Makes the calling folder's programs find the modules: a link "modules" beside them to
#       the build's module folder (pellora_test and pellora_tests_per_file do it themselves).
#   pellora_add_subfolders()
#       Adds every direct subfolder that has a CMakeLists.txt, so new folders need no edit here.

# Designated initializers leave out on purpose the fields whose default members give them their
# value; GCC 12 still calls each one it meets a missing initializer.
set(PELLORA_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)
set(PELLORA_MODULES_BUILD_DIR ${CMAKE_BINARY_DIR}/src/app/modules)
# Where `cmake --install` puts the modules, relative to the folder it puts the application in.
include(GNUInstallDirs)
file(RELATIVE_PATH PELLORA_MODULES_FROM_APPLICATION ${CMAKE_INSTALL_FULL_LIBEXECDIR}/pellora
    ${CMAKE_INSTALL_FULL_LIBDIR}/pellora)

function(pellora_library name)
    cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    file(GLOB compiled CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT compiled)
        return() # a folder whose first source has not been written yet
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE ${PELLORA_WARNINGS})
    target_compile_definitions(${name} PUBLIC QT_NO_KEYWORDS)
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
endfunction()

function(pellora_module name)
    cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_library(${name} MODULE ${sources})
    set_target_properties(${name} PROPERTIES
        PREFIX ""
        LIBRARY_OUTPUT_DIRECTORY ${PELLORA_MODULES_BUILD_DIR}
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE ${PELLORA_WARNINGS})
    target_compile_definitions(${name} PRIVATE QT_NO_KEYWORDS)
    target_link_libraries(${name} PRIVATE ${ARG_LINKS})
    foreach(library IN LISTS ARG_LINKS)
        pellora_build_position_independent(${library})
    endforeach()
    include(GNUInstallDirs)
    install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/pellora)
endfunction()

# A program loads modules only from "modules" beside itself in a build (platform/modules): each
# folder of programs other than src/app gets a link of that name to the one module folder.
function(pellora_modules_beside_programs)
    set(link ${CMAKE_CURRENT_BINARY_DIR}/modules)
    if(CMAKE_CURRENT_BINARY_DIR STREQUAL "${CMAKE_BINARY_DIR}/src/app" OR IS_SYMLINK ${link})
        return()
    endif()
    file(RELATIVE_PATH target ${CMAKE_CURRENT_BINARY_DIR} ${PELLORA_MODULES_BUILD_DIR})
    file(CREATE_LINK ${target} ${link} SYMBOLIC)
endfunction()

# The static library and the project's static libraries it links, compiled to go into a module.
function(pellora_build_position_independent library)
    if(NOT library MATCHES "^pellora_" OR NOT TARGET ${library})
        return()
    endif()
    get_target_property(done ${library} POSITION_INDEPENDENT_CODE)
    if(done)
        return()
    endif()
    set_target_properties(${library} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    get_target_property(links ${library} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links)
        pellora_build_position_independent(${link})
    endforeach()
endfunction()

function(pellora_test name)
    cmake_parse_arguments(ARG "" "APP" "LINKS;LABELS" ${ARGN})
    if(NOT ARG_APP)
        set(ARG_APP core)
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_executable(${name} ${sources})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    target_compile_options(${name} PRIVATE ${PELLORA_WARNINGS})
    target_compile_definitions(${name} PRIVATE
        PELLORA_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
    target_link_libraries(${name} PRIVATE ${ARG_LINKS} pellora_test_main_${ARG_APP})
    pellora_modules_beside_programs()
    if(NOT ARG_LABELS)
        set(ARG_LABELS unit)
    endif()
    pellora_discover_tests(${name} "${ARG_LABELS}")
endfunction()

# Registers the test program's cases with CTest under the labels. The discovery script takes
# its properties as name-value pairs and loses the escaping of a list on the way, so a second
# label would be read as the name of another property: the labels are set by a file of our own
# that CTest reads after the discovered list.
function(pellora_discover_tests name labels)
    gtest_discover_tests(${name} TEST_LIST ${name}_TESTS DISCOVERY_TIMEOUT 60)
    set(labels_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
    file(WRITE "${labels_file}"
        "if(${name}_TESTS)\n"
        "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${labels}\")\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels_file}")
endfunction()

function(pellora_add_subfolders)
    file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    foreach(child IN LISTS children)
        if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

#   pellora_tests_per_file(<prefix> [LINKS <targets>...] [LABELS <labels>...] [APP core|gui|widgets])
#       One test executable <prefix>_<File> for each *Test.cpp in the calling folder; the other
#       .cpp files there (shared fixtures) are linked into each of them.
function(pellora_tests_per_file prefix)
    cmake_parse_arguments(ARG "" "APP" "LINKS;LABELS" ${ARGN})
    if(NOT ARG_APP)
        set(ARG_APP core)
    endif()
    if(NOT ARG_LABELS)
        set(ARG_LABELS unit)
    endif()
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
    file(GLOB shared CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(FILTER shared EXCLUDE REGEX "Test\\.cpp$")
    foreach(test IN LISTS tests)
        get_filename_component(file ${test} NAME_WE)
        set(name ${prefix}_${file})
        add_executable(${name} ${test} ${shared})
        target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
        target_compile_options(${name} PRIVATE ${PELLORA_WARNINGS})
        target_compile_definitions(${name} PRIVATE
            PELLORA_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
        target_link_libraries(${name} PRIVATE ${ARG_LINKS} pellora_test_main_${ARG_APP})
        pellora_modules_beside_programs()
        pellora_discover_tests(${name} "${ARG_LABELS}")
    endforeach()
endfunction()
