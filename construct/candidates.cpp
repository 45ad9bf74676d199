// Candidate lists by direct scans of a cell's peers.
#include "construct/candidates.h"

#include "run/slots.h"

namespace {
// Crosses digit d out of the unpacked list (entry i stands for digit i + 1, 0 once crossed).
void cross_out(int8_t list[DIGIT_COUNT], int8_t d) {
    if (d <= 0)
        return;
    for (int8_t i = 0; i < DIGIT_COUNT; ++i)
        if (list[i] == d)
            list[i] = 0;
}
} // namespace

void update_candidates(int8_t w, int8_t r, int8_t c) {
    int8_t *list = candidates[w][r][c];
    int8_t &count = candidate_count[w][r][c];
    for (int8_t i = 0; i < DIGIT_COUNT; ++i)
        list[i] = static_cast<int8_t>(i + 1);
    count = 0;
    for (int8_t i = 0; i < GRID_SIDE; ++i)
        if (i != c)
            cross_out(list, work_grid[w][r][i]);
    for (int8_t i = 0; i < GRID_SIDE; ++i)
        if (i != r)
            cross_out(list, work_grid[w][i][c]);
    for (int8_t i = 0; i < GRID_SIDE; ++i) {
        const int8_t br = static_cast<int8_t>(r / BOX_SIDE * BOX_SIDE + i / BOX_SIDE);
        const int8_t bc = static_cast<int8_t>(c / BOX_SIDE * BOX_SIDE + i % BOX_SIDE);
        // Cells sharing the row or the column were crossed above.
        if (br == r || bc == c)
            continue;
        cross_out(list, work_grid[w][br][bc]);
    }
    // Packing never overtakes the entry being read, so it can work in place.
    for (int8_t i = 0; i < DIGIT_COUNT; ++i) {
        if (list[i] > 0) {
            list[count] = list[i];
            ++count;
        }
    }
}

void choose_cell(int8_t w, int8_t depth) {
    // One above the largest count, so that a cell with nine candidates can win.
    int8_t best = DIGIT_COUNT + 1;
    for (int8_t r = 0; r < GRID_SIDE; ++r) {
        for (int8_t c = 0; c < GRID_SIDE; ++c) {
            // Strict, so that the first cell in row-major order wins a tie.
            if (work_grid[w][r][c] == 0 && candidate_count[w][r][c] < best) {
                chosen_row[w][depth] = r;
                chosen_col[w][depth] = c;
                best = candidate_count[w][r][c];
            }
        }
    }
}
