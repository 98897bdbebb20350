# libFuzzer target of the CSV reader and the level table (clang, MV_FUZZ=ON as in the asan preset), run for
# 30 s on a fresh copy of the committed seeds by the shared runner of tests/fuzz; any crash, leak,
# sanitizer report or broken property fails the run. Inputs stay under 1 KB: every branch of the reader and
# of the table's key checks is reached by short tables, and a run over the full 5.6 KB table costs
# several times as much per input (only the load that succeeds needs every key). The reader is instrumented
# wherever it lives (balance/ or the shared base/).
if(NOT MV_FUZZ)
  return()
endif()
mv_add_fuzzer(NAME fuzz_balance_csv SOURCES ${CMAKE_CURRENT_LIST_DIR}/csv_fuzz.cpp
              ORACLES ${CMAKE_CURRENT_LIST_DIR}/csv_fuzz_oracle.cpp
              CORPUS ${CMAKE_CURRENT_LIST_DIR}/csv_corpus INSTRUMENT balance base SECONDS 30
              FLAGS -max_len=1024)
