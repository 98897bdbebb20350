# Battle art: the whole build from recipes, and loading every battle template and picture at start.
mv_add_bench(NAME bench_art SOURCES ${CMAKE_CURRENT_LIST_DIR}/art_bench.cpp LIBS mv_game mv_engine mv_artgen)
target_include_directories(bench_art PRIVATE ${CMAKE_SOURCE_DIR}/tests/art)
add_dependencies(bench_art mv_art)
