// The terminal: whether a standard stream is one, and whether it shows UTF-8.
#pragma once

// True when standard output (or standard error) is an interactive terminal.
bool stdout_is_terminal();
bool stderr_is_terminal();

// True when text written to standard output as UTF-8 bytes is shown as such:
// the user's locale says UTF-8 (POSIX) or the console's code page is 65001 (Windows).
bool stdout_shows_utf8();
