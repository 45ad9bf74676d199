# Runs a Windows program under Wine on a pseudo-terminal, where Wine gives it
# a console of its own, and checks that the report reaches the terminal as
# UTF-8 through the console's wide-character path.
# Usage: cmake -DWINE_RUN=... -DWINE_PREFIX=... -DPROGRAM=... -P console_window.cmake
cmake_minimum_required(VERSION 3.25)
string(RANDOM LENGTH 8 suffix)
set(directory "$ENV{TMPDIR}")
if(NOT directory)
    set(directory /tmp)
endif()
set(directory "${directory}/masugen-console-${suffix}")
file(MAKE_DIRECTORY "${directory}")

# script(1) gives the program a pseudo-terminal and no input.
execute_process(
    COMMAND script -qec "'${WINE_RUN}' '${WINE_PREFIX}' '${PROGRAM}'; echo \"status=$?\"" /dev/null
    INPUT_FILE /dev/null
    WORKING_DIRECTORY "${directory}"
    OUTPUT_VARIABLE shown
    RESULT_VARIABLE script_status
    TIMEOUT 120)
file(GLOB left RELATIVE "${directory}" "${directory}/*")
file(REMOVE_RECURSE "${directory}")

# The console draws with cursor controls, and the terminal turns each line
# end into a carriage return and a line feed: keep the text alone.
string(ASCII 27 escape)
string(REGEX REPLACE "${escape}\\[[0-9;?]*[A-Za-z]" "" text "${shown}")
string(REPLACE "\r" "" text "${text}")
set(expected "^数独を解くのにかかった時間は[0-9][0-9.e+-]*秒です。\nプロジェクト終了\nstatus=0\n$")
if(NOT script_status EQUAL 0 OR NOT text MATCHES "${expected}")
    message(FATAL_ERROR "the console showed, less its controls:\n${text}\n(status ${script_status})")
endif()
if(NOT left STREQUAL "a.csv")
    message(FATAL_ERROR "the program left ${left} instead of a.csv alone")
endif()
