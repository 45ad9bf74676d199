// The result file and the console report.
#include "output/report.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/console.h"
#include "run/slots.h"

namespace {
// Stored as Shift_JIS bytes: "the time it took to solve the sudoku is", "seconds",
// "end of the project".
constexpr char TIME_TAKEN_TEXT[] = "\x90\x94\x93\xc6\x82\xf0\x89\xf0\x82\xad\x82\xcc\x82\xc9"
                                   "\x82\xa9\x82\xa9\x82\xc1\x82\xbd\x8e\x9e\x8a\xd4\x82\xcd";
constexpr char SECONDS_TEXT[] = "\x95\x62\x82\xc5\x82\xb7\x81\x42";
constexpr char PROJECT_END_TEXT[] = "\x83\x76\x83\x8d\x83\x57\x83\x46\x83\x4e\x83\x67\x8f\x49"
                                    "\x97\xb9";

// False as soon as one line fails; errno says why.
bool print_grid(std::FILE *file, const int8_t grid[GRID_SIDE][GRID_SIDE]) {
    for (int8_t r = 0; r < GRID_SIDE; ++r)
        for (int8_t c = 0; c < GRID_SIDE; ++c)
            if (std::fprintf(file, "%d,\n", grid[r][c]) < 0)
                return false;
    return true;
}

// The mode a plain create would give: 0666 less the umask. umask can only be
// read by setting it, so it is put straight back; no thread creates files.
mode_t plain_create_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

// Fills the new file and closes it, every step checked; false leaves errno set.
bool write_and_close(std::FILE *file, int8_t winning_slot) {
    const bool written = print_grid(file, puzzle_grid[winning_slot]) &&
                         print_grid(file, solution_grid[winning_slot]) && std::fflush(file) == 0 &&
                         fchmod(fileno(file), plain_create_mode()) == 0 && fsync(fileno(file)) == 0;
    const int error = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written)
        errno = error;
    return written && closed;
}

// Removes the new file, if there is one, and reports what failed with errno's text.
bool fail(const char *what, const std::string &temporary) {
    const int error = errno;
    if (!temporary.empty())
        unlink(temporary.c_str());
    report_error(std::string(what) + " " + RESULT_FILE_NAME, error);
    return false;
}
} // namespace

bool write_result_file(int8_t winning_slot) {
    std::string temporary = std::string(RESULT_FILE_NAME) + ".XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0)
        return fail("cannot create a new file for", "");
    std::FILE *file = fdopen(descriptor, "w");
    if (file == nullptr) {
        const int error = errno;
        close(descriptor);
        errno = error;
        return fail("cannot write", temporary);
    }
    if (!write_and_close(file, winning_slot))
        return fail("cannot write", temporary);
    if (std::rename(temporary.c_str(), RESULT_FILE_NAME) != 0)
        return fail("cannot replace", temporary);
    return true;
}

void print_report(double seconds) {
    std::ostringstream line;
    line << TIME_TAKEN_TEXT << seconds << SECONDS_TEXT;
    write_console_line(line.str());
    write_console_line(PROJECT_END_TEXT);
}
