# The Windows resources of a program: icon, application manifest and version resource
# (resources/windows/program.rc.in). The icon is made from the PNG images in resources/icons
# with icotool (icoutils) when the build is configured; the release version comes from the
# header the build-date step writes at every build.
#   quillon_windows_resources(<target> NAME <file name without .exe> DESCRIPTION <text>)
set(QUILLON_ICON_FILE ${CMAKE_BINARY_DIR}/generated/quillon.ico)
set(QUILLON_RELEASE_VERSION_HEADER ${CMAKE_BINARY_DIR}/generated/QuillonReleaseNumbers.h)

function(quillon_make_icon)
  if(EXISTS ${QUILLON_ICON_FILE})
    return()
  endif()
  find_program(QUILLON_ICOTOOL icotool REQUIRED)
  set(dir ${PROJECT_SOURCE_DIR}/resources/icons)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
  execute_process(COMMAND ${QUILLON_ICOTOOL} -c -o ${QUILLON_ICON_FILE} ${dir}/quillon-16.png ${dir}/quillon-32.png
                          ${dir}/quillon-48.png -r ${dir}/quillon-256.png
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "icotool could not make ${QUILLON_ICON_FILE}")
  endif()
endfunction()

function(quillon_windows_resources target)
  cmake_parse_arguments(arg "" "NAME;DESCRIPTION" "" ${ARGN})
  quillon_make_icon()
  set(QUILLON_RC_NAME ${arg_NAME})
  set(QUILLON_RC_DESCRIPTION ${arg_DESCRIPTION})
  set(QUILLON_RC_ICON ${QUILLON_ICON_FILE})
  set(QUILLON_RC_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/generated/${arg_NAME}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/resources/windows/program.manifest.in ${QUILLON_RC_MANIFEST} @ONLY)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/generated/${arg_NAME}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/resources/windows/program.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES
    OBJECT_DEPENDS "${QUILLON_RELEASE_VERSION_HEADER};${QUILLON_ICON_FILE};${QUILLON_RC_MANIFEST}"
    INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/generated)
  target_sources(${target} PRIVATE ${rc})
  add_dependencies(${target} quillon_build_epoch)
endfunction()
