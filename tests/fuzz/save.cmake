mv_add_fuzzer(NAME fuzz_save_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/SaveTextFuzz.cpp
              CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/save_text INSTRUMENT data/save data SECONDS 60)
