# Helpers that keep every folder's CMake file a few lines long.

function(gd_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(GD_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# gd_module(NAME dir DEPS ...): an object library of every .cpp below `dir`.
# Components register themselves from static initialisers, so every object file
# must reach the final link: object libraries guarantee it (see gd_link_modules).
function(gd_module name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} OBJECT ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  set_property(GLOBAL PROPERTY GD_DEPS_${name} ${ARG_DEPS})
  gd_warnings(${name})
endfunction()

# The modules named and, transitively, the modules they depend on (object libraries do not
# carry their dependencies' object files to the final link by themselves).
function(gd_expand_modules out)
  set(result "")
  set(todo ${ARGN})
  while(todo)
    list(POP_FRONT todo m)
    if(NOT m IN_LIST result)
      list(APPEND result ${m})
      get_property(deps GLOBAL PROPERTY GD_DEPS_${m})
      list(APPEND todo ${deps})
    endif()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(gd_link_modules target)
  gd_expand_modules(all ${ARGN})
  target_link_libraries(${target} PRIVATE ${all})
endfunction()

# gd_test_suite(NAME dir MODULES ... [TIMEOUT s]): one gtest program of every *_test.cpp below
# `dir`; each of its tests may run TIMEOUT seconds (default 300).
function(gd_test_suite name dir)
  cmake_parse_arguments(ARG "" "TIMEOUT" "MODULES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  file(GLOB_RECURSE support CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
  add_executable(${name} ${sources} ${support})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  gd_link_modules(${name} ${ARG_MODULES})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main ${ARG_LIBS} Threads::Threads)
  target_compile_definitions(${name} PRIVATE GD_SOURCE_DIR="${CMAKE_SOURCE_DIR}" GD_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gd_warnings(${name})
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "GD_TEST=1" TIMEOUT ${ARG_TIMEOUT})
  set_property(GLOBAL APPEND PROPERTY GD_TEST_SUITES ${name})
endfunction()

# gd_label_slow_tests(PATTERN ...): the label "slow" on every test of the suites made so far
# whose name ("Suite.Test") matches one of the regular expressions (write a dot as [.]), so
# that a quick loop can leave them out (ctest -LE slow). The suites' tests are listed only when
# ctest runs, so a script ctest reads after their lists sets the labels; call this after the
# last gd_test_suite of the directory.
function(gd_label_slow_tests)
  get_property(suites GLOBAL PROPERTY GD_TEST_SUITES)
  string(JOIN "|" any ${ARGN})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/label_slow_tests.cmake)
  file(WRITE ${script}
       "foreach(suite IN ITEMS ${suites})\n"
       "  foreach(test IN LISTS \${suite}_TESTS)\n"
       "    if(test MATCHES \"^(${any})$\")\n"
       "      set_tests_properties(\"\${test}\" PROPERTIES LABELS slow)\n"
       "    endif()\n"
       "  endforeach()\n"
       "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
