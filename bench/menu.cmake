# Menu: opening each popup of the menu (its refresh, the show and the next frame's layout and draw list).
mv_add_bench(NAME bench_menu SOURCES ${CMAKE_CURRENT_LIST_DIR}/menu_bench.cpp LIBS mv_game)
