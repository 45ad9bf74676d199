// Safe replacement of a small text file.
#pragma once

#include <string_view>

// Replaces the file name with text, whose lines end in '\n' and go out with
// the platform's line ends. The text goes to a new file beside the one it
// replaces, which is flushed to disk and then put in place in one step, so
// the file is never left half-written. Toward the user's file this behaves as
// opening it for writing would: a link is followed and the file it leads to
// is replaced, the link staying as it was; an existing file's permissions
// (and, where the process may set them, its owner and group) pass to the new
// one, and a new file gets the mode a plain create gives; a file the running
// user could not open for writing is refused. False, after one line on
// standard error naming the file and the reason, when any step failed; an
// earlier file is then untouched and no new file is left behind.
bool replace_file(const char *name, std::string_view text);
