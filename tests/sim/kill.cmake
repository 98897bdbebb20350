# The battle kill test: a simulated player is killed with SIGKILL at random moments of play.
add_executable(sim_kill_child ${CMAKE_CURRENT_LIST_DIR}/SimKillChild.cpp)
target_link_libraries(sim_kill_child PRIVATE mv_game)
target_include_directories(sim_kill_child PRIVATE ${CMAKE_SOURCE_DIR})
mv_add_test(NAME test_sim_kill SOURCES ${CMAKE_CURRENT_LIST_DIR}/SimKillTest.cpp LIBS mv_game)
target_compile_definitions(test_sim_kill PRIVATE MV_SIM_KILL_CHILD="$<TARGET_FILE:sim_kill_child>")
add_dependencies(test_sim_kill sim_kill_child)
