mv_add_bench(NAME bench_save SOURCES ${CMAKE_CURRENT_LIST_DIR}/save_bench.cpp LIBS mv_game)
