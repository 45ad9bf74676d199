# Makes the Windows zip in a folder of its own and checks that it holds the
# twelve programs, masugen-show and the README in one folder, and nothing else.
# Usage: cmake -DBUILD_DIR=... -DWORK_DIR=... -P windows_zip.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK_DIR}"
    RESULT_VARIABLE status OUTPUT_VARIABLE cpack_output ERROR_VARIABLE cpack_output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cpack failed:\n${cpack_output}")
endif()
set(folder masugen-windows-x86_64)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf "${WORK_DIR}/${folder}.zip"
    RESULT_VARIABLE status OUTPUT_VARIABLE listing)
string(REPLACE "\n" ";" entries "${listing}")
list(FILTER entries EXCLUDE REGEX "/$|^$")
list(SORT entries)
set(expected ${folder}/README.md ${folder}/masugen-show.exe)
foreach(n RANGE 24 35)
    list(APPEND expected ${folder}/masugen${n}.exe)
endforeach()
list(SORT expected)
file(REMOVE_RECURSE "${WORK_DIR}")
if(NOT status EQUAL 0 OR NOT entries STREQUAL expected)
    message(FATAL_ERROR "the zip holds ${entries}\ninstead of ${expected}")
endif()
