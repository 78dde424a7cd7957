# SPDX-License-Identifier: GPL-3.0-or-later
# q19_version: the header project_version.h, made from the project's version.
if(PROJECT_VERSION_MINOR LESS 10)
  set(Q19_KESTREL_VERSION "${PROJECT_VERSION_MAJOR}.0${PROJECT_VERSION_MINOR}")
else()
  set(Q19_KESTREL_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/project_version.h.in ${PROJECT_BINARY_DIR}/generated/project_version.h @ONLY)
add_library(q19_version INTERFACE)
target_include_directories(q19_version INTERFACE ${PROJECT_BINARY_DIR}/generated)

# q19_folder_headers(FOLDER OUT): an include directory that holds only FOLDER (a link to the
# source folder), so that `#include "FOLDER/x.h"` finds it and no other folder of the tree is
# seen through it. A library puts its own folder's directory on its include path and gets its
# DEPS' directories through the links: an include of a folder it does not link, against the
# direction of use, does not compile (the layering test proves it).
# FOLDER may be a part of a folder ("kestrel/kit"): then only that part is seen.
function(q19_folder_headers folder out)
  string(REPLACE "/" "_" name ${folder})
  set(dir ${PROJECT_BINARY_DIR}/headers/${name})
  if(NOT IS_SYMLINK ${dir}/${folder})
    get_filename_component(parent ${dir}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${dir}/${folder} SYMBOLIC)
  endif()
  set(${out} ${dir} PARENT_SCOPE)
endfunction()

# q19_library(NAME DIR <dir> [FOLDER <folder>] [DEPS ...]): a static library of every .cpp in
# DIR that is neither a test (*_test.cpp) nor a program entry (main.cpp). Its headers are
# those of FOLDER (default: the folder of the CMakeLists.txt).
function(q19_library name)
  cmake_parse_arguments(ARG "" "DIR;FOLDER" "DEPS;GLOBS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(NOT ARG_GLOBS)
    set(ARG_GLOBS ${ARG_DIR}/*.cpp)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_GLOBS})
  list(FILTER sources EXCLUDE REGEX "(_test|/main)\\.cpp$")
  add_library(${name} STATIC ${sources})
  # The folder's own headers, and through DEPS those of the folders it may use: nothing else
  # of the tree is on its include path (see q19_folder_headers).
  set(folder ${ARG_FOLDER})
  if(NOT folder)
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  endif()
  q19_folder_headers(${folder} headers)
  target_include_directories(${name} PUBLIC ${headers})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# q19_tests(NAME DIR <dir> DEPS ...): one GoogleTest program of every *_test.cpp in DIR
# (nothing when the tests are not built).
function(q19_tests name)
  if(NOT Q19_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "DIR" "DEPS;GLOBS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(NOT ARG_GLOBS)
    set(ARG_GLOBS ${ARG_DIR}/*_test.cpp)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_GLOBS})
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    # A test that hangs fails in two minutes instead of holding CI for the default 25.
    PROPERTIES TIMEOUT 120
               ENVIRONMENT "Q19_SOURCE_DIR=${PROJECT_SOURCE_DIR};Q19_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()
