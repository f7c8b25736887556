# Writes the source that compiles in the day of the build, run at every build (cmake -P).
#   OUTPUT          the .cpp to write
#   FIXED_EPOCH     SOURCE_DATE_EPOCH as it was when the build was configured (may be empty)
#   NOW             seconds since 1970 to use instead of the clock (tests)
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
math(EXPR day_start "${seconds} / 86400 * 86400")

set(text "// Generated at each build by WriteBuildEpoch.cmake: the day this program was built.
#include \"service/BuildInfo.h\"

qint64 Quillon::BuildEpochSeconds() { return ${day_start}LL; }
")
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
