# The program itself: a headless run, a bad flag and a bad input script (both exit 2 with a message).
if(TARGET manavolley)
  set(MV_APP_DATA "${CMAKE_CURRENT_BINARY_DIR}/app-data")
  add_test(NAME app.headless_frames COMMAND manavolley --headless --frames 120 --seed 1 --data-dir "${MV_APP_DATA}")
  # The SDL window backend on SDL's dummy video driver: opens, pumps events, runs 30 ticks, exits 0.
  add_test(NAME app.windowed_dummy_video COMMAND manavolley --frames 30 --data-dir "${MV_APP_DATA}")
  set_tests_properties(app.windowed_dummy_video PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy" TIMEOUT 60)
  # sh -c 'script' BIN EXPECTED ARGS...: exit code 2 and EXPECTED in the output.
  set(MV_EXPECT_TWO [=[out=$("$0" "$@" 2>&1); rc=$?; echo "$out"; [ "$rc" -eq 2 ] && printf '%s' "$out" | grep -qF -- "$EXPECT"]=])
  add_test(NAME app.unknown_flag COMMAND sh -c "${MV_EXPECT_TWO}" $<TARGET_FILE:manavolley> --no-such-flag)
  set_tests_properties(app.unknown_flag PROPERTIES ENVIRONMENT "EXPECT=usage: manavolley")
  file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/bad-input.txt" "0 tap 10 20\n1 jump\n")
  add_test(NAME app.bad_input_script COMMAND sh -c "${MV_EXPECT_TWO}" $<TARGET_FILE:manavolley> --headless
           --input "${CMAKE_CURRENT_BINARY_DIR}/bad-input.txt" --data-dir "${MV_APP_DATA}")
  set_tests_properties(app.bad_input_script PROPERTIES ENVIRONMENT "EXPECT=bad-input.txt:2:")
endif()
