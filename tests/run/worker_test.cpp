// The worker loop on the calling thread: its stop, its win, its seed.
#include <gtest/gtest.h>

#include "run/worker.h"
#include "slot_fixture.h"

namespace {

class WorkerTest : public SlotTest {
  protected:
    void SetUp() override {
        SlotTest::SetUp();
        saved_seed = seed;
    }
    void TearDown() override {
        seed = saved_seed;
        SlotTest::TearDown();
    }
    int32_t saved_seed = 0;
};

TEST_F(WorkerTest, EndedRaceReturnsWithoutTouchingTheSlot) {
    int32_t id = 3;
    std::memset(solution_grid[id], 5, sizeof solution_grid[id]);
    running.store(0);
    worker_main(&id);
    EXPECT_EQ(filled_cells(solution_grid[id]), CELL_COUNT);
    EXPECT_EQ(winner.load(), 0);
}

// A lone worker races until it wins; quick only where unique puzzles are common.
TEST_F(WorkerTest, LoneWorkerPublishesAUniquePuzzle) {
    if (GIVEN_COUNT < 30)
        GTEST_SKIP() << "unique puzzles with few givens take a lone worker too long";
    int32_t id = 7;
    worker_main(&id);
    EXPECT_EQ(running.load(), 0);
    EXPECT_EQ(winner.load(), id);
    EXPECT_EQ(solution_count[id], 1);
    const sudoku::Grid puzzle = read(puzzle_grid[id]);
    const sudoku::Grid solution = read(solution_grid[id]);
    EXPECT_EQ(filled_cells(puzzle_grid[id]), GIVEN_COUNT);
    EXPECT_TRUE(sudoku::is_complete_and_valid(solution));
    for (size_t n = 0; n < puzzle.size(); ++n) {
        if (puzzle[n] != 0) {
            EXPECT_EQ(puzzle[n], solution[n]);
        }
    }
    EXPECT_EQ(sudoku::count_solutions(puzzle), 1);
}

// Worker id k draws from the stream seeded with seed - 19 k, wrapping at both
// ends of the 32-bit range: the same stream through two ids gives the same puzzle.
TEST_F(WorkerTest, SeedsStepBackByNineteenPerWorkerAndWrap) {
    if (GIVEN_COUNT < 30)
        GTEST_SKIP() << "unique puzzles with few givens take a lone worker too long";
    struct Case {
        int32_t base_seed;
        int32_t id;
    };
    const Case cases[] = {{1000, 2}, {INT32_MIN + 5, 2}, {INT32_MAX - 3, 29}};
    for (const Case &test : cases) {
        SCOPED_TRACE(test.base_seed);
        clear_all_tables();
        seed = test.base_seed;
        int32_t id = test.id;
        worker_main(&id);
        const sudoku::Grid by_id = read(puzzle_grid[id]);

        clear_all_tables();
        // Worker 0 with the seed worker `id` derives: seed - 19 * id modulo 2^32.
        seed = static_cast<int32_t>(static_cast<uint32_t>(test.base_seed) -
                                    19u * static_cast<uint32_t>(test.id));
        int32_t zero = 0;
        worker_main(&zero);
        EXPECT_EQ(read(puzzle_grid[0]), by_id);
        EXPECT_EQ(winner.load(), 0);
    }
}

} // namespace
