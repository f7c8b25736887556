# The layers of src/ and the rule between them: a file may include headers of its own layer and
# of the layers below it, never of a layer that builds on it.
#
#   calendar <- service <- core <- app <- pages
#
# quillon_check_layers(ROOT <src folder> FILES <paths relative to ROOT>...) stops with an error
# naming the first file that includes a header of a layer above its own. A file's layer is the
# first folder of its path (app/widgets/DataGrid.cpp belongs to app). Used by the configure
# step on every listed source, and by a test (cmake -P) that shows it refuses such a file.
set(QUILLON_LAYERS calendar service core app pages)

function(quillon_check_layers)
  cmake_parse_arguments(ARG "" "ROOT" "FILES" ${ARGN})
  foreach(source IN LISTS ARG_FILES)
    string(REGEX MATCH "^[^/]+" layer "${source}")
    list(FIND QUILLON_LAYERS "${layer}" index)
    if(index LESS 0)
      continue()
    endif()
    math(EXPR next "${index} + 1")
    list(LENGTH QUILLON_LAYERS count)
    if(next GREATER_EQUAL count)
      continue()
    endif()
    list(SUBLIST QUILLON_LAYERS ${next} -1 above)
    list(JOIN above "|" above_pattern)
    file(STRINGS "${ARG_ROOT}/${source}" wrong_includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](${above_pattern})/")
    if(wrong_includes)
      message(FATAL_ERROR "src/${source} includes a header of a folder that builds on ${layer}/: ${wrong_includes}")
    endif()
  endforeach()
endfunction()

# Every source file under ROOT (.cpp, .h, .in) must be named in FILES: a file left out of the
# lists would silently leave the build and the layer check.
function(quillon_check_listed)
  cmake_parse_arguments(ARG "" "ROOT" "FILES" ${ARGN})
  # A new file re-runs the configure step, so it is checked at the next build.
  set(rerun CONFIGURE_DEPENDS)
  if(CMAKE_SCRIPT_MODE_FILE)
    set(rerun)
  endif()
  file(GLOB_RECURSE present RELATIVE "${ARG_ROOT}" ${rerun}
       "${ARG_ROOT}/*.cpp" "${ARG_ROOT}/*.h" "${ARG_ROOT}/*.in")
  foreach(source IN LISTS present)
    list(FIND ARG_FILES "${source}" index)
    if(index LESS 0)
      message(FATAL_ERROR "src/${source} is not listed in src/CMakeLists.txt")
    endif()
  endforeach()
endfunction()
