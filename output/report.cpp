// The result file and the console report.
#include "output/report.h"

#include <cstdio>
#include <sstream>
#include <string>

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

void print_grid(std::FILE *file, const int8_t grid[GRID_SIDE][GRID_SIDE]) {
    for (int8_t r = 0; r < GRID_SIDE; ++r)
        for (int8_t c = 0; c < GRID_SIDE; ++c)
            std::fprintf(file, "%d,\n", grid[r][c]);
}
} // namespace

void write_result_file(int8_t winning_slot) {
    std::FILE *file = std::fopen(RESULT_FILE_NAME, "w");
    if (file == nullptr)
        return;
    print_grid(file, puzzle_grid[winning_slot]);
    print_grid(file, solution_grid[winning_slot]);
    std::fclose(file);
}

void print_report(double seconds) {
    std::ostringstream line;
    line << TIME_TAKEN_TEXT << seconds << SECONDS_TEXT;
    write_console_line(line.str());
    write_console_line(PROJECT_END_TEXT);
}
