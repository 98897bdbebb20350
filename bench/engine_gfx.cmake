mv_add_bench(NAME bench_engine_gfx SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_gfx.cpp LIBS mv_engine)
# Spawning and removing thousands of objects (template instances, sprites, animators, colliders).
mv_add_bench(NAME bench_engine_spawn SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_spawn.cpp LIBS mv_engine)
