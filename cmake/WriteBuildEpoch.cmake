# Writes the source that compiles in the day of the build, run at every build (cmake -P).
#   OUTPUT          the .cpp to write
#   FIXED_EPOCH     SOURCE_DATE_EPOCH as it was when the build was configured (may be empty)
#   NOW             seconds since 1970 to use instead of the clock (tests)
#   BUILD_NUMBER    the build's number on its day (the n of the release version yyyy/mm/dd.n)
#   VERSION_HEADER  when set, a header with the release version for the Windows resources
#   VERSION_FILE    when set, the version file installed beside the program ("yyyy/mm/dd.n")
# SOURCE_DATE_EPOCH in the build's environment wins, then FIXED_EPOCH, then the clock. Only the
# day is kept (midnight UTC), and the file is rewritten only when that day changes: builds on
# the same day recompile nothing, the first build on a later day relinks with the new day.
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(seconds "$ENV{SOURCE_DATE_EPOCH}")
elseif(NOT "${FIXED_EPOCH}" STREQUAL "")
  set(seconds "${FIXED_EPOCH}")
elseif(NOT "${NOW}" STREQUAL "")
  set(seconds "${NOW}")
else()
  string(TIMESTAMP seconds "%s" UTC)
endif()

# Writes a file only when its text changes, so that a rebuild on the same day compiles nothing.
function(write_if_changed file text)
  set(old "")
  if(EXISTS "${file}")
    file(READ "${file}" old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${file}" "${text}")
  endif()
endfunction()

math(EXPR day_start "${seconds} / 86400 * 86400")

set(text "// Generated at each build by WriteBuildEpoch.cmake: the day this program was built.
#include \"service/BuildInfo.h\"

qint64 Quillon::BuildEpochSeconds() { return ${day_start}LL; }
")
write_if_changed("${OUTPUT}" "${text}")

# The release version: the Solar date of the same day and the build number. The Solar date is
# counted from 1400/01/01 (2021-03-21) with the calendar's 33-year leap rule, as the program's
# calendar does, so the resources and the version file agree with the program's build date.
if(NOT VERSION_HEADER AND NOT VERSION_FILE)
  return()
endif()
if(NOT BUILD_NUMBER)
  set(BUILD_NUMBER 1)
endif()
math(EXPR days "${day_start} / 86400 - 18707")
if(days LESS 0)
  message(FATAL_ERROR "build days before 1400/01/01 have no release version")
endif()
set(year 1400)
foreach(ignored RANGE 1000)
  math(EXPR cycle "${year} % 33")
  set(length 365)
  if(cycle EQUAL 1 OR cycle EQUAL 5 OR cycle EQUAL 9 OR cycle EQUAL 13 OR cycle EQUAL 17 OR cycle EQUAL 22
     OR cycle EQUAL 26 OR cycle EQUAL 30)
    set(length 366)
  endif()
  if(days LESS length)
    break()
  endif()
  math(EXPR days "${days} - ${length}")
  math(EXPR year "${year} + 1")
endforeach()
if(days LESS 186)
  math(EXPR month "${days} / 31 + 1")
  math(EXPR day "${days} % 31 + 1")
else()
  math(EXPR month "(${days} - 186) / 30 + 7")
  math(EXPR day "(${days} - 186) % 30 + 1")
endif()
string(LENGTH "${month}" n)
if(n EQUAL 1)
  set(month "0${month}")
endif()
string(LENGTH "${day}" n)
if(n EQUAL 1)
  set(day "0${day}")
endif()
set(release "${year}/${month}/${day}.${BUILD_NUMBER}")
# Numbers for the resource's fixed version, without the leading zeros a C compiler reads as octal.
math(EXPR month_number "1${month} - 100")
math(EXPR day_number "1${day} - 100")

if(VERSION_HEADER)
  write_if_changed("${VERSION_HEADER}" "// Generated at each build by WriteBuildEpoch.cmake: the release version of this build.
#define QUILLON_RELEASE_NUMBERS ${year},${month_number},${day_number},${BUILD_NUMBER}
#define QUILLON_RELEASE_TEXT \"${release}\"
")
endif()
if(VERSION_FILE)
  write_if_changed("${VERSION_FILE}" "${release}\n")
endif()
