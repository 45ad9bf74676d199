// The random complete grid and its givens.
#include "construct/generator.h"

#include <cstdlib>

#include "platform/console.h"
#include "platform/random.h"
#include "run/slots.h"

namespace {
constexpr int8_t STRIDE_COUNT = 13;
// Prime and never 3, so coprime with 81: 81 terms of a progression visit 81 cells.
constexpr int8_t tbs[STRIDE_COUNT] = {11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59};

int8_t random_digit() {
    return static_cast<int8_t>(next_random() % DIGIT_COUNT + 1);
}

// A random permutation of 1..9 by rejection; the draws are part of the
// stream's contract, so their number and order must not change.
void draw_digit_order(int8_t e[DIGIT_COUNT]) {
    e[0] = random_digit();
    for (int8_t k = 1; k < DIGIT_COUNT; ++k) {
        bool repeated = true;
        while (repeated) {
            e[k] = random_digit();
            repeated = false;
            for (int8_t j = 0; j < k; ++j)
                repeated = repeated || e[j] == e[k];
        }
    }
}

bool in_row_before(int8_t w, int8_t row, int8_t column, int8_t d) {
    for (int8_t b = 0; b < column; ++b)
        if (solution_grid[w][row][b] == d)
            return true;
    return false;
}

bool in_column_above(int8_t w, int8_t row, int8_t column, int8_t d) {
    for (int8_t a = 0; a < row; ++a)
        if (solution_grid[w][a][column] == d)
            return true;
    return false;
}

// Only the box rows above this one: the current row and column are checked
// already, and the cells after this one are not filled yet.
bool in_box_above(int8_t w, int8_t row, int8_t column, int8_t d) {
    const int8_t rows_above = static_cast<int8_t>(row % BOX_SIDE);
    const int8_t first = static_cast<int8_t>(column / BOX_SIDE * BOX_SIDE);
    for (int8_t b = first; b < first + BOX_SIDE; ++b) {
        if (b == column)
            continue;
        for (int8_t a = static_cast<int8_t>(row - rows_above); a < row; ++a)
            if (solution_grid[w][a][b] == d)
                return true;
    }
    return false;
}
} // namespace

void fill_cell(int8_t w, int8_t cell) {
    if (!race_is_on())
        return;
    const int8_t row = static_cast<int8_t>(cell / GRID_SIDE);
    const int8_t column = static_cast<int8_t>(cell % GRID_SIDE);
    int8_t e[DIGIT_COUNT];
    draw_digit_order(e);
    const int8_t offset = static_cast<int8_t>(next_random() % DIGIT_COUNT);
    for (int8_t c = 0; c < DIGIT_COUNT; ++c) {
        const int8_t d = e[(c + offset) % DIGIT_COUNT];
        // A rejected digit stays in the cell: nothing reads a cell before it is written again.
        solution_grid[w][row][column] = d;
        if (!race_is_on())
            return;
        if (in_row_before(w, row, column, d))
            continue;
        if (!race_is_on())
            return;
        if (in_column_above(w, row, column, d))
            continue;
        if (!race_is_on())
            return;
        if (in_box_above(w, row, column, d))
            continue;
        if (!race_is_on())
            return;
        if (cell + 1 < CELL_COUNT)
            fill_cell(w, static_cast<int8_t>(cell + 1));
        if (!race_is_on())
            return;
        if (grid_done[w] == 1)
            return;
        if (cell != CELL_COUNT - 1)
            continue;
        if (!pick_givens(w))
            return;
        grid_done[w] = 1;
        return;
    }
}

bool pick_givens(int8_t w) {
    // The start is drawn before the stride.
    const int8_t start = static_cast<int8_t>(next_random() % CELL_COUNT);
    const int8_t stride = tbs[next_random() % STRIDE_COUNT];
    return place_givens(w, start, stride);
}

bool place_givens(int8_t w, int8_t start, int8_t stride) {
    auto *position = static_cast<int8_t *>(std::calloc(GIVEN_COUNT, sizeof(int8_t)));
    if (position == nullptr)
        exit_with_error("cannot allocate the list of given positions");
    for (int8_t g = 0; g < GIVEN_COUNT; ++g)
        position[g] = static_cast<int8_t>((start + g * stride) % CELL_COUNT);
    for (int8_t r = 0; r < GRID_SIDE; ++r) {
        for (int8_t c = 0; c < GRID_SIDE; ++c) {
            if (!race_is_on()) {
                std::free(position);
                return false;
            }
            const int8_t n = static_cast<int8_t>(r * GRID_SIDE + c);
            bool listed = false;
            for (int8_t g = 0; g < GIVEN_COUNT && !listed; ++g)
                listed = position[g] == n;
            if (listed) {
                work_grid[w][r][c] = solution_grid[w][r][c];
                puzzle_grid[w][r][c] = solution_grid[w][r][c];
            }
        }
    }
    std::free(position);
    return true;
}
