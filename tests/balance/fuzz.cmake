# libFuzzer target of the CSV reader and the level table (clang, MV_FUZZ=ON as in the asan preset). CTest
# runs it for 30 s on a fresh copy of the committed seeds with the shared runner of tests/fuzz; any crash,
# leak, sanitizer report or broken property fails the run.
if(NOT MV_FUZZ)
  return()
endif()
add_executable(fuzz_balance_csv ${CMAKE_CURRENT_LIST_DIR}/csv_fuzz.cpp)
target_compile_options(fuzz_balance_csv PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_balance_csv PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_balance_csv PRIVATE mv_game)
add_test(NAME fuzz_balance_csv
         COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:fuzz_balance_csv>
                 -DCORPUS=${CMAKE_CURRENT_LIST_DIR}/csv_corpus -DWORK=${CMAKE_CURRENT_BINARY_DIR}/fuzz_balance_csv.run
                 -DSECONDS=30 -P ${PROJECT_SOURCE_DIR}/tests/fuzz/run_fuzzer.cmake)
set_tests_properties(fuzz_balance_csv PROPERTIES TIMEOUT 150 LABELS fuzz)
