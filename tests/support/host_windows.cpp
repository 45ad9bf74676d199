// Test set-up on Windows: none of the POSIX-only set-ups exist here, and the
// cases that need them skip.
#include "host.h"

const char *posix_setup_missing() {
    return "needs a POSIX host: umask, file-size limits, owners, symbolic links, named pipes, "
           "/dev/full, a pseudo-terminal (e2e.console_window_shows_utf16_text runs the program "
           "on Wine's console instead)";
}

bool running_as_root() {
    return false;
}

Owner owner_of(const std::string &) {
    return {};
}

Owner own_owner() {
    return {};
}

bool set_owner(const std::string &, Owner) {
    return false;
}

Owner unprivileged_owner() {
    return {};
}

bool make_fifo(const std::string &) {
    return false;
}

int open_fifo_reader(const std::string &) {
    return -1;
}

std::string drain_fifo(int) {
    return "";
}
