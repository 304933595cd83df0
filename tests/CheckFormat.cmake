cmake_minimum_required(VERSION 3.25)
# Checks that the C++ sources follow the tree's .clang-format. ROOT: the source tree; FILES
# (optional): the files to check instead of every .h and .cpp under ROOT's source folders.
# Fails naming each file that clang-format would change.
find_program(CLANG_FORMAT clang-format REQUIRED)
if(NOT FILES)
  file(GLOB_RECURSE FILES LIST_DIRECTORIES false
       RELATIVE "${ROOT}"
       "${ROOT}/core/*.h" "${ROOT}/core/*.cpp" "${ROOT}/data/*.h" "${ROOT}/data/*.cpp"
       "${ROOT}/colour/*.h" "${ROOT}/colour/*.cpp" "${ROOT}/explore/*.h" "${ROOT}/explore/*.cpp"
       "${ROOT}/export/*.h" "${ROOT}/export/*.cpp" "${ROOT}/graphs/*.h" "${ROOT}/graphs/*.cpp"
       "${ROOT}/animation/*.h" "${ROOT}/animation/*.cpp" "${ROOT}/ui/*.h" "${ROOT}/ui/*.cpp"
       "${ROOT}/specs/*.h" "${ROOT}/specs/*.cpp" "${ROOT}/app/*.h" "${ROOT}/app/*.cpp"
       "${ROOT}/tests/*.h" "${ROOT}/tests/*.cpp" "${ROOT}/bench/*.h" "${ROOT}/bench/*.cpp"
       "${ROOT}/fuzz/*.h" "${ROOT}/fuzz/*.cpp")
endif()
# One run over all files; each place out of format is told as "FILE:LINE:COL: error: ...".
execute_process(COMMAND ${CLANG_FORMAT} --style=file --dry-run --Werror ${FILES}
                WORKING_DIRECTORY "${ROOT}" RESULT_VARIABLE result OUTPUT_QUIET
                ERROR_VARIABLE told)
set(faults "")
if(NOT result EQUAL 0)
  string(REGEX MATCHALL "[^\n]+:[0-9]+:[0-9]+: error:" places "${told}")
  set(named "")
  foreach(place ${places})
    string(REGEX REPLACE ":[0-9]+:[0-9]+: error:$" "" file "${place}")
    list(APPEND named "${file}")
  endforeach()
  list(REMOVE_DUPLICATES named)
  foreach(file ${named})
    string(APPEND faults "  ${file}\n")
  endforeach()
  if(NOT faults)
    set(faults "  ${told}\n")
  endif()
endif()
if(faults)
  message(FATAL_ERROR "Not in the tree's format (clang-format -i FILE mends it):\n${faults}")
endif()
list(LENGTH FILES count)
message(STATUS "${count} files follow the tree's format.")
