// The chain engine: each kind of chain on a state where it is the first way
// on, with its exact step and value; the value a chain's length adds; and
// solves of public puzzles held against their solution.
#include <bit>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board_grid.h"
#include "candidate_state.h"
#include "rate/rate.h"
#include "rate/src/chains.h"
#include "rate/src/ladder.h"

namespace {

using namespace masugen::rate;

// The rows of the ladder below the named one: the easier techniques.
TechniqueSet easier_than(const char *technique) {
    return (TechniqueSet{1} << technique_index(technique)) - 1;
}

struct Fixture {
    const char *name;
    void (*build)(Candidates &);
    const char *technique; // the row of the ladder that must find the step
    int value;             // tenths
    const char *step;      // the step as --steps prints it
};

// Open states with just enough ruled out for one chain: no easier technique
// makes progress on them.
const Fixture FIXTURES[] = {
    // 5 lies in two places in row 1 and in columns 2 and 6: a loop of six
    // nodes through boxes 1 and 2 and row 8, whose weak links then hold one
    // truth each.
    {"X-cycle",
     [](Candidates &s) {
         keep_in_row(s, 5, 1, {1, 5});
         keep_in_column(s, 5, 2, {2, 8});
         keep_in_column(s, 5, 6, {3, 8});
     },
     "X-cycle or Y-cycle", 65,
     "X-cycle or Y-cycle: r1c1<>5 -> r1c5=5 -> r3c6<>5 -> r8c6=5 -> r8c2<>5 -> r2c2=5 -> r1c1<>5; "
     "removes 5 from r2c1,r2c3,r2c4,r2c5,r3c1,r3c3,r3c4,r3c5,r8c1,r8c3,r8c4,r8c5,r8c7,r8c8,r8c9"},
    // As a loop but with five nodes: r1c1 is 5 whichever way round.
    {"forcing X-chain that places",
     [](Candidates &s) {
         keep_in_row(s, 5, 1, {1, 5});
         keep_in_column(s, 5, 1, {1, 8});
         keep_in_column(s, 5, 6, {3, 8});
     },
     "forcing X-chain", 66,
     "forcing X-chain: r1c1<>5 -> r1c5=5 -> r3c6<>5 -> r8c6=5 -> r8c1<>5 -> r1c1=5; "
     "r1c1 = 5"},
    // Four bivalue cells in a ring, each pair of neighbours sharing a digit.
    {"Y-cycle",
     [](Candidates &s) {
         s.mask[at(1, 1)] = digits({1, 2});
         s.mask[at(1, 5)] = digits({2, 3});
         s.mask[at(5, 5)] = digits({3, 4});
         s.mask[at(5, 1)] = digits({4, 1});
     },
     "X-cycle or Y-cycle", 66,
     "X-cycle or Y-cycle: r1c1<>1 -> r1c1=2 -> r1c5<>2 -> r1c5=3 -> r5c5<>3 -> r5c5=4 -> r5c1<>4 "
     "-> r5c1=1 -> r1c1<>1; removes 1 from r2c1,r3c1,r4c1,r6c1,r7c1,r8c1,r9c1; 2 from "
     "r1c2,r1c3,r1c4,r1c6,r1c7,r1c8,r1c9; 3 from r2c5,r3c5,r4c5,r6c5,r7c5,r8c5,r9c5; 4 from "
     "r5c2,r5c3,r5c4,r5c6,r5c7,r5c8,r5c9"},
    // A skyscraper on 5: columns 1 and 6 hold it twice, row 8 links them.
    {"forcing X-chain",
     [](Candidates &s) {
         keep_in_column(s, 5, 1, {1, 8});
         keep_in_column(s, 5, 6, {3, 8});
     },
     "forcing X-chain", 66,
     "forcing X-chain: r1c4=5 -> r1c1<>5 -> r8c1=5 -> r8c6<>5 -> r3c6=5 -> r1c4<>5; "
     "removes 5 from r1c4"},
};

TEST(Chains, EachKindIsTheFirstWayOnInItsFixture) {
    for (const Fixture &f : FIXTURES) {
        SCOPED_TRACE(f.name);
        Candidates state = open_state();
        f.build(state);
        Step step;
        if (!next_step(state, ALL_TECHNIQUES, step)) {
            ADD_FAILURE() << "no step";
            continue;
        }
        EXPECT_STREQ(TECHNIQUES[step.rung].name, f.technique) << describe_step(step);
        EXPECT_EQ(step.value, f.value);
        EXPECT_EQ(describe_step(step), f.step);
        EXPECT_FALSE(next_step(state, easier_than(f.technique), step)) << describe_step(step);
    }
}

struct Replay {
    const char *puzzle;
    int before;            // the ladder's steps taken first
    const char *technique; // the row that must find the next step
    int value;
    const char *step;
};

// Public puzzles, part solved, where the ladder's next step is a chain of the kind.
const Replay REPLAYS[] = {
    {"053000020100200003000007009002060040000801000060090800700100000200004006080000530", 11,
     "forcing X-chain", 66,
     "forcing X-chain: r4c2<>1 -> r4c9=1 -> r9c9<>1 -> r9c3=1 -> r6c3<>1 -> r4c2=1; "
     "r4c2 = 1"},
    // Eight nodes; the loop enters r5c4 on 1 and leaves it on 3, which leaves
    // its 8 alone: the scale's cycles remove a digit only from the cells that
    // see it true each way round the loop, never a loop cell's other digits.
    {"000003100080700030307460500400000810002040900091000003006087305050002090008500000", 7,
     "bidirectional cycle", 71,
     "bidirectional cycle: r4c3<>3 -> r8c3=3 -> r8c5<>3 -> r8c5=1 -> r7c4<>1 -> r5c4=1 -> r5c4<>3 "
     "-> r5c2=3 -> r4c3<>3; removes 3 from r4c2"},
    // A forcing chain of 7.2 follows as well, and a loop as cheap from a later
    // start: of equally cheap steps, the shorter chain's, then the earlier
    // row's and the earlier start's wins.
    {"050000010402000603070806020005080900000709000007010300090201030806000205020000040", 18,
     "bidirectional cycle", 72,
     "bidirectional cycle: r4c4<>6 -> r6c4=6 -> r6c4<>5 -> r9c4=5 -> r9c4<>9 -> r9c9=9 -> r8c8<>9 "
     "-> r8c8=7 -> r4c8<>7 -> r4c8=6 -> r4c4<>6; removes 6 from r4c2; 7 from r2c8"},
    {"000102000020040080000705000007000800900503007310000062001000300050408020600000008", 11,
     "forcing chain", 71,
     "forcing chain: r4c1<>2 -> r7c1=2 -> r7c1<>8 -> r7c2=8 -> r5c2<>8 -> r5c3=8 -> r5c3<>2 -> "
     "r4c1=2; r4c1 = 2"},
    // r5c5=7 rests on r1c5<>7 and on r3c5<>7, which r2c6=7 implies, the last
    // 7 of row 2 once r1c1=7 turns off its box's r2c3 (ten nodes); with the
    // peers in reading order, r1c1=7 reaches r3c5 on and off first (nine).
    {"000603010390050080005000200900080001040905020500020006004000300050030067030702000", 11,
     "Nishio forcing chain", 77,
     "Nishio forcing chain: r1c1=7 -> r1c5<>7 -> r5c5=7; r1c1=7 -> r1c7<>7 -> r5c7=7 -> r5c5<>7; "
     "removes 7 from r1c1"},
    // serate-dev.txt line 2013, rated 7.8. An on node turns its digit off in
    // its box first, so r5c2=5 meets its first contradiction after 11 nodes or
    // more and this one is the cheapest; off in reading order, after 10 (7.7).
    {"100090003030000920094600100000060500300104006009020000008005710043000050900070008", 15,
     "Nishio forcing chain", 78,
     "Nishio forcing chain: r2c5=5 -> r2c1<>5 -> r3c1=5; r2c5=5 -> r2c9<>5 -> r3c9=5 -> r3c1<>5; "
     "removes 5 from r2c5"},
    // Three branches, one for each place of 1 in row 5: 2 + 2 + 6 nodes.
    {"006401500300509001000030000205000703030040020670000058060907080000050000002304900", 6,
     "cell or region forcing chains", 82,
     "cell or region forcing chains: r5c1=1 -> r4c2<>1; r5c3=1 -> r4c2<>1; r5c7=1 -> r6c7<>1 -> "
     "r6c7=4 -> r4c8<>4 -> r4c2=4 -> r4c2<>1; removes 1 from r4c2"},
    {"006401500300509001000030000205000703030040020670000058060907080000050000002304900", 8,
     "dynamic forcing chains", 88,
     "dynamic forcing chains: r3c8=6 -> r2c7<>6 -> r2c5=6 -> r9c5<>6 -> r9c9=6; r3c8=6 -> "
     "r3c8<>9 -> r4c8=9 -> r5c9<>9 -> r5c9=6 -> r9c9<>6; removes 6 from r3c8"},
    {"100007090030020008009600500005300900010080002600004000300000010040000007007000300", 5,
     "dynamic forcing chains (+)", 99,
     "dynamic forcing chains (+): r8c6=2 -> r4c6<>2 -> r4c6=1 -> r4c5<>1 -> r4c5=7 -> r5c4<>7 -> "
     "r5c4=5 -> r2c4<>5 -> r2c1=5 -> r9c1<>5 -> r9c1=2 -> r7c2<>2 -> r7c7=2; r8c6=2 -> r8c6<>3 "
     "-> r3c6=3 -> r3c6<>8 -> r1c4=8 -> r1c3<>8 -> r6c3=8 -> r6c7<>8 -> r7c7=8 -> r7c7<>2; "
     "removes 2 from r8c6"},
    // A region forcing chain whose first branch takes a forcing chain on the
    // state it has built; two of its branches take a forcing chain of two
    // nodes where a dynamic+ chain would take a pointing.
    {"100007090030020008009600500005300900010080002600004000300000010040000007007000300", 8,
     "nested forcing chains", 103,
     "nested forcing chains: r6c3=3 -> r5c3<>3 -> r5c3=4 -> r2c3<>4 -> r2c3=6 -> r1c2<>6 -> "
     "r2c7<>7 (by a nested chain of 8) -> r6c8<>7 (by a nested chain of 2); r6c8=3 -> r6c8<>7; "
     "r6c9=3 -> r5c8<>3 -> r5c3=3 -> r5c3<>4 -> r2c1<>4 (by a nested chain of 2) -> r2c1=5 -> "
     "r1c2<>5 -> r1c4=5 -> r6c4<>5 -> r6c8=5 -> r6c8<>7; removes 7 from r6c8"},
};

Candidates after_steps(const char *puzzle, int count) {
    Candidates state = candidates_of(grid_of(puzzle));
    Step step;
    for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(next_step(state, ALL_TECHNIQUES, step));
        if (step.cell >= 0) {
            state.value[step.cell] = step.digit;
            state.mask[step.cell] = 0;
            for (int8_t peer : cell_peers[step.cell])
                state.mask[peer] &= static_cast<uint16_t>(~(1u << step.digit));
        }
        for (int cell = 0; cell < CELL_COUNT; ++cell)
            state.mask[cell] &= static_cast<uint16_t>(~step.removed[cell]);
    }
    return state;
}

TEST(Chains, EachKindIsTheNextStepOfAPartSolvedPuzzle) {
    for (const Replay &r : REPLAYS) {
        SCOPED_TRACE(r.technique);
        const Candidates state = after_steps(r.puzzle, r.before);
        Step step;
        if (!next_step(state, ALL_TECHNIQUES, step)) {
            ADD_FAILURE() << "no step";
            continue;
        }
        EXPECT_STREQ(TECHNIQUES[step.rung].name, r.technique) << describe_step(step);
        EXPECT_EQ(step.value, r.value);
        EXPECT_EQ(describe_step(step), r.step);
    }
}

// The chain rows share what they build on a state through a solve's memo:
// asked row after row on each state in turn, each finds through the memo
// the step it finds alone, the memo's graphs of the state before forgotten.
TEST(Chains, RowsSharingASolvesMemoFindWhatEachFindsAlone) {
    const int first = technique_index("X-cycle or Y-cycle");
    const int last = technique_index("dynamic forcing chains (+)");
    LoopMemo memo;
    for (int round = 0; round < 2; ++round) {
        for (const Replay &r : REPLAYS) {
            const Candidates state = after_steps(r.puzzle, r.before);
            for (int row = first; row <= last; ++row) {
                SCOPED_TRACE(std::string(r.technique) + ", asking " + TECHNIQUES[row].name);
                Step alone, shared;
                alone.rung = shared.rung = static_cast<int8_t>(row);
                alone.value = shared.value = TECHNIQUES[row].value;
                shared.loop_memo = &memo;
                const bool found = TECHNIQUES[row].find(state, alone);
                ASSERT_EQ(TECHNIQUES[row].find(state, shared), found);
                if (found) {
                    EXPECT_EQ(describe_step(shared), describe_step(alone));
                }
            }
        }
    }
}

TEST(Chains, LengthAddsATenthPerThresholdPassed) {
    const struct {
        int length, bonus;
    } ROWS[] = {{0, 0},  {4, 0},  {5, 1},  {6, 1},  {7, 2},   {8, 2},    {9, 3},   {12, 3},
                {13, 4}, {16, 4}, {17, 5}, {24, 5}, {25, 6},  {32, 6},   {33, 7},  {48, 7},
                {49, 8}, {64, 8}, {65, 9}, {96, 9}, {97, 10}, {128, 10}, {129, 11}};
    for (const auto &row : ROWS)
        EXPECT_EQ(chain_length_bonus(row.length), row.bonus) << row.length;
}

// A step counts only below the ladder's best so far: the finder stops short
// of a step that costs as much, and finds the same one given a tenth more.
TEST(Chains, LimitHoldsBackStepsNotCheaper) {
    const Replay &r = REPLAYS[4];
    const Candidates state = after_steps(r.puzzle, r.before);
    const int row = technique_index(r.technique);
    Step step;
    step.rung = static_cast<int8_t>(row);
    step.value = TECHNIQUES[row].value;
    step.limit = static_cast<int16_t>(r.value);
    EXPECT_FALSE(TECHNIQUES[row].find(state, step)) << describe_step(step);
    step = Step{};
    step.rung = static_cast<int8_t>(row);
    step.value = TECHNIQUES[row].value;
    step.limit = static_cast<int16_t>(r.value + 1);
    ASSERT_TRUE(TECHNIQUES[row].find(state, step));
    EXPECT_EQ(describe_step(step), r.step);
}

// The nested dynamic forcing chains (10.5) nest dynamic forcing chains that
// apply no basic technique: with them, the same state gives a cheaper chain,
// of 10.5.
TEST(Chains, NestedDynamicChainsNestNoBasicTechnique) {
    const Candidates state = after_steps(
        "003005600900060052008000400030020005000700300070003008300500020046002000200610030", 34);
    const int row = technique_index("nested dynamic forcing chains");
    Step step;
    step.rung = static_cast<int8_t>(row);
    step.value = TECHNIQUES[row].value;
    ASSERT_TRUE(TECHNIQUES[row].find(state, step));
    EXPECT_EQ(step.value, 106);
    EXPECT_EQ(describe_step(step),
              "nested dynamic forcing chains: r4c1=8 -> r4c4<>1 (by a nested chain of 2); r4c1<>8 "
              "-> r4c4=8 -> r4c4<>1; removes 1 from r4c4");
}

// The ladder's next step on the puzzle after its first steps: its row and value.
void expect_next_step(const char *puzzle, int steps, const char *name, int value) {
    const Candidates state = after_steps(puzzle, steps);
    Step step;
    ASSERT_TRUE(next_step(state, ALL_TECHNIQUES, step));
    EXPECT_STREQ(TECHNIQUES[step.rung].name, name) << describe_step(step);
    EXPECT_EQ(step.value, value) << describe_step(step);
}

// Golden Nugget after its first two steps: the cheapest step is a
// contradiction from r4c4=3 whose two branches rest on five nested chains of
// 4 to 24 nodes, each counted in the outer chain's length.
TEST(Chains, NestedChainsCountInTheOuterChain) {
    expect_next_step(
        ".......39.....1..5..3.5.8....8.9...6.7...2...1..4.......9.8..5..2....6..4..7.....", 2,
        "nested cell or region forcing chains", 115);
}

// Easter Monster after its first step. The scale nests dynamic chains, and
// no dynamic+ ones: with a row of 11.0 that nests them, a forcing chain of
// 11.0 comes first here, "r1c2=7 -> r1c5<>9; r1c2<>7 -> r1c5<>9 (by a nested
// chain of 2)" (and once the puzzle rated 11.0 against the reference's 11.6).
TEST(Chains, NestingEndsWithDynamicChainsInside) {
    expect_next_step(
        "1.......2.9.4...5...6...7...5.9.3.......7.......85..4.7.....6...3...9.8...2.....1", 1,
        "nested cell or region forcing chains", 111);
}

// Easter Monster's hardest step, after its first five, is the scale's 11.6:
// a contradiction from r4c3=7 of 895 nodes. Were the 10.0 row's chains to
// follow their links after each nested conclusion, as the 9.5 row's do, it
// would count 570, for 11.5.
TEST(Chains, NestedCellRegionChainsTakeAStallsConclusionsTogether) {
    expect_next_step(
        "1.......2.9.4...5...6...7...5.9.3.......7.......85..4.7.....6...3...9.8...2.....1", 5,
        "nested cell or region forcing chains", 116);
}

// Easter Monster after its first seven steps: the chains nested inside
// refuse a conclusion only where it would lie past the outer chain's depth
// limit; refusing one at the limit too, the ladder takes "r7c2=1 -> r7c3<>1
// ..." first.
TEST(Chains, NestedConclusionsAtTheDepthLimitAreTaken) {
    const Candidates state = after_steps(
        "1.......2.9.4...5...6...7...5.9.3.......7.......85..4.7.....6...3...9.8...2.....1", 7);
    Step step;
    ASSERT_TRUE(next_step(state, ALL_TECHNIQUES, step));
    EXPECT_EQ(step.fault, nullptr);
    EXPECT_EQ(describe_step(step),
              "nested forcing chains: r4c8=1 -> r4c8<>2 -> r2c1<>2 (by a nested chain of 12) -> "
              "r3c2=2 -> r3c2<>4 -> r3c1=4; r4c8=1 -> r4c5<>1 -> r4c5=6 -> r4c1<>6 -> r5c2=6 -> "
              "r5c2<>1 -> r7c2=1 -> r8c3<>1 -> r8c3=5 -> r1c3<>5 -> r3c1=5 -> r3c1<>4; removes 1 "
              "from r4c8");
}

// The cheapest first step each nested row finds on Easter Monster and Golden
// Nugget, whose first steps the published scale rates 10.8 and 11.3 (0: none).
// Each figure moves if the rows' rules do: with the basic techniques applied
// by the outer chains, Golden Nugget's 9.5 row finds a 10.4; with each row
// nesting its own chains alone, its 10.0 row gives 11.5 and Easter Monster's
// 11.2; with a contradiction's nested chains counted in each of its two
// chains, Easter Monster's 9.5 row gives 11.1; with the 9.5 row's outer chain
// taking all of a stall's conclusions before it follows its links, 11.0.
TEST(Chains, NestedRowsFirstStepsOnTheFamousPuzzles) {
    const char *const EASTER_MONSTER =
        "1.......2.9.4...5...6...7...5.9.3.......7.......85..4.7.....6...3...9.8...2.....1";
    const char *const GOLDEN_NUGGET =
        ".......39.....1..5..3.5.8....8.9...6.7...2...1..4.......9.8..5..2....6..4..7.....";
    const struct {
        const char *puzzle;
        const char *technique;
        int value;
    } ROWS[] = {
        {EASTER_MONSTER, "nested forcing chains", 108},
        {EASTER_MONSTER, "nested cell or region forcing chains", 111},
        {EASTER_MONSTER, "nested dynamic forcing chains", 115},
        {GOLDEN_NUGGET, "nested forcing chains", 0},
        {GOLDEN_NUGGET, "nested cell or region forcing chains", 113},
        {GOLDEN_NUGGET, "nested dynamic forcing chains", 118},
    };
    for (const auto &row : ROWS) {
        SCOPED_TRACE(std::string(row.puzzle) + " " + row.technique);
        const Candidates state = candidates_of(grid_of(row.puzzle));
        const int rung = technique_index(row.technique);
        Step step;
        step.rung = static_cast<int8_t>(rung);
        step.value = TECHNIQUES[rung].value;
        const bool found = TECHNIQUES[rung].find(state, step);
        EXPECT_EQ(step.fault, nullptr);
        EXPECT_EQ(found ? step.value : 0, row.value) << describe_step(step);
    }
}

// Easter Monster after its first seven steps, the 9.5 row asked alone, the
// rows above it below 10.7 (the ladder asks them below 10.6). Once a row has a
// limit, its outer chains run to a depth, and a conclusion found inside that
// rests on an off at that depth is refused; the static chains inside are not
// searched where the outer chain's origin, less only its shallower offs,
// shows that none could rest on those alone. With the offs one shallower put
// back too, the 10.5 row takes another step here.
TEST(Chains, NestedRowsAskedWithALimitOnEasterMonster) {
    const Candidates state = after_steps(
        "1.......2.9.4...5...6...7...5.9.3.......7.......85..4.7.....6...3...9.8...2.....1", 7);
    const struct {
        const char *technique;
        int limit;        // tenths; none: INT16_MAX
        const char *step; // as --steps prints it, or "" for none cheaper than the limit
    } ROWS[] = {
        {"nested forcing chains", INT16_MAX,
         "106 nested forcing chains: r4c8=1 -> r4c8<>2 -> r2c1<>2 (by a nested chain of 12) -> "
         "r3c2=2 -> r3c2<>4 -> r3c1=4; r4c8=1 -> r4c5<>1 -> r4c5=6 -> r4c1<>6 -> r5c2=6 -> "
         "r5c2<>1 -> r7c2=1 -> r8c3<>1 -> r8c3=5 -> r1c3<>5 -> r3c1=5 -> r3c1<>4; removes 1 "
         "from r4c8"},
        {"nested cell or region forcing chains", 107, ""},
        {"nested dynamic forcing chains", 107,
         "106 nested dynamic forcing chains: r7c2=1 -> r5c1<>8 (by a nested chain of 2); r7c2<>1 "
         "-> r5c1<>8 (by a nested chain of 2); removes 8 from r5c1"},
    };
    for (const auto &row : ROWS) {
        SCOPED_TRACE(std::string(row.technique) + " below " + std::to_string(row.limit));
        const int rung = technique_index(row.technique);
        Step step;
        step.rung = static_cast<int8_t>(rung);
        step.value = TECHNIQUES[rung].value;
        step.limit = static_cast<int16_t>(row.limit);
        const bool found = TECHNIQUES[rung].find(state, step);
        EXPECT_EQ(step.fault, nullptr);
        EXPECT_EQ(found ? std::to_string(step.value) + " " + describe_step(step) : "", row.step);
    }
}

// The nested rows asked one after another on Easter Monster's states through
// one solve's memo, which keeps what their stalls concluded: each finds the
// step it finds alone, though the rows nest other rules, a limit refuses what
// lies past its depth, and the next state's outer chains start from another origin.
TEST(Chains, NestedRowsSharingASolvesMemoFindWhatEachFindsAlone) {
    const char *const EASTER_MONSTER =
        "1.......2.9.4...5...6...7...5.9.3.......7.......85..4.7.....6...3...9.8...2.....1";
    const struct {
        int steps; // taken before
        const char *technique;
        int limit; // tenths; none: INT16_MAX
    } ASKS[] = {
        {7, "nested forcing chains", INT16_MAX},
        {7, "nested dynamic forcing chains", 107},
        {8, "nested forcing chains", INT16_MAX},
    };
    const Candidates states[] = {after_steps(EASTER_MONSTER, 7), after_steps(EASTER_MONSTER, 8)};
    LoopMemo memo;
    for (const auto &ask : ASKS) {
        SCOPED_TRACE(std::to_string(ask.steps) + " steps, " + ask.technique + " below " +
                     std::to_string(ask.limit));
        const Candidates &state = states[ask.steps - 7];
        const int rung = technique_index(ask.technique);
        Step alone, shared;
        alone.rung = shared.rung = static_cast<int8_t>(rung);
        alone.value = shared.value = TECHNIQUES[rung].value;
        alone.limit = shared.limit = static_cast<int16_t>(ask.limit);
        shared.loop_memo = &memo;
        const bool found = TECHNIQUES[rung].find(state, alone);
        ASSERT_EQ(TECHNIQUES[rung].find(state, shared), found);
        EXPECT_EQ(shared.fault, nullptr);
        if (found) {
            EXPECT_EQ(shared.value, alone.value);
            EXPECT_EQ(describe_step(shared), describe_step(alone));
        }
    }
}

// What the ladder's own finders take first, from the basic technique from on.
int first_by_finders(const Candidates &state, int from, Step &step) {
    for (int technique = from; technique < BASIC_TECHNIQUES; ++technique) {
        const int size = 2 + (technique - 2) / 2;
        const bool found = technique == 0       ? find_pointing(state, step)
                           : technique == 1     ? find_claiming(state, step)
                           : technique % 2 == 0 ? find_naked_subset(state, size, step)
                                                : find_hidden_subset(state, size, step);
        if (found)
            return technique;
    }
    return -1;
}

// The chains' own scan for the basic techniques finds what the ladder's
// finders find, first technique and first step alike, on states of public
// puzzles with candidates struck out at random (a fixed sequence), sparse to dense.
TEST(Chains, BasicStepsAreTheFindersSteps) {
    std::ifstream in(MASUGEN_RATE_DATA "/bank_sample.txt");
    std::mt19937 random(20261225);
    int compared = 0;
    int found[BASIC_TECHNIQUES] = {};
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string hash, row;
        fields >> hash >> row;
        for (const unsigned strike : {0u, 10u, 25u, 40u, 55u}) {
            Candidates state = candidates_of(grid_of(row));
            for (uint16_t &mask : state.mask)
                for (int digit = 1; digit <= 9; ++digit)
                    if (random() % 100 < strike)
                        mask = static_cast<uint16_t>(mask & ~(1u << digit));
            for (int from = 0; from < BASIC_TECHNIQUES; ++from) {
                SCOPED_TRACE(row + " struck " + std::to_string(strike) + "% from " +
                             std::to_string(from));
                Step theirs, ours;
                const int expected = first_by_finders(state, from, theirs);
                ASSERT_EQ(find_basic_step(state, from, ours), expected);
                ++compared;
                if (expected < 0)
                    continue;
                ++found[expected];
                EXPECT_EQ(describe_step(ours), describe_step(theirs));
                EXPECT_EQ(std::vector<uint16_t>(ours.removed, ours.removed + CELL_COUNT),
                          std::vector<uint16_t>(theirs.removed, theirs.removed + CELL_COUNT));
            }
        }
    }
    EXPECT_EQ(compared, 100 * 5 * BASIC_TECHNIQUES);
    for (int technique = 0; technique < BASIC_TECHNIQUES; ++technique)
        EXPECT_GT(found[technique], 10) << technique;
}

// What a start's on reaches on static links, as the closure gives it to a
// nested row's cell and region chains, is what a whole search reaches, on
// Easter Monster and on public puzzles with candidates struck out at random
// (a fixed sequence) as an outer chain's state strikes them, sparse to dense.
TEST(Chains, ReachByClosureIsTheSearchsReach) {
    std::vector<Candidates> states = {candidates_of(grid_of(
        "1.......2.9.4...5...6...7...5.9.3.......7.......85..4.7.....6...3...9.8...2.....1"))};
    std::ifstream in(MASUGEN_RATE_DATA "/bank_sample.txt");
    std::mt19937 random(20261226);
    for (std::string line; std::getline(in, line) && states.size() < 41;) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string hash, row;
        fields >> hash >> row;
        for (const unsigned strike : {0u, 20u, 40u, 60u}) {
            Candidates state = candidates_of(grid_of(row));
            for (uint16_t &mask : state.mask)
                for (int digit = 1; digit <= 9; ++digit)
                    if (random() % 100 < strike)
                        mask = static_cast<uint16_t>(mask & ~(1u << digit));
            states.push_back(state);
        }
    }
    ASSERT_EQ(states.size(), 41u);
    int compared = 0, beyond_the_cell = 0;
    for (size_t i = 0; i < states.size(); ++i) {
        for (int cell = 0; cell < CELL_COUNT; ++cell) {
            for (int digit = 1; digit <= 9; ++digit) {
                if ((states[i].mask[cell] >> digit & 1) == 0)
                    continue;
                SCOPED_TRACE("state " + std::to_string(i) + " cell " + std::to_string(cell) +
                             " digit " + std::to_string(digit));
                const NodeSet searched = static_reach(states[i], cell, digit, ReachBy::SEARCH);
                EXPECT_EQ(static_reach(states[i], cell, digit, ReachBy::CLOSURE), searched);
                ++compared;
                int nodes = 0;
                for (const uint64_t word : searched)
                    nodes += std::popcount(word);
                beyond_the_cell += nodes > 9 ? 1 : 0;
            }
        }
    }
    // Reaches of every size, not only a cell's own digits.
    EXPECT_GT(compared, 5000);
    EXPECT_GT(beyond_the_cell, compared / 2);
}

// A search that passes its budget is a fault, never a step found by a search
// cut short; given enough, the same search finds the row's step.
TEST(Chains, BudgetPassedIsAFault) {
    const Replay &r = REPLAYS[std::size(REPLAYS) - 1];
    const Candidates state = after_steps(r.puzzle, r.before);
    const int row = technique_index(r.technique);
    Step step;
    step.rung = static_cast<int8_t>(row);
    step.value = TECHNIQUES[row].value;
    ASSERT_TRUE(find_chain(state, NESTED_FORCING_CHAINS, step, 1000));
    ASSERT_NE(step.fault, nullptr);
    EXPECT_STREQ(step.fault, "the chain search passed its budget of expansions");
    step = Step{};
    step.rung = static_cast<int8_t>(row);
    step.value = TECHNIQUES[row].value;
    ASSERT_TRUE(find_chain(state, NESTED_FORCING_CHAINS, step));
    EXPECT_EQ(step.fault, nullptr);
    EXPECT_EQ(describe_step(step), r.step);
}

// Every 50th puzzle of a public bank (rated 5.5 to 9.1): every step of the
// whole ladder agrees with the solution, and every puzzle gets its number.
TEST(Chains, SoundOverPublicRatedPuzzles) {
    std::ifstream in(MASUGEN_RATE_DATA "/bank_sample.txt");
    int count = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string hash, row;
        fields >> hash >> row;
        SCOPED_TRACE(row);
        ++count;
        const Grid puzzle = grid_of(row);
        Grid found[2];
        const int solutions = count_solutions(puzzle, 2, found);
        EXPECT_EQ(solutions, 1);
        if (solutions != 1)
            continue;
        const Rating rating = rate_puzzle(puzzle, found[0], ALL_TECHNIQUES);
        EXPECT_EQ(rating.disagreement, "");
        EXPECT_FALSE(rating.beyond);
        EXPECT_GE(rating.er, 55);
    }
    EXPECT_EQ(count, 100);
}

} // namespace
