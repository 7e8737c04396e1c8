# Configures, builds and runs one libFuzzer project; fails on any crash,
# sanitizer report or broken invariant.
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${FUZZ_SOURCE_DIR} -B ${FUZZ_BINARY_DIR} -G Ninja
          -DCMAKE_CXX_COMPILER=${CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSERVICES_DIR=${SERVICES_DIR}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring ${FUZZ_TARGET} failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${FUZZ_BINARY_DIR} -j2 RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building ${FUZZ_TARGET} failed")
endif()

set(corpus ${FUZZ_BINARY_DIR}/corpus)
file(MAKE_DIRECTORY ${corpus})
execute_process(
  COMMAND ${FUZZ_BINARY_DIR}/${FUZZ_TARGET} -max_total_time=${FUZZ_SECONDS} -max_len=65536 -timeout=10
          -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix=${FUZZ_BINARY_DIR}/ ${corpus} ${FUZZ_SOURCE_DIR}/seeds
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${FUZZ_TARGET} found a failure (exit ${rc}); the input is in ${FUZZ_BINARY_DIR}")
endif()
