# The generated battle art: every path the game asks for loads, templates carry what the game needs,
# families hold no near-copies, and the generator refuses bad recipes clearly.
mv_add_test(NAME test_art_assets SOURCES ${CMAKE_CURRENT_LIST_DIR}/ArtAssetsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ArtRecipeTest.cpp LIBS mv_game mv_engine mv_artgen)
add_dependencies(test_art_assets mv_art)
