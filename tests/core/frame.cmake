# The core frame: singletons, popups, fades, the game clock, layouts and the two scenes.
file(GLOB MV_CORE_FRAME_TESTS CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*Test.cpp")
mv_add_test(NAME test_core_frame SOURCES ${MV_CORE_FRAME_TESTS} LIBS mv_test_support)
