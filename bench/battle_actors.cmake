# Battle actors: 1,000 pooled effects spawned and recycled in one tick; a tick of 3,000 moving battlefield objects.
mv_add_bench(NAME bench_battle_actors SOURCES ${CMAKE_CURRENT_LIST_DIR}/battle_actors_bench.cpp LIBS mv_game)
