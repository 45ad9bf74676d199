// The slot tables, the run-wide variables and the start-up seed.
#include "run/slots.h"

#include "platform/clock.h"

std::atomic<int8_t> running{1};
std::atomic<int8_t> winner{0};
// The program's only static initializer: the seed is fixed before main runs.
int32_t seed = static_cast<int32_t>(wall_clock_seed());

int8_t grid_done[WORKER_COUNT];
int8_t solution_count[WORKER_COUNT];
int8_t solution_grid[WORKER_COUNT][GRID_SIDE][GRID_SIDE];
int8_t work_grid[WORKER_COUNT][GRID_SIDE][GRID_SIDE];
int8_t puzzle_grid[WORKER_COUNT][GRID_SIDE][GRID_SIDE];
int8_t candidates[WORKER_COUNT][GRID_SIDE][GRID_SIDE][DIGIT_COUNT];
int8_t candidate_count[WORKER_COUNT][GRID_SIDE][GRID_SIDE];
int8_t chosen_row[WORKER_COUNT][CELL_COUNT];
int8_t chosen_col[WORKER_COUNT][CELL_COUNT];

void reset_slot(int8_t w) {
    grid_done[w] = 0;
    solution_count[w] = 0;
    for (int8_t r = 0; r < GRID_SIDE; ++r) {
        for (int8_t c = 0; c < GRID_SIDE; ++c) {
            puzzle_grid[w][r][c] = 0;
            solution_grid[w][r][c] = 0;
            work_grid[w][r][c] = 0;
        }
    }
}
