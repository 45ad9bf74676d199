// A fixture that starts every test from freshly loaded slot tables, and helpers
// to move grids between the tables and 81-character rows.
#pragma once

#include <cstring>
#include <gtest/gtest.h>

#include "slots/slots.h"
#include "sudoku.h"

inline void clear_all_tables() {
    running.store(1);
    winner.store(0);
    std::memset(&grid_done, 0, sizeof grid_done);
    std::memset(&solution_count, 0, sizeof solution_count);
    std::memset(&solution_grid, 0, sizeof solution_grid);
    std::memset(&work_grid, 0, sizeof work_grid);
    std::memset(&puzzle_grid, 0, sizeof puzzle_grid);
    std::memset(&candidates, 0, sizeof candidates);
    std::memset(&candidate_count, 0, sizeof candidate_count);
    std::memset(&chosen_row, 0, sizeof chosen_row);
    std::memset(&chosen_col, 0, sizeof chosen_col);
}

inline void load(int8_t grid[GRID_SIDE][GRID_SIDE], const sudoku::Grid &values) {
    for (int n = 0; n < CELL_COUNT; ++n)
        grid[n / GRID_SIDE][n % GRID_SIDE] = static_cast<int8_t>(values[static_cast<size_t>(n)]);
}

inline sudoku::Grid read(const int8_t grid[GRID_SIDE][GRID_SIDE]) {
    sudoku::Grid values{};
    for (int n = 0; n < CELL_COUNT; ++n)
        values[static_cast<size_t>(n)] = grid[n / GRID_SIDE][n % GRID_SIDE];
    return values;
}

inline int filled_cells(const int8_t grid[GRID_SIDE][GRID_SIDE]) {
    int filled = 0;
    for (int n = 0; n < CELL_COUNT; ++n)
        filled += grid[n / GRID_SIDE][n % GRID_SIDE] != 0;
    return filled;
}

class SlotTest : public ::testing::Test {
  protected:
    void SetUp() override { clear_all_tables(); }
    void TearDown() override { clear_all_tables(); }
};
