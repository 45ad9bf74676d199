// The uniqueness solver by depth-first backtracking, fewest candidates first.
//
// Depth is the number of filled cells of work_grid[w] when a call chooses its
// cell, GIVEN_COUNT for the first call and 80 for the call that fills the
// last empty cell; chosen_row/chosen_col[w][depth] name that cell. Between
// two candidates the cell is overwritten, not cleared; it is cleared once,
// after its last candidate, so that a call that runs to its end leaves the
// grid and the lists of the empty cells as it found them.
#include "construct/solver.h"

#include "construct/candidates.h"
#include "run/slots.h"

namespace {
void update_empty_row_peers(int8_t w, int8_t row, int8_t column) {
    for (int8_t j = 0; j < GRID_SIDE; ++j)
        if (j != column && work_grid[w][row][j] == 0)
            update_candidates(w, row, j);
}

void update_empty_column_peers(int8_t w, int8_t row, int8_t column) {
    for (int8_t j = 0; j < GRID_SIDE; ++j)
        if (j != row && work_grid[w][j][column] == 0)
            update_candidates(w, j, column);
}

// The box peers outside the cell's row and column, which the two passes
// above have covered. False when the race ended part way.
bool update_empty_box_peers(int8_t w, int8_t row, int8_t column, bool polled) {
    for (int8_t j = 0; j < GRID_SIDE; ++j) {
        if (polled && !race_is_on())
            return false;
        const int8_t br = static_cast<int8_t>(row / BOX_SIDE * BOX_SIDE + j / BOX_SIDE);
        const int8_t bc = static_cast<int8_t>(column / BOX_SIDE * BOX_SIDE + j % BOX_SIDE);
        if (br == row || bc == column)
            continue;
        if (work_grid[w][br][bc] == 0)
            update_candidates(w, br, bc);
    }
    return true;
}

bool matches_solution(int8_t w) {
    for (int8_t r = 0; r < GRID_SIDE; ++r)
        for (int8_t c = 0; c < GRID_SIDE; ++c)
            if (work_grid[w][r][c] != solution_grid[w][r][c])
                return false;
    return true;
}
} // namespace

void solve_from(int8_t w, int8_t depth) {
    choose_cell(w, depth);
    if (!race_is_on())
        return;
    const int8_t row = chosen_row[w][depth];
    const int8_t column = chosen_col[w][depth];
    for (int8_t i = 0; i < candidate_count[w][row][column]; ++i) {
        if (!race_is_on())
            return;
        work_grid[w][row][column] = candidates[w][row][column][i];
        update_empty_row_peers(w, row, column);
        if (!race_is_on())
            return;
        update_empty_column_peers(w, row, column);
        if (!race_is_on())
            return;
        if (!update_empty_box_peers(w, row, column, true))
            return;
        if (depth + 1 < CELL_COUNT)
            solve_from(w, static_cast<int8_t>(depth + 1));
        if (solution_count[w] == 2)
            return;
        if (!race_is_on())
            return;
        if (depth == CELL_COUNT - 1) {
            if (!matches_solution(w)) {
                solution_count[w] = 2;
                return;
            }
            ++solution_count[w];
        }
        if (i == candidate_count[w][row][column] - 1) {
            work_grid[w][row][column] = 0;
            update_empty_row_peers(w, row, column);
            update_empty_column_peers(w, row, column);
            update_empty_box_peers(w, row, column, false);
        }
    }
}
