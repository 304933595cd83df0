# Installs the build in BUILD_DIR into PREFIX (emptied first) and checks what a desktop needs.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

foreach(program vosterim vosterim-render)
  if(NOT EXISTS "${PREFIX}/bin/${program}")
    message(FATAL_ERROR "${program} is not installed in ${PREFIX}/bin")
  endif()
  # The installed program answers without a screen.
  execute_process(COMMAND "${PREFIX}/bin/${program}" --version RESULT_VARIABLE result
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0 OR NOT out MATCHES "[0-9]+\\.[0-9]+")
    message(FATAL_ERROR "${PREFIX}/bin/${program} --version: ${result} ${out} ${err}")
  endif()
endforeach()

set(desktop "${PREFIX}/share/applications/vosterim.desktop")
file(STRINGS "${desktop}" entry)
foreach(line "Type=Application" "Exec=vosterim %F" "Icon=vosterim")
  list(FIND entry "${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${desktop} lacks \"${line}\"")
  endif()
endforeach()
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} "${desktop}" RESULT_VARIABLE result
                  OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate ${desktop}: ${out}")
  endif()
endif()

file(READ "${PREFIX}/share/icons/hicolor/scalable/apps/vosterim.svg" icon)
if(NOT icon MATCHES "<svg ")
  message(FATAL_ERROR "the icon is no SVG image")
endif()

find_program(MAN man)
foreach(page vosterim vosterim-render)
  set(file "${PREFIX}/share/man/man1/${page}.1.gz")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "no manual page ${file}")
  endif()
  if(MAN)
    # Formatted as a reader would see it, with every warning of the formatter.
    execute_process(COMMAND ${MAN} --warnings -l "${file}" RESULT_VARIABLE result
                    OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT result EQUAL 0 OR NOT err STREQUAL "" OR NOT out MATCHES "NAME")
      message(FATAL_ERROR "man -l ${file}: ${result} ${err}")
    endif()
  endif()
endforeach()
