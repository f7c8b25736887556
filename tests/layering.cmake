# The configure step's layer rule on a small tree: includes down the layers and within a layer
# pass; an include that runs up a layer, from a top folder or from a room inside one, stops
# it; a source present but not listed stops it too. Run with cmake -DMODULES=... -DWORK=... -P.
file(REMOVE_RECURSE "${WORK}")

# Runs the rule over the files of WORK in a child cmake and returns its exit code and output.
function(check_tree files result_var output_var)
  set(script "${WORK}/check.cmake")
  string(REPLACE ";" " " listed "${files}")
  file(WRITE "${script}" "list(APPEND CMAKE_MODULE_PATH \"${MODULES}\")\ninclude(QuillonLayers)\n"
                         "quillon_check_listed(ROOT \"${WORK}/src\" FILES ${listed})\n"
                         "quillon_check_layers(ROOT \"${WORK}/src\" FILES ${listed})\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -P "${script}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result_var} ${rc} PARENT_SCOPE)
  set(${output_var} "${out}${err}" PARENT_SCOPE)
endfunction()

function(expect files should_pass pattern)
  check_tree("${files}" rc out)
  if(should_pass AND NOT rc EQUAL 0)
    message(FATAL_ERROR "expected the tree to pass, got:\n${out}")
  endif()
  if(NOT should_pass)
    if(rc EQUAL 0)
      message(FATAL_ERROR "expected the tree to be refused (${pattern})")
    endif()
    if(NOT out MATCHES "${pattern}")
      message(FATAL_ERROR "refused for another reason than '${pattern}':\n${out}")
    endif()
  endif()
endfunction()

file(WRITE "${WORK}/src/calendar/Solar.h" "#pragma once\n")
file(WRITE "${WORK}/src/service/Table.h" "#include \"calendar/Solar.h\"\n")
file(WRITE "${WORK}/src/core/Totals.h" "#include \"service/Table.h\"\n")
file(WRITE "${WORK}/src/app/widgets/Grid.h" "#include \"core/Totals.h\"\n#include \"app/Shell.h\"\n")
file(WRITE "${WORK}/src/app/Shell.h" "#pragma once\n")
file(WRITE "${WORK}/src/pages/lists/List.cpp" "#include \"app/widgets/Grid.h\"\n#include \"pages/Frame.h\"\n")
file(WRITE "${WORK}/src/pages/Frame.h" "#pragma once\n")
set(good calendar/Solar.h service/Table.h core/Totals.h app/widgets/Grid.h app/Shell.h pages/lists/List.cpp pages/Frame.h)
expect("${good}" TRUE "")

# A widget of app/ that reaches into pages/.
file(WRITE "${WORK}/src/app/widgets/Grid.h" "#include \"core/Totals.h\"\n  #  include <pages/lists/List.h>\n")
expect("${good}" FALSE "src/app/widgets/Grid.h includes a header of a folder that builds on app/")
file(WRITE "${WORK}/src/app/widgets/Grid.h" "#include \"core/Totals.h\"\n")

# The service reaching up into core/, and core/ into app/.
file(WRITE "${WORK}/src/service/Table.h" "#include \"core/Totals.h\"\n")
expect("${good}" FALSE "src/service/Table.h includes a header of a folder that builds on service/")
file(WRITE "${WORK}/src/service/Table.h" "#pragma once\n")
file(WRITE "${WORK}/src/core/Totals.h" "#include \"app/Shell.h\"\n")
expect("${good}" FALSE "src/core/Totals.h includes a header of a folder that builds on core/")
file(WRITE "${WORK}/src/core/Totals.h" "#pragma once\n")

# A file present in a room but missing from the lists.
file(WRITE "${WORK}/src/app/paper/Slip.cpp" "#include \"pages/Frame.h\"\n")
expect("${good}" FALSE "src/app/paper/Slip.cpp is not listed")
