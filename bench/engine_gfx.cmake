mv_add_bench(NAME bench_engine_gfx SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_gfx.cpp LIBS mv_engine)
