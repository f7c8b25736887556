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

# The release version beside it: the Solar date of the same day and the build number, in the
# version file and the resources' header.
unset(ENV{SOURCE_DATE_EPOCH})
foreach(case "1616284800;1400/01/01" "1742428800;1403/12/30" "1742515200;1404/01/01" "1765584000;1404/09/22"
             "1773964800;1404/12/29" "1774051200;1405/01/01" "1797120000;1405/09/22")
  list(GET case 0 now)
  list(GET case 1 expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -DOUTPUT=${out} -DFIXED_EPOCH= -DNOW=${now} -DBUILD_NUMBER=3
                          -DVERSION_FILE=${WORK}/version.txt -DVERSION_HEADER=${WORK}/ReleaseVersion.h -P ${SCRIPT}
                  RESULT_VARIABLE rc)
  file(READ "${WORK}/version.txt" version)
  if(NOT rc EQUAL 0 OR NOT version STREQUAL "${expected}.3\n")
    message(FATAL_ERROR "day ${now}: expected the version ${expected}.3, got '${version}' (${rc})")
  endif()
endforeach()
file(READ "${WORK}/ReleaseVersion.h" header)
if(NOT header MATCHES "QUILLON_RELEASE_NUMBERS 1405,9,22,3\n" OR NOT header MATCHES "QUILLON_RELEASE_TEXT \"1405/09/22.3\"")
  message(FATAL_ERROR "the resources' header does not say 1405/09/22.3:\n${header}")
endif()
message(STATUS "build date follows the build")
