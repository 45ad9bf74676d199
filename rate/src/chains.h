// The chain engine: every chaining technique from 6.5 up, as one breadth-first
// search over candidates taken as true (on) or false (off), set by a rule record per technique.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "rate/src/rungs.h"

namespace masugen::rate {

// What a chain technique concludes from the nodes its searches reach.
enum class ChainMethod : int8_t {
    CYCLE,    // a start's off that leads back to itself: a continuous loop, whose links remove
    FORCING,  // a start that leads to its own negation
    NISHIO,   // a start's on that leads to a contradiction
    MULTIPLE, // what every branch of a cell or of a digit's places in a unit reaches
};

// The links a search may follow.
struct ChainLinks {
    bool cell; // in a cell: on clears the others; off in a bivalue cell turns on the other
    bool unit; // in a unit: the off of a digit's one of two places turns on the other
};

// One chain technique, named field by field so that no rating rests on the
// order of an enumeration: a row of the ladder, or the chains a row nests.
struct ChainRule {
    ChainMethod method;
    ChainLinks links;
    bool dynamic; // strong links are read from the state the chain has built
    bool binary;  // MULTIPLE: a candidate's on and off are branches too, and so is a contradiction
    bool basic;   // a stalled search applies the basic techniques to the chain's state
    const ChainRule *nested; // then the chains of this rule, and of its also in turn, on the
                             // chain's state; or none
    bool stepwise;           // nested: the chain follows its links from each conclusion
                             // before it takes the next, which it may so reach itself
    const ChainRule *also;   // a second search whose steps compete in the same row (nested:
                             // whose conclusions join the first's), or none
};

// The rule, with then's conclusions joining its own.
constexpr ChainRule followed_by(ChainRule rule, const ChainRule *then) {
    rule.also = then;
    return rule;
}

inline constexpr ChainRule Y_CYCLES = {.method = ChainMethod::CYCLE,
                                       .links = {.cell = true, .unit = false},
                                       .dynamic = false,
                                       .binary = false,
                                       .basic = false,
                                       .nested = nullptr,
                                       .stepwise = false,
                                       .also = nullptr};
// X-cycles (one digit), then Y-cycles (bivalue cells): 6.5.
inline constexpr ChainRule X_OR_Y_CYCLES = {.method = ChainMethod::CYCLE,
                                            .links = {.cell = false, .unit = true},
                                            .dynamic = false,
                                            .binary = false,
                                            .basic = false,
                                            .nested = nullptr,
                                            .stepwise = false,
                                            .also = &Y_CYCLES};
// On bivalue cells alone the scale has cycles but no forcing chains: with
// them, one public bank puzzle in six rated lower than the bank, without
// them one in a hundred. 6.6.
inline constexpr ChainRule FORCING_X_CHAINS = {.method = ChainMethod::FORCING,
                                               .links = {.cell = false, .unit = true},
                                               .dynamic = false,
                                               .binary = false,
                                               .basic = false,
                                               .nested = nullptr,
                                               .stepwise = false,
                                               .also = nullptr};
// 7.0.
inline constexpr ChainRule BIDIRECTIONAL_CYCLES = {.method = ChainMethod::CYCLE,
                                                   .links = {.cell = true, .unit = true},
                                                   .dynamic = false,
                                                   .binary = false,
                                                   .basic = false,
                                                   .nested = nullptr,
                                                   .stepwise = false,
                                                   .also = nullptr};
// 7.0.
inline constexpr ChainRule FORCING_CHAINS = {.method = ChainMethod::FORCING,
                                             .links = {.cell = true, .unit = true},
                                             .dynamic = false,
                                             .binary = false,
                                             .basic = false,
                                             .nested = nullptr,
                                             .stepwise = false,
                                             .also = nullptr};
// One digit, dynamic: 7.5.
inline constexpr ChainRule NISHIO_CHAINS = {.method = ChainMethod::NISHIO,
                                            .links = {.cell = false, .unit = true},
                                            .dynamic = true,
                                            .binary = false,
                                            .basic = false,
                                            .nested = nullptr,
                                            .stepwise = false,
                                            .also = nullptr};
// 8.0.
inline constexpr ChainRule CELL_REGION_CHAINS = {.method = ChainMethod::MULTIPLE,
                                                 .links = {.cell = true, .unit = true},
                                                 .dynamic = false,
                                                 .binary = false,
                                                 .basic = false,
                                                 .nested = nullptr,
                                                 .stepwise = false,
                                                 .also = nullptr};
// 8.5.
inline constexpr ChainRule DYNAMIC_CHAINS = {.method = ChainMethod::MULTIPLE,
                                             .links = {.cell = true, .unit = true},
                                             .dynamic = true,
                                             .binary = true,
                                             .basic = false,
                                             .nested = nullptr,
                                             .stepwise = false,
                                             .also = nullptr};
// 9.0.
inline constexpr ChainRule DYNAMIC_PLUS_CHAINS = {.method = ChainMethod::MULTIPLE,
                                                  .links = {.cell = true, .unit = true},
                                                  .dynamic = true,
                                                  .binary = true,
                                                  .basic = true,
                                                  .nested = nullptr,
                                                  .stepwise = false,
                                                  .also = nullptr};
// The nested rows' outer chains are dynamic chains that apply no basic
// technique: only the chains they nest. With the basic techniques too,
// Golden Nugget's first step is a 10.4 contradiction that pointing, hidden
// pairs and a naked triple lead to, for the scale's 11.3. Dynamic chains with
// forcing chains inside: 9.5. Taken a conclusion at a time, as the 9.0 row
// takes its basic techniques a step at a time, Easter Monster's
// first step counts 341 nodes, for the scale's 10.8 (all of a stall's at
// once: 663, 11.0). The rows above take a stall's conclusions together: one
// at a time, Easter Monster's hardest step, of 10.0, would count 570 nodes,
// not 895, for 11.5 against the scale's 11.6.
inline constexpr ChainRule NESTED_FORCING_CHAINS = {.method = ChainMethod::MULTIPLE,
                                                    .links = {.cell = true, .unit = true},
                                                    .dynamic = true,
                                                    .binary = true,
                                                    .basic = false,
                                                    .nested = &FORCING_CHAINS,
                                                    .stepwise = true,
                                                    .also = nullptr};
// Each nesting row nests the chains of the one below it too, these first:
// with cell and region chains alone inside, Golden Nugget's first step
// rates 11.5, not the scale's 11.3.
inline constexpr ChainRule FORCING_THEN_CELL_REGION_CHAINS =
    followed_by(FORCING_CHAINS, &CELL_REGION_CHAINS);
// 10.0.
inline constexpr ChainRule NESTED_CELL_REGION_CHAINS = {.method = ChainMethod::MULTIPLE,
                                                        .links = {.cell = true, .unit = true},
                                                        .dynamic = true,
                                                        .binary = true,
                                                        .basic = false,
                                                        .nested = &FORCING_THEN_CELL_REGION_CHAINS,
                                                        .stepwise = false,
                                                        .also = nullptr};
inline constexpr ChainRule CELL_REGION_THEN_DYNAMIC_CHAINS =
    followed_by(CELL_REGION_CHAINS, &DYNAMIC_CHAINS);
inline constexpr ChainRule FORCING_THEN_DYNAMIC_CHAINS =
    followed_by(FORCING_CHAINS, &CELL_REGION_THEN_DYNAMIC_CHAINS);
// Dynamic forcing chains inside, which take no basic technique: 10.5, the
// scale's last nesting. Nesting dynamic+ chains too (11.0) finds short steps
// the reference never takes: Easter Monster rated 11.0 for its 11.6.
inline constexpr ChainRule NESTED_DYNAMIC_CHAINS = {.method = ChainMethod::MULTIPLE,
                                                    .links = {.cell = true, .unit = true},
                                                    .dynamic = true,
                                                    .binary = true,
                                                    .basic = false,
                                                    .nested = &FORCING_THEN_DYNAMIC_CHAINS,
                                                    .stepwise = false,
                                                    .also = nullptr};

// A chain nested in another applies no basic technique: what its
// conclusions rest on is only the outer chain's offs that its strong links
// read. Asked of the rules themselves, each in turn, since a sanitizing build
// cannot compare their addresses at compile time, not even with none.
static_assert(!NESTED_FORCING_CHAINS.nested->basic && !NESTED_CELL_REGION_CHAINS.nested->basic &&
              !NESTED_CELL_REGION_CHAINS.nested->also->basic &&
              !NESTED_DYNAMIC_CHAINS.nested->basic && !NESTED_DYNAMIC_CHAINS.nested->also->basic &&
              !NESTED_DYNAMIC_CHAINS.nested->also->also->basic);
// The chains nested in come from an outer chain's own state, which only a
// dynamic search builds.
static_assert(NESTED_FORCING_CHAINS.dynamic && NESTED_CELL_REGION_CHAINS.dynamic &&
              NESTED_DYNAMIC_CHAINS.dynamic);

// What a chain of the given length adds to its base, in tenths: 0 up to 4,
// 1 for 5-6, 2 for 7-8, 3 for 9-12, 4 for 13-16, ... A chain's length is the
// number of its nodes less its start and its conclusion, each node found by
// a nested chain adding that chain's length, so counted too; in a
// contradiction's two chains, a nested chain behind both counts once.
int chain_length_bonus(int length);

// Finds the cheapest step of the kind on state (ties in scan order: cells,
// then digits, upward) and fills step with it, a KIND_CHAIN step. As the
// ladder leaves step: its value is the technique's base, and only a step
// cheaper than its limit counts. False when there is none. The same state
// always gives the same step.
// With step.loop_memo set, the rows asked on one state share the graphs
// they build on it, and one set of workspaces, through its chain memo.
//
// The search spends at most budget expansions (a count, so the same on every
// run); past it, it stops and returns true with step.fault set: a search cut
// short would rate the puzzle quieter. A row without basic techniques or
// nested chains spends at most its 4,374 searches of 1,458 expansions each;
// measured, no row spends 400,000 on serate-dev.txt and bank-dev.txt, and the
// worst step of AI Escargot, Easter Monster and Golden Nugget 5.9 million,
// 32 million and 28 million: a search not made (its goal out of reach, its
// conclusions all refused, its branches kept) spends nothing.
constexpr int64_t CHAIN_BUDGET = 10000000000;
bool find_chain(const Candidates &state, const ChainRule &rule, Step &step,
                int64_t budget = CHAIN_BUDGET);

// The basic techniques a dynamic+ chain applies to its own state, in the
// order it tries them: pointing, claiming, then naked and hidden pairs,
// triples and quads. Its own scan, quicker than the ladder's finders, finds
// what they find: of the techniques from technique from on, the first that
// has a step on state fills step as its finder would. Returns its index, or
// -1 when none has one.
constexpr int BASIC_TECHNIQUES = 8;
int find_basic_step(const Candidates &state, int from, Step &step);

// Where static_reach takes what a start reaches from.
enum class ReachBy : int8_t {
    SEARCH,  // a whole search on the links
    CLOSURE, // the closure of the links, as a nested row's cell and region chains take it
};

// The nodes that a static search on cell and unit links from the digit's
// on in the cell reaches on state; bit (cell * 9 + digit - 1) * 2 + on of
// the node, 1 for on. The two ways agree.
using NodeSet = std::array<uint64_t, 23>;
NodeSet static_reach(const Candidates &state, int cell, int digit, ReachBy by);

// find_chain as a finder of the ladder's table.
template <const ChainRule &RULE> bool find_chain_of(const Candidates &state, Step &step) {
    return find_chain(state, RULE, step);
}

} // namespace masugen::rate
