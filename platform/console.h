// The console: lines stored as Shift_JIS bytes on standard output, and error
// messages on standard error.
#pragma once

#include <string>
#include <string_view>

// The same text as UTF-8, or the bytes unchanged when they are not valid Shift_JIS.
std::string shift_jis_to_utf8(std::string_view shift_jis);

// Writes the line and a newline to standard output, then flushes. The bytes go
// out unchanged into a pipe or a file; a terminal gets them as UTF-8, which is
// what a Linux terminal shows.
void write_console_line(std::string_view shift_jis);

// One line on standard error: the program's name, what failed and, when
// error_number is not 0, the system's text for it.
void report_error(std::string_view what, int error_number = 0);

// Reports what failed and ends the process at once with status 1, from any
// thread; used where nothing has been written that could be lost.
[[noreturn]] void exit_with_error(std::string_view what);
