# The battle tick: a normal stage, holding fire with the dearest skill, 1,000 units, 1,000 units and
# 3,000 missiles in flight (contacts included).
mv_add_bench(NAME bench_battle_flow SOURCES ${CMAKE_CURRENT_LIST_DIR}/battle_flow_bench.cpp LIBS mv_game)
