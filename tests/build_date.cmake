# The compiled-in build day follows the build: the generating script (run at every build) writes
# the day of the moment it runs, cut to midnight UTC, leaves the file alone on the same day (so
# nothing recompiles) and rewrites it on a later day. Run with cmake -DSCRIPT=... -DWORK=... -P.
unset(ENV{SOURCE_DATE_EPOCH})
set(out "${WORK}/BuildEpoch.cpp")
file(REMOVE "${out}")

function(generate now)
  execute_process(COMMAND ${CMAKE_COMMAND} -DOUTPUT=${out} -DFIXED_EPOCH= -DNOW=${now} -P ${SCRIPT}
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the build-date script failed: ${rc}")
  endif()
endfunction()

function(expect_day seconds)
  file(READ "${out}" text)
  if(NOT text MATCHES "return ${seconds}LL;")
    message(FATAL_ERROR "expected the day ${seconds}, got:\n${text}")
  endif()
endfunction()

# 2025-12-12 08:30 UTC, then 23:59 the same day, then 00:10 the next day.
generate(1765528200)
expect_day(1765497600)
file(TIMESTAMP "${out}" first "%s")
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
generate(1765583940)
file(TIMESTAMP "${out}" second "%s")
if(NOT first STREQUAL second)
  message(FATAL_ERROR "the same day rewrote the file (${first} -> ${second}): every build would recompile")
endif()
generate(1765584600)
expect_day(1765584000)

# SOURCE_DATE_EPOCH in the build's environment fixes the day.
set(ENV{SOURCE_DATE_EPOCH} 1700000000)
generate(1765584600)
expect_day(1699920000)
message(STATUS "build date follows the build")
