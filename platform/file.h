// Safe replacement of a small text file.
#pragma once

#include <string_view>

// Replaces the file name with text, whose lines end in '\n' and go out with
// the platform's line ends. The text goes to a new file beside it, which is
// flushed to disk and then put in place in one step, so the file is never
// left half-written. False, after one line on standard error naming the file
// and the reason, when any step failed; an earlier file is then untouched
// and no new file is left behind.
bool replace_file(const char *name, std::string_view text);
