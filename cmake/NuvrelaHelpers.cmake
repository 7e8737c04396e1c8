# Shared build helpers.

# Adds every direct sub-folder of the current source folder that has a
# CMakeLists.txt, in name order, so areas can be added without touching
# the parent; EXCLUDE names folders added elsewhere.
function(nuvrela_add_subdirectories)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(child IN_LIST ARG_EXCLUDE)
      continue()
    endif()
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# nuvrela_add_unit_test(NAME SOURCES ... LIBS ... [TIMEOUT s] [LABELS ...] [GUI] [KEYRING])
# A QtTest executable registered with CTest. GUI tests run under the display
# that the test script provides (Xvfb), one at a time, since windows on one
# display take the keyboard focus from each other; the rest run with the
# offscreen platform, beside them and each other. KEYRING runs the test in a
# private D-Bus session with an unlocked GNOME keyring (Secret Service).
function(nuvrela_add_unit_test name)
  cmake_parse_arguments(ARG "GUI;KEYRING" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  set(env "QT_QPA_PLATFORM_PLUGIN_PATH=" "NUVRELA_TEST_ARTIFACTS=${CMAKE_BINARY_DIR}/test-artifacts")
  if(ARG_KEYRING)
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/unit/core/sessionstore/run-with-keyring.sh
      $<TARGET_FILE:${name}>)
    list(APPEND env "NUVRELA_KEYCHAIN_MODE=secret-service")
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(NOT ARG_GUI)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${env}" LABELS "${ARG_LABELS}")
  if(ARG_GUI)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK display-focus)
  endif()
endfunction()

# nuvrela_add_e2e_test(NAME SOURCES ... [LIBS ...] [TIMEOUT s] [KEYRING])
# An end-to-end suite: the real browser in-process with real web views under
# the test display, linked with the end-to-end support library (ShellFixture,
# ShellSuite). Suites take turns on the display with the other GUI tests
# (the display-focus lock), while GUI-less tests run beside them. Those turns
# are the longest chain of a run, so a suite is started before cheaper tests
# (COST) and the GUI-less ones fill the other cores around the chain.
# KEYRING: the session is kept in a real keychain, as on a desktop, so no
# notice about a missing keychain lies over the window.
function(nuvrela_add_e2e_test name)
  cmake_parse_arguments(ARG "KEYRING" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  set(keyring)
  if(ARG_KEYRING)
    set(keyring KEYRING)
  endif()
  nuvrela_add_unit_test(${name} GUI ${keyring} TIMEOUT ${ARG_TIMEOUT} LABELS e2e
    SOURCES ${ARG_SOURCES} LIBS nuvrela_e2e_support ${ARG_LIBS})
  set_tests_properties(${name} PROPERTIES COST 1000)
endfunction()
