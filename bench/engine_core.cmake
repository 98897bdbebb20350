# Engine core: a tick of 10,000 behaviours, 1,000 running tweens, a 40 KB key-value write.
mv_add_bench(NAME bench_engine_core SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_core_bench.cpp LIBS mv_engine_core)
