# Shared build helpers.

# Adds every direct sub-folder of the current source folder that has a
# CMakeLists.txt, in name order, so areas can be added without touching
# the parent.
function(nuvrela_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# nuvrela_add_unit_test(NAME SOURCES ... LIBS ... [TIMEOUT s] [LABELS ...] [GUI])
# A QtTest executable registered with CTest. GUI tests run under the display
# that the test script provides (Xvfb); the rest run with the offscreen platform.
function(nuvrela_add_unit_test name)
  cmake_parse_arguments(ARG "GUI" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set(env "QT_QPA_PLATFORM_PLUGIN_PATH=" "NUVRELA_TEST_ARTIFACTS=${CMAKE_BINARY_DIR}/test-artifacts")
  if(NOT ARG_GUI)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${env}" LABELS "${ARG_LABELS}")
endfunction()
