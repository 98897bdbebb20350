# Runs one fuzzer for SECONDS on a fresh copy of its seed corpus (the committed corpus is never written),
# then prints one line with the run's executions, speed and coverage.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/corpus" "${WORK}/artifacts")
file(GLOB seeds "${CORPUS}/*")
if(NOT seeds)
  message(FATAL_ERROR "no seed inputs in ${CORPUS}")
endif()
file(COPY ${seeds} DESTINATION "${WORK}/corpus")
execute_process(
  COMMAND "${FUZZER}" -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 ${FLAGS}
          -artifact_prefix=${WORK}/artifacts/ "${WORK}/corpus"
  OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE rc)
file(WRITE "${WORK}/fuzzer.log" "${log}")

# The seeds' coverage (INITED) and the final one (the last status line), and the final statistics.
set(start "?")
if(log MATCHES "INITED cov: ([0-9]+)")
  set(start "${CMAKE_MATCH_1}")
endif()
set(cov "?")
set(features "?")
set(corpus "?")
string(REGEX MATCHALL "#[0-9]+[^\n]*cov: [0-9]+ ft: [0-9]+ corp: [0-9]+" status "${log}")
if(status)
  list(GET status -1 last)
  string(REGEX MATCH "cov: ([0-9]+) ft: ([0-9]+) corp: ([0-9]+)" _ "${last}")
  set(cov "${CMAKE_MATCH_1}")
  set(features "${CMAKE_MATCH_2}")
  set(corpus "${CMAKE_MATCH_3}")
endif()
set(runs "?")
if(log MATCHES "stat::number_of_executed_units: ([0-9]+)")
  set(runs "${CMAKE_MATCH_1}")
endif()
set(speed "?")
if(log MATCHES "stat::average_exec_per_sec: +([0-9]+)")
  set(speed "${CMAKE_MATCH_1}")
endif()
set(summary "${NAME}: ${runs} executions in ${SECONDS} s (${speed}/s), coverage ${start} from the seeds, ${cov} at the end, ${features} features, ${corpus} inputs in the corpus")
message(STATUS "${summary}")
# `make test` prints these after the suite (CTest shows a passing test's output only with -V).
file(WRITE "${WORK}/summary.txt" "${summary}\n")

if(NOT rc EQUAL 0)
  file(GLOB found "${WORK}/artifacts/*")
  message("${log}")
  message(FATAL_ERROR "fuzzer failed (exit ${rc}); reproducer: ${found}; log: ${WORK}/fuzzer.log")
endif()
