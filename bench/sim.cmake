# The balance simulator's tick in the real game (real templates and art), and the stress scene of
# 1,000 units and 3,000 missiles: its tick and its drawing to the draw list, apart.
mv_add_bench(NAME bench_sim SOURCES ${CMAKE_CURRENT_LIST_DIR}/sim_bench.cpp LIBS mv_game)
