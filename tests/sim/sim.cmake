# The balance simulator through the program: repeatable runs, their input records replayed, the flags.
mv_add_test(NAME test_sim SOURCES ${CMAKE_CURRENT_LIST_DIR}/SimTest.cpp LIBS mv_game)
target_compile_definitions(test_sim PRIVATE MV_MANAVOLLEY="$<TARGET_FILE:manavolley>")
add_dependencies(test_sim manavolley)
