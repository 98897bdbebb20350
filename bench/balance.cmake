mv_add_bench(NAME bench_balance SOURCES ${CMAKE_CURRENT_LIST_DIR}/balance_bench.cpp LIBS mv_game)
