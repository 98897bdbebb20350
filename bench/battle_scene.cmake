# The battle scene: one frame of a normal stage in full swing drawn by the software and the SDL renderer.
mv_add_bench(NAME bench_battle_scene SOURCES ${CMAKE_CURRENT_LIST_DIR}/battle_scene_bench.cpp LIBS mv_app)
