// The chain engine. A node is a candidate taken as true (on) or false (off);
// an on node turns off its cell's other digits and its digit in the peers
// (weak links), an off node turns on the other digit of a bivalue cell or the
// other place of a digit in a unit (strong links). One breadth-first search
// from a start reaches every node it implies, each by a shortest chain; the
// techniques differ only in the links allowed, in whether the links are read
// from the state the chain has built (dynamic), in what is done when the
// search stalls (basic techniques, nested chains), and in what they conclude.
#include "rate/src/chains.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

namespace masugen::rate {

int chain_length_bonus(int length) {
    int bonus = 0;
    int threshold = 4;
    bool half = true; // the thresholds grow by 3/2 and 4/3 in turn: 4, 6, 8, 12, 16, 24, ...
    while (length > threshold) {
        ++bonus;
        threshold = half ? threshold * 3 / 2 : threshold * 4 / 3;
        half = !half;
    }
    return bonus;
}

namespace {

constexpr int CANDIDATE_COUNT = CELL_COUNT * 9;
constexpr int NODE_COUNT = 2 * CANDIDATE_COUNT;
constexpr int NODE_WORDS = (NODE_COUNT + 63) / 64;
constexpr int CANDIDATE_WORDS = (CANDIDATE_COUNT + 63) / 64;
// The offs a basic step's pattern rests on: at most every candidate of its
// cells, a unit's nine or a proof's MAX_PROOF_CELLS.
constexpr int BASIC_PARENTS = MAX_PROOF_CELLS * 9;
constexpr int UNLIMITED = 10000;
constexpr int64_t BASIC_COST = 400; // the basic techniques' scan, counted in expansions
// A chain's length for its value leaves out its start and its conclusion: so
// counted, the public bank's ratings agree with ours on five times as many puzzles.
constexpr int UNCOUNTED = 2;

// Node (cell * 9 + digit - 1) * 2 + on: a candidate's two nodes are n and n ^ 1.
int node_of(int cell, int digit, bool on) {
    return (cell * 9 + digit - 1) * 2 + (on ? 1 : 0);
}
int cell_of(int node) {
    return node / 18;
}
int digit_of(int node) {
    return node / 2 % 9 + 1;
}
bool is_on(int node) {
    return (node & 1) != 0;
}
uint16_t digit_bit(int digit) {
    return static_cast<uint16_t>(1u << digit);
}

bool test_bit(const uint64_t *bits, int index) {
    return (bits[index >> 6] >> (index & 63) & 1) != 0;
}
void set_bit(uint64_t *bits, int index) {
    bits[index >> 6] |= uint64_t{1} << (index & 63);
}

// A set of cells: bit c of the 81, as the board's.
using Cells = CellSet;

Cells both(const Cells &a, const Cells &b) {
    return a & b;
}
// Without a popcount instruction in the build, std::popcount is a library
// call; these few tests are all the search needs, and are plain bit tricks.
bool one_bit(uint64_t bits) {
    return bits != 0 && (bits & (bits - 1)) == 0;
}
bool two_bits(uint64_t bits) {
    return bits != 0 && one_bit(bits & (bits - 1));
}
bool two_cells(const Cells &set) {
    return (set.word[0] == 0 && two_bits(set.word[1])) ||
           (set.word[1] == 0 && two_bits(set.word[0])) ||
           (one_bit(set.word[0]) && one_bit(set.word[1]));
}
int first_of(const Cells &set) {
    return set.word[0] != 0 ? std::countr_zero(set.word[0]) : 64 + std::countr_zero(set.word[1]);
}
void add_cell(Cells &set, int cell) {
    set.word[cell >> 6] |= uint64_t{1} << (cell & 63);
}
Cells without(const Cells &set, const Cells &gone) {
    return Cells{{set.word[0] & ~gone.word[0], set.word[1] & ~gone.word[1]}};
}
void remove_cell(Cells &set, int cell) {
    set.word[cell >> 6] &= ~(uint64_t{1} << (cell & 63));
}

struct UnitSets {
    Cells unit[UNIT_COUNT];
};

constexpr UnitSets make_unit_sets() {
    UnitSets sets{};
    for (int i = 0; i < 9; ++i) {
        for (int j = 0; j < 9; ++j) {
            const int cells[3] = {i * 9 + j, j * 9 + i,
                                  (i / 3 * 3 + j / 3) * 9 + i % 3 * 3 + j % 3};
            for (int kind = 0; kind < 3; ++kind)
                sets.unit[kind * 9 + i].word[cells[kind] >> 6] |= uint64_t{1} << (cells[kind] & 63);
        }
    }
    return sets;
}

constexpr UnitSets UNIT_SETS = make_unit_sets();

// Whether no unit holds both cell c and cell c + 64: then the union of a
// unit's two words has as many bits as the unit's cells.
constexpr bool units_fold() {
    for (const Cells &unit : UNIT_SETS.unit)
        if ((unit.word[0] & unit.word[1]) != 0)
            return false;
    return true;
}
static_assert(units_fold());

// Whether an on node of the rule's searches turns its digit off in its box
// first, then in the rest of its row, then of its column, not in reading
// order. A Nishio chain's order decides which of two ways it reaches a single
// first, and so its length: so ordered, four Nishio chains of serate-dev.txt
// count as the reference counts them, and one does not that did. A Y-cycle's
// decides which of two equally long loops it closes first, and so what the
// loop removes: so ordered, two lines of serate-dev.txt agree that did not,
// and none stops agreeing. For the other dynamic searches no rating of
// serate-dev.txt tells the two apart, and box first would make AI Escargot's
// fifth step 10.0; nor does any for the other static ones, which so share
// their graphs.
bool box_first(const ChainRule &rule) {
    return rule.dynamic ? !rule.links.cell : rule.method == ChainMethod::CYCLE && !rule.links.unit;
}

// For the chains nested in an outer chain: how deep in the outer chain lies
// the deepest off that a strong link inside could rest on, -1 for none.
struct Rests {
    int16_t cell[CELL_COUNT];     // a link inside the cell: any of its digits the outer turned off
    int16_t unit[UNIT_COUNT][10]; // a link inside the unit: the digit's places the outer turned off
};

// The links of one state and rule, node by node in the order a search takes
// them: an on node's weak links, and on static links an off node's strong ones.
constexpr int MAX_LINKS = CANDIDATE_COUNT * (8 + PEER_COUNT + 1 + 3);
struct Graph {
    int32_t first[NODE_COUNT + 1]; // node n's links are next[first[n]] up to next[first[n + 1]]
    int16_t next[MAX_LINKS];
};

// What a search needs of the closure: the components alone (a loop back to
// the start), or what each reaches too (a goal); NONE before either is made.
enum class ClosureNeed : int8_t { NONE, COMPONENTS, REACH };

// What each node of a graph of static links reaches, by strongly connected
// component: a search whose goal cannot be reached at all need not be made.
struct Closure {
    ClosureNeed made;              // what of the rest holds for the graph
    int components;                // their count
    int16_t compact[NODE_COUNT];   // a node's index among the nodes of the state's candidates
    int16_t node_at[NODE_COUNT];   // by compact index: its node
    int16_t component[NODE_COUNT]; // a node's component, those it leads to numbered first
    int16_t size[NODE_COUNT];      // by component: its nodes
    int words;                     // of a set of compact indices
    std::vector<uint64_t> reach;   // by component: the nodes it reaches, by compact index
    // The workspaces of the components' search.
    int16_t order[NODE_COUNT], low[NODE_COUNT], path[NODE_COUNT], stack[NODE_COUNT];
    int16_t members[NODE_COUNT]; // by component, in turn
    int16_t member_first[NODE_COUNT + 1];
    int32_t edge[NODE_COUNT];
    bool stacked[NODE_COUNT];
    int16_t taken_by[NODE_COUNT]; // by component: the last whose reach took its reach in
};

// A state's digits by place: for each unit and digit, the positions 0..8 in
// the unit (in unit_cells order) that may hold it.
struct UnitPlaces {
    uint16_t at[UNIT_COUNT][10];
};

// A set of units, bit u for unit u.
using UnitSet = uint32_t;

struct UnitMemo;

// A cell's position in its row, column and box.
struct Positions {
    int8_t of[CELL_COUNT][3];
};
constexpr Positions make_positions() {
    Positions positions{};
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        positions.of[cell][0] = static_cast<int8_t>(cell % 9);
        positions.of[cell][1] = static_cast<int8_t>(cell / 9);
        positions.of[cell][2] = static_cast<int8_t>(cell / 9 % 3 * 3 + cell % 3);
    }
    return positions;
}
constexpr Positions POSITIONS = make_positions();

// The units whose steps of each basic technique a change in the cell can
// make or unmake: for a pointing, the boxes whose lines run through the
// cell; for a claiming, the lines through its box; for a subset, its units.
struct Touches {
    UnitSet pointing[CELL_COUNT], claiming[CELL_COUNT], subsets[CELL_COUNT];
};
constexpr Touches make_touches() {
    Touches touches{};
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        const int row = cell / 9, column = cell % 9, box = row / 3 * 3 + column / 3;
        for (int other = 0; other < 9; ++other) {
            if (other / 3 == box / 3 || other % 3 == box % 3)
                touches.pointing[cell] |= UnitSet{1} << (18 + other);
            touches.claiming[cell] |= UnitSet{1} << (box / 3 * 3 + other % 3) |
                                      UnitSet{1} << (9 + box % 3 * 3 + other % 3);
        }
        touches.subsets[cell] =
            UnitSet{1} << row | UnitSet{1} << (9 + column) | UnitSet{1} << (18 + box);
    }
    return touches;
}
constexpr Touches TOUCHES = make_touches();

// What is known to hold no step of each basic technique: for pointing (in
// boxes) and claiming (on lines), which read one digit's places, the digits
// of each unit; for the subsets, the units.
struct Clean {
    uint16_t digits[UNIT_COUNT];
    UnitSet subsets[BASIC_TECHNIQUES]; // from index 2 on
};

// What the offs since a search last applied the basic techniques have made
// unknown: by digit, the units of pointing and claiming; the units of subsets.
struct Touched {
    UnitSet by_digit[10];
    UnitSet subsets;
};

// What dynamic+ searches from one state start with: its places by unit, and
// what it makes clean.
struct BasicStart {
    UnitPlaces places;
    Clean clean;
};

// One breadth-first search and what it has reached. Reset before each start;
// the parent arrays are only read for nodes the search has reached.
struct Search {
    const Candidates *origin;  // the state the chains start from
    const ChainRule *rule;     // the links it follows and what it does when it stalls
    const Graph *graph;        // those links on origin
    uint16_t mask[CELL_COUNT]; // dynamic: origin less the candidates the chain turned off
    Cells places[10];          // dynamic: mask, by digit
    // Dynamic: origin by digit; the caller's, alive while the search runs.
    const Cells *origin_places;
    uint64_t seen[NODE_WORDS]; // the nodes reached
    int16_t queue[NODE_COUNT]; // the nodes reached, in order; the ones from head on wait
    int head, tail;
    int16_t depth[NODE_COUNT]; // the longest parent path to the node, the start at 0
    int32_t extra[NODE_COUNT]; // the length of the nested chain behind a node, else 0
    int8_t cause[NODE_COUNT];  // a basic technique that implied the node (BASIC_NAME), else -1
    // A node's parents, the nodes that imply it: the first, which it was
    // reached from, then those of a node of several, from parent_first on.
    int16_t parent[NODE_COUNT];
    int16_t parent_count[NODE_COUNT];
    int32_t parent_first[NODE_COUNT];
    std::vector<int16_t> parents; // the parents after the first, of the nodes that have them
    int depth_limit;              // nodes deeper than this are not followed
    int start;                    // the start node
    int conflict;                 // dynamic: a candidate reached both on and off, or -1
    int goal;                     // a node whose reaching ends the search, or -1
    bool done;                    // goal reached
    bool watch_cycles;            // record the nodes that lead back to the start
    // Static: only the nodes that can still reach the goal (or, watching
    // cycles, the start) are followed, by closure; the others are marked
    // reached and left. A node on a path to the goal reaches it too, so the
    // nodes followed get the depths and first parents a whole search gives them.
    const Closure *bound;
    int16_t closures[NODE_COUNT]; // those nodes, in the order found: shortest cycle first
    int closure_count;
    uint32_t mark[NODE_COUNT] = {}; // chain_length's visits, by epoch
    uint32_t epoch = 0;
    int16_t stack[NODE_COUNT];
    int64_t *budget;               // the expansions left to the whole search, its engine's
    const BasicStart *basic_start; // dynamic+: what origin gives the basic techniques
    UnitMemo *memo;                // dynamic+: what the row has found in units
    UnitPlaces unit_places;        // dynamic+: mask, by unit and digit
    Clean clean;                   // dynamic+: units known to hold no step of each technique,
    Touched touched;               // and those the offs since have made unknown

    const Rests *rests;       // nested in an outer chain: what its offs are, else null
    int16_t rest[NODE_COUNT]; // nested: the deepest outer off the chain to the node rests on, or -1
};

// A conclusion collected for the chain that nests the technique.
struct Conclusion {
    int16_t target;                   // the node to add,
    int32_t length;                   // the length of the chains that prove it, less start and end,
    uint64_t relied[CANDIDATE_WORDS]; // and the outer chain's offs they rest on
};

// Where a technique puts its conclusions: the cheapest into the step, or all
// of them, for a chain that nests this technique.
struct Sink {
    int base, limit;
    bool collect;
    bool found;
    int value;
    Step *step;
    const Candidates *outer;    // collecting: the state the outer chain started from
    const Search *into;         // collecting: the outer chain, stalled, that takes the conclusions
    const uint64_t *held;       // collecting: the nodes it would turn down, as it has them
    uint64_t taken[NODE_WORDS]; // collecting: the targets of the conclusions kept
    std::vector<Conclusion> collected;
};

// Nested: the conclusions of stalls already computed, by what the techniques
// inside read of a stall where no depth limit can refuse a conclusion: the
// rules and the chain's state. Each is kept as if the outer chain had no
// node and had started from every candidate, so that outer chains of other
// nodes and origins take it too. Linear probing; when full, all is
// forgotten, which changes no conclusion.
constexpr int STALL_SLOTS = 16384;              // a power of two; about 5 MB
constexpr int STALL_FILL = STALL_SLOTS / 4 * 3; // the entries held at most
constexpr size_t STALL_CONCLUSIONS = 131072;    // about 14 MB
struct StallEntry {
    uint64_t hash;
    bool used;
    const ChainRule *rules;
    Candidates state;
    int64_t spent;         // the budget its computation took
    uint32_t first, count; // its conclusions in the memo's pool
};
struct StallMemo {
    std::vector<StallEntry> slots; // STALL_SLOTS
    std::vector<Conclusion> pool;
    int used = 0;
};

// The workspaces of a technique, made on first use and kept for the next start.
struct Engine {
    std::unique_ptr<Search> main, other;
    std::unique_ptr<Search> branch[9];
    // Nested rows: each candidate's on search, kept for the cell and region
    // branches, which need not search again at the same depth limit (-1: none kept).
    std::vector<std::unique_ptr<Search>> kept;
    int kept_limit[CANDIDATE_COUNT];
    bool keep = false;           // the row being searched keeps them
    std::vector<uint64_t> reach; // per candidate, the nodes its on start reaches
    std::vector<int16_t>
        rested; // nested: per candidate, the rest of each node its on start reaches
    // Reach by closure: the row's epoch in which each candidate's rested was recorded.
    uint32_t rested_at[CANDIDATE_COUNT] = {};
    uint32_t rested_epoch = 0;
    bool reach_closure = false; // the row being searched takes its reach from closure
    std::unique_ptr<Engine> inner;
    const Graph *graph = nullptr;            // the links of the state and rule being searched
    const Closure *closure = nullptr;        // static links: what graph's nodes reach
    const BasicStart *basic_start = nullptr; // dynamic+: what the state gives the basic techniques
    // Where those three are made without a memo.
    std::unique_ptr<Graph> own_graph;
    std::unique_ptr<Closure> own_closure;
    std::unique_ptr<BasicStart> own_start;
    std::unique_ptr<UnitMemo> memo; // dynamic+: what the row has found in units
    ChainMemo *chains = nullptr;    // the solve's, for the state of find_chain, or none
    // Nested: the memo of the rules inside, which share the chain's state.
    std::shared_ptr<ChainMemo> own_chains;
    // Nested: apply_nested's workspaces, made on first use; rests points to the first.
    std::unique_ptr<Rests> own_rests;
    std::unique_ptr<Sink> sink;
    std::unique_ptr<StallMemo> stalls;
    int64_t *budget;              // shared by the engines nested in one another
    const Rests *rests = nullptr; // nested: the outer chain's offs, for its searches
    // Nested, when the outer chain has offs too deep for a conclusion to rest
    // on: the static links of the outer origin less only its shallow offs, and
    // what each node reaches there (loose_kind: of which rules' links), or null.
    const Closure *loose_built = nullptr;
    int loose_kind = -1;
    const Closure *loose = nullptr; // loose_built while a rule on its links is searched, else null
    std::unique_ptr<Graph> loose_graph;
    std::unique_ptr<Closure> loose_closure;
    // Static cell and region forcing with loose: the bases that may still conclude.
    bool cell_alive[CELL_COUNT];
    uint16_t unit_alive[UNIT_COUNT]; // by digit
};

Search &workspace(Engine &engine, std::unique_ptr<Search> &search) {
    if (!search)
        // Every other table is written before it is read.
        search = std::make_unique_for_overwrite<Search>();
    search->budget = engine.budget;
    search->rests = engine.rests;
    search->graph = engine.graph;
    search->basic_start = engine.basic_start;
    search->memo = engine.memo.get();
    return *search;
}

bool spent(const Engine &engine) {
    return *engine.budget < 0;
}

// nodes counts a conclusion's chains, start and conclusion included.
int value_of(const Sink &sink, int nodes) {
    return sink.base + chain_length_bonus(nodes - UNCOUNTED);
}

// By the bonuses a chain may add to its base: the most nodes it may have, as
// chain_length_bonus's thresholds grow, UNLIMITED once past every node.
constexpr int CAP_BONUSES = 64;
struct LengthCaps {
    int of[CAP_BONUSES];
};
constexpr LengthCaps make_length_caps() {
    LengthCaps caps{};
    int length = 4;
    bool half = true;
    bool past = false;
    for (int bonuses = 0; bonuses < CAP_BONUSES; ++bonuses) {
        caps.of[bonuses] = past ? UNLIMITED : length + UNCOUNTED;
        if (past)
            continue;
        length = half ? length * 3 / 2 : length * 4 / 3;
        half = !half;
        past = length > NODE_COUNT;
    }
    return caps;
}
constexpr LengthCaps LENGTH_CAPS = make_length_caps();

// The most nodes a conclusion's chains may have for the sink to take it:
// cheaper than its limit and its best.
int length_cap(const Sink &sink) {
    if (sink.collect)
        return UNLIMITED;
    const int cap = sink.found ? std::min(sink.limit, sink.value) : sink.limit;
    if (sink.base >= cap)
        return 0;
    const int bonuses = cap - sink.base - 1;
    return bonuses < CAP_BONUSES ? LENGTH_CAPS.of[bonuses] : UNLIMITED;
}

bool wanted(const Sink &sink, int length) {
    return sink.collect || length <= length_cap(sink);
}

void reset(Search &search, const Candidates &origin, const Cells *places, const ChainRule &rule,
           int depth_limit) {
    search.origin = &origin;
    search.rule = &rule;
    if (rule.dynamic) {
        std::memcpy(search.mask, origin.mask, sizeof search.mask);
        std::memcpy(search.places, places, sizeof search.places);
        search.origin_places = places;
    }
    std::memset(search.seen, 0, sizeof search.seen);
    search.head = search.tail = 0;
    search.parents.clear();
    search.depth_limit = depth_limit;
    search.start = -1;
    search.conflict = -1;
    search.goal = -1;
    search.done = false;
    search.watch_cycles = false;
    search.bound = nullptr;
    search.closure_count = 0;
    if (rule.basic) {
        std::memcpy(&search.unit_places, &search.basic_start->places, sizeof search.unit_places);
        search.clean = search.basic_start->clean;
        std::memset(&search.touched, 0, sizeof search.touched);
    }
}

// As add_relied gathers them: a strong link inside a cell rests on the
// cell's digits the outer chain turned off, one inside a unit on the digit's
// places there; and a node rests on all its parents rest on. The link from
// from to the on node node:
int16_t link_rest(const Rests &rests, int node, int from) {
    const int cell = cell_of(node), first = cell_of(from);
    if (first == cell)
        return rests.cell[cell];
    const int digit = digit_of(node);
    const int8_t *units = cell_units[cell], *first_units = cell_units[first];
    int16_t deepest = -1;
    // Each unit's rest read, and taken where the cells share the unit:
    // which they share is no pattern a branch could learn.
    for (int kind = 0; kind < 3; ++kind) {
        const int unit = units[kind];
        const int16_t here = rests.unit[unit][digit];
        deepest = first_units[kind] == unit ? std::max(deepest, here) : deepest;
    }
    return deepest;
}

int16_t rest_of(const Search &search, int node, const int16_t *from, int from_count) {
    int16_t deepest = -1;
    for (int i = 0; i < from_count; ++i)
        deepest = std::max(deepest, search.rest[from[i]]);
    if (!is_on(node) || from_count == 0)
        return deepest;
    return std::max(deepest, link_rest(*search.rests, node, from[0]));
}

// Reaches node from the given parents (none for the start); false when it
// was reached already or lies too deep.
bool add(Search &search, int node, const int16_t *from, int from_count, int extra, int cause = -1) {
    if (test_bit(search.seen, node)) {
        if (search.watch_cycles && node == search.start && from_count == 1)
            search.closures[search.closure_count++] = from[0];
        return false;
    }
    int depth = from_count > 0 ? 1 : 0;
    for (int i = 0; i < from_count; ++i)
        depth = std::max(depth, search.depth[from[i]] + 1);
    if (depth > search.depth_limit)
        return false;
    set_bit(search.seen, node);
    if (search.rests != nullptr)
        search.rest[node] = rest_of(search, node, from, from_count);
    search.depth[node] = static_cast<int16_t>(depth);
    search.extra[node] = extra;
    search.cause[node] = static_cast<int8_t>(cause);
    search.parent_count[node] = static_cast<int16_t>(from_count);
    if (from_count > 0)
        search.parent[node] = from[0];
    if (from_count > 1) {
        search.parent_first[node] = static_cast<int32_t>(search.parents.size());
        // One by one: a range insert is a library call, costlier for so few.
        for (int i = 1; i < from_count; ++i)
            search.parents.push_back(from[i]);
    }
    search.queue[search.tail++] = static_cast<int16_t>(node);
    if (test_bit(search.seen, node ^ 1) && search.conflict < 0)
        search.conflict = node >> 1;
    return true;
}

// The node's i-th parent, its first the one it was reached from.
int parent_of(const Search &search, int node, int i) {
    if (i == 0)
        return search.parent[node];
    return search.parents[static_cast<size_t>(search.parent_first[node] + i - 1)];
}

void start_at(Search &search, int node) {
    search.start = node;
    add(search, node, nullptr, 0, 0);
}

// Numbers the nodes of the state's candidates in turn (the others -1), none
// of them visited yet.
void number_present(Closure &closure, const Candidates &state) {
    std::fill(std::begin(closure.order), std::end(closure.order), int16_t{-1});
    int count = 0;
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        const unsigned mask = state.mask[cell];
        for (int digit = 1; digit <= 9; ++digit) {
            const int off = node_of(cell, digit, false);
            const bool present = (mask >> digit & 1) != 0;
            closure.compact[off] = static_cast<int16_t>(present ? count : -1);
            closure.compact[off + 1] = static_cast<int16_t>(present ? count + 1 : -1);
            if (present) {
                closure.node_at[count] = static_cast<int16_t>(off);
                closure.node_at[count + 1] = static_cast<int16_t>(off + 1);
            }
            count += present ? 2 : 0;
        }
    }
    closure.words = (count + 63) / 64;
}

// Where the components' search stands.
struct Tarjan {
    int visited, top, components, members;
};

void visit(Closure &closure, const Graph &graph, Tarjan &tarjan, int node) {
    closure.order[node] = closure.low[node] = static_cast<int16_t>(tarjan.visited++);
    closure.edge[node] = graph.first[node];
    closure.stack[tarjan.top++] = static_cast<int16_t>(node);
    closure.stacked[node] = true;
}

// node is the root of a component: its members are those stacked from it on.
void pop_component(Closure &closure, Tarjan &tarjan, int node) {
    int member;
    do {
        member = closure.stack[--tarjan.top];
        closure.stacked[member] = false;
        closure.component[member] = static_cast<int16_t>(tarjan.components);
        closure.members[tarjan.members++] = static_cast<int16_t>(member);
    } while (member != node);
    closure.size[tarjan.components] =
        static_cast<int16_t>(tarjan.members - closure.member_first[tarjan.components]);
    closure.member_first[++tarjan.components] = static_cast<int16_t>(tarjan.members);
}

// The components of the graph (Tarjan's search, on an explicit stack, as a
// recursion could run as deep as the nodes); their count.
int components_of(Closure &closure, const Graph &graph) {
    Tarjan tarjan = {.visited = 0, .top = 0, .components = 0, .members = 0};
    closure.member_first[0] = 0;
    for (int root = 0; root < NODE_COUNT; ++root) {
        if (closure.compact[root] < 0 || closure.order[root] >= 0)
            continue;
        int depth = 0;
        closure.path[0] = static_cast<int16_t>(root);
        visit(closure, graph, tarjan, root);
        while (depth >= 0) {
            const int node = closure.path[depth];
            if (closure.edge[node] < graph.first[node + 1]) {
                const int next = graph.next[closure.edge[node]++];
                if (closure.order[next] < 0 && graph.first[next] == graph.first[next + 1]) {
                    // A node without links is a component alone, taken as the
                    // search would take it: stacked and at once its own root.
                    visit(closure, graph, tarjan, next);
                    pop_component(closure, tarjan, next);
                } else if (closure.order[next] < 0) {
                    visit(closure, graph, tarjan, next);
                    closure.path[++depth] = static_cast<int16_t>(next);
                } else if (closure.stacked[next]) {
                    closure.low[node] = std::min(closure.low[node], closure.order[next]);
                }
                continue;
            }
            if (closure.low[node] == closure.order[node])
                pop_component(closure, tarjan, node);
            if (--depth >= 0) {
                const int parent = closure.path[depth];
                closure.low[parent] = std::min(closure.low[parent], closure.low[node]);
            }
        }
    }
    return tarjan.components;
}

// What each component reaches: its own nodes and all that the components it
// links to reach, which the search numbered before it, each taken in once;
// a node without links reaches itself alone, a bit to set.
void reach_of_components(Closure &closure, const Graph &graph, int components) {
    const auto words = static_cast<size_t>(closure.words);
    closure.reach.assign(static_cast<size_t>(components) * words, 0);
    std::fill(closure.taken_by, closure.taken_by + components, int16_t{-1});
    for (int component = 0; component < components; ++component) {
        uint64_t *reach = &closure.reach[static_cast<size_t>(component) * words];
        for (int i = closure.member_first[component]; i < closure.member_first[component + 1];
             ++i) {
            const int node = closure.members[i];
            set_bit(reach, closure.compact[node]);
            for (int32_t link = graph.first[node]; link < graph.first[node + 1]; ++link) {
                const int next = graph.next[link];
                if (graph.first[next] == graph.first[next + 1]) {
                    set_bit(reach, closure.compact[next]);
                    continue;
                }
                const int other = closure.component[next];
                if (other == component || closure.taken_by[other] == component)
                    continue;
                closure.taken_by[other] = static_cast<int16_t>(component);
                const uint64_t *further = &closure.reach[static_cast<size_t>(other) * words];
                for (size_t word = 0; word < words; ++word)
                    reach[word] |= further[word];
            }
        }
    }
}

// The components of the graph on the state's candidates, and what each
// reaches when need asks it, unless closure has them already.
void close(Closure &closure, const Graph &graph, const Candidates &state, ClosureNeed need) {
    if (closure.made == ClosureNeed::NONE) {
        number_present(closure, state);
        closure.components = components_of(closure, graph);
        closure.made = ClosureNeed::COMPONENTS;
    }
    if (need == ClosureNeed::REACH && closure.made != ClosureNeed::REACH) {
        reach_of_components(closure, graph, closure.components);
        closure.made = ClosureNeed::REACH;
    }
}

// Whether a search from node could reach goal at all.
bool reaches(const Closure &closure, int node, int goal) {
    const auto words = static_cast<size_t>(closure.words);
    return test_bit(&closure.reach[static_cast<size_t>(closure.component[node]) * words],
                    closure.compact[goal]);
}

// What a search from node reaches, by compact index.
const uint64_t *reach_row(const Closure &closure, int node) {
    return &closure.reach[static_cast<size_t>(closure.component[node] * closure.words)];
}

// The nodes of a set by compact index, as a set of nodes.
void nodes_of(const Closure &closure, const uint64_t *compact, uint64_t *nodes) {
    std::memset(nodes, 0, sizeof(uint64_t) * NODE_WORDS);
    for (int word = 0; word < closure.words; ++word)
        for (uint64_t bits = compact[word]; bits != 0; bits &= bits - 1)
            set_bit(nodes, closure.node_at[word * 64 + std::countr_zero(bits)]);
}

// Whether a search from node could come back to it.
bool on_a_loop(const Closure &closure, int node) {
    return closure.size[closure.component[node]] > 1;
}

// Whether node, reached from the start, can lead to the goal, or back to the
// start when the search watches cycles: then node lies in the start's component.
bool leads_back(const Search &search, int node) {
    const Closure &closure = *search.bound;
    if (search.watch_cycles)
        return closure.component[node] == closure.component[search.start];
    return reaches(closure, node, search.goal);
}

// What follow_from records of a node it reaches from parent alone, as add would;
// nested, the search's rests, and parent_rest the parent's rest.
inline void reach_from(Search &search, int next, int16_t parent, const Rests *rests,
                       int16_t parent_rest, int depth) {
    if (rests != nullptr)
        search.rest[next] =
            is_on(next) ? std::max(parent_rest, link_rest(*rests, next, parent)) : parent_rest;
    search.depth[next] = static_cast<int16_t>(depth);
    search.extra[next] = 0;
    search.cause[next] = -1;
    search.parent[next] = parent;
    search.parent_count[next] = 1;
}

// The queue's end and the search's flags, held in locals while a drain runs.
struct Front {
    int tail;
    int conflict;
    bool done;
};

Front front_of(const Search &search) {
    return Front{.tail = search.tail, .conflict = search.conflict, .done = search.done};
}

void store_front(Search &search, const Front &front) {
    search.tail = front.tail;
    search.conflict = front.conflict;
    search.done = front.done;
}

// The links of the graph from node: all of an on node's, an off node's on
// static links. Each reaches its node as add would from node alone; the
// parent's depth and the search's fields are read once, as no link changes
// them. DYNAMIC: the search's links are dynamic, and it records a
// contradiction. BOUNDED: it may be bounded by a closure, watch cycles or
// have a goal, so it asks. Inline in drain's loop, where front stays in registers.
template <bool DYNAMIC, bool BOUNDED>
inline void follow_from(Search &search, int node, Front &front) {
    const Graph &graph = *search.graph;
    int32_t i = graph.first[node];
    const int32_t end = graph.first[node + 1];
    if (i == end) // most nodes of a static graph: nothing else to read
        return;
    const int depth = search.depth[node] + 1;
    const bool deep = depth > search.depth_limit;
    const int start = BOUNDED && search.watch_cycles ? search.start : -1;
    const int goal = search.goal;
    const auto parent = static_cast<int16_t>(node);
    const Rests *const rests = search.rests;
    const int16_t parent_rest = rests != nullptr ? search.rest[node] : -1;
    for (; i < end; ++i) {
        const int next = graph.next[i];
        if (test_bit(search.seen, next)) {
            if (BOUNDED && next == start)
                search.closures[search.closure_count++] = parent;
            continue;
        }
        if (BOUNDED && deep) // drain follows no deep node of an unbounded search
            continue;
        set_bit(search.seen, next);
        if (BOUNDED && search.bound != nullptr && !leads_back(search, next))
            continue;
        reach_from(search, next, parent, rests, parent_rest, depth);
        search.queue[front.tail++] = static_cast<int16_t>(next);
        if (DYNAMIC && front.conflict < 0 && test_bit(search.seen, next ^ 1))
            front.conflict = next >> 1;
        if (BOUNDED)
            front.done = front.done || next == goal;
    }
}

// follow_from for a static search that watches cycles.
void follow(Search &search, int node) {
    Front front = front_of(search);
    follow_from<false, true>(search, node, front);
    store_front(search, front);
}

// Dynamic: the cell's last digit, implied by the offs of all its others.
void cell_single(Search &search, int cell) {
    if (!one_bit(search.mask[cell]))
        return;
    const int last = std::countr_zero(search.mask[cell]);
    // As add would find: a single reached already adds nothing.
    if (test_bit(search.seen, node_of(cell, last, true)))
        return;
    int16_t from[9];
    int count = 0;
    for (unsigned digits = search.origin->mask[cell] & ~digit_bit(last); digits != 0;
         digits &= digits - 1)
        from[count++] = static_cast<int16_t>(node_of(cell, std::countr_zero(digits), false));
    add(search, node_of(cell, last, true), from, count, 0);
}

// Dynamic: the digit's last place in the unit, implied by the offs of all its others.
void unit_single(Search &search, int unit, int digit) {
    const Cells left = both(search.places[digit], UNIT_SETS.unit[unit]);
    // As units_fold holds, one bit of the two words' union is one cell.
    if (!one_bit(left.word[0] | left.word[1]))
        return;
    const int last = first_of(left);
    if (test_bit(search.seen, node_of(last, digit, true)))
        return;
    // A unit's cells in reading order, as the bits of a set of cells run.
    Cells others = both(search.origin_places[digit], UNIT_SETS.unit[unit]);
    remove_cell(others, last);
    int16_t from[9];
    int count = 0;
    for (int word = 0; word < 2; ++word)
        for (uint64_t bits = others.word[word]; bits != 0; bits &= bits - 1)
            from[count++] =
                static_cast<int16_t>(node_of(word * 64 + std::countr_zero(bits), digit, false));
    add(search, node_of(last, digit, true), from, count, 0);
}

// Dynamic: an off's strong links, read from the state the chain has built.
inline void expand_off(Search &search, int node) {
    const int cell = cell_of(node), digit = digit_of(node);
    search.mask[cell] = static_cast<uint16_t>(search.mask[cell] & ~digit_bit(digit));
    remove_cell(search.places[digit], cell);
    if (search.rule->basic) {
        for (int kind = 0; kind < 3; ++kind)
            search.unit_places.at[cell_units[cell][kind]][digit] &=
                static_cast<uint16_t>(~(1u << POSITIONS.of[cell][kind]));
        search.touched.by_digit[digit] |= TOUCHES.pointing[cell] | TOUCHES.claiming[cell];
        search.touched.subsets |= TOUCHES.subsets[cell];
    }
    if (search.rule->links.cell)
        cell_single(search, cell);
    if (search.rule->links.unit)
        for (int8_t unit : cell_units[cell])
            unit_single(search, unit, digit);
}

// The graph of the rule's links on state, candidate by candidate: its off
// node's links, then its on node's, as a search takes them.
void link(Graph &graph, const Candidates &state, const Cells *places, const ChainRule &rule) {
    const bool box = box_first(rule);
    int count = 0;
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        const uint16_t mask = state.mask[cell];
        for (int digit = 1; digit <= 9; ++digit) {
            const int off = node_of(cell, digit, false);
            graph.first[off] = count;
            if ((mask & digit_bit(digit)) == 0) {
                // The candidate is absent: neither of its nodes has links.
                graph.first[off + 1] = count;
                continue;
            }
            if (!rule.dynamic) {
                if (rule.links.cell && two_bits(mask))
                    graph.next[count++] = static_cast<int16_t>(node_of(
                        cell, std::countr_zero(static_cast<uint16_t>(mask & ~digit_bit(digit))),
                        true));
                if (rule.links.unit) {
                    for (int8_t unit : cell_units[cell]) {
                        Cells pair = both(places[digit], UNIT_SETS.unit[unit]);
                        if (!two_cells(pair))
                            continue;
                        remove_cell(pair, cell);
                        graph.next[count++] =
                            static_cast<int16_t>(node_of(first_of(pair), digit, true));
                    }
                }
            }
            graph.first[off + 1] = count;
            if (rule.links.cell)
                for (unsigned others = mask & ~digit_bit(digit); others != 0; others &= others - 1)
                    graph.next[count++] =
                        static_cast<int16_t>(node_of(cell, std::countr_zero(others), false));
            // A set's bits run in reading order: all the peers so, or the box's,
            // then the row's and the column's others.
            const auto turn_off = [&](const Cells &set) {
                for (int word = 0; word < 2; ++word)
                    for (uint64_t bits = set.word[word]; bits != 0; bits &= bits - 1)
                        graph.next[count++] = static_cast<int16_t>(
                            node_of(word * 64 + std::countr_zero(bits), digit, false));
            };
            const Cells peers = both(CELL_PEER_SETS.of[cell], places[digit]);
            if (!box) {
                turn_off(peers);
                continue;
            }
            const Cells in_box = both(peers, UNIT_SETS.unit[cell_units[cell][2]]);
            turn_off(in_box);
            turn_off(without(both(peers, UNIT_SETS.unit[cell_units[cell][0]]), in_box));
            turn_off(without(both(peers, UNIT_SETS.unit[cell_units[cell][1]]), in_box));
        }
    }
    graph.first[NODE_COUNT] = count;
}

// The chain's state as a candidate state, for the techniques applied inside it.
Candidates chain_state(const Search &search) {
    Candidates state;
    std::memcpy(state.value, search.origin->value, sizeof state.value);
    std::memcpy(state.mask, search.mask, sizeof state.mask);
    return state;
}

// The basic techniques a dynamic+ chain applies, in the order it tries them.
const char *const BASIC_NAME[BASIC_TECHNIQUES] = {"pointing",    "claiming",     "naked pair",
                                                  "hidden pair", "naked triple", "hidden triple",
                                                  "naked quad",  "hidden quad"};

// Bits set in a mask of ten bits: a cell's digits, or a digit's places in a unit.
constexpr std::array<uint8_t, 1024> make_bit_counts() {
    std::array<uint8_t, 1024> counts{};
    for (size_t mask = 1; mask < counts.size(); ++mask)
        counts[mask] = static_cast<uint8_t>(counts[mask >> 1] + (mask & 1));
    return counts;
}
constexpr std::array<uint8_t, 1024> BIT_COUNTS = make_bit_counts();
int bits_in(unsigned mask) {
    return BIT_COUNTS[mask & 1023];
}

void unit_places_of(const uint16_t *mask, UnitPlaces &places) {
    std::memset(&places, 0, sizeof places);
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        for (unsigned digits = mask[cell]; digits != 0; digits &= digits - 1) {
            const int digit = std::countr_zero(digits);
            for (int kind = 0; kind < 3; ++kind)
                places.at[cell_units[cell][kind]][digit] |=
                    static_cast<uint16_t>(1u << POSITIONS.of[cell][kind]);
        }
    }
}

// A basic step as a chain takes it: its technique (BASIC_NAME), the unit
// whose cells its offs rest on, its digits and, for a subset, its cells.
struct Basic {
    int technique;
    int unit;       // pointing: the box; claiming: the line; a subset's unit
    int other_unit; // pointing: the line; claiming: the box
    uint16_t digits;
    uint16_t cells; // a subset's positions in unit
};

// The positions on a line of a box it runs through, and in a box of a line through it.
uint16_t box_on_line(int box, int line) {
    const int index = box - 18;
    return static_cast<uint16_t>(line < 9 ? 0x7u << (index % 3 * 3) : 0x7u << (index / 3 * 3));
}
uint16_t line_in_box(int line) {
    return static_cast<uint16_t>(line < 9 ? 0x7u << (line % 3 * 3) : 0x49u << (line % 3));
}

// Two or more places of a digit (bits 0..8 of a unit) that lie together: in
// a box, on its row k (k) or its column k (3 + k); on a line, in its k-th
// box. -1 for fewer places or places apart.
struct Alignment {
    int8_t in_box[512], on_line[512];
};
constexpr Alignment make_alignment() {
    Alignment alignment{};
    for (unsigned here = 0; here < 512; ++here) {
        alignment.in_box[here] = alignment.on_line[here] = -1;
        if (here == 0 || (here & (here - 1)) == 0)
            continue;
        for (int k = 0; k < 3; ++k) {
            if ((here & ~(0x7u << (k * 3))) == 0)
                alignment.in_box[here] = alignment.on_line[here] = static_cast<int8_t>(k);
            if ((here & ~(0x49u << k)) == 0)
                alignment.in_box[here] = static_cast<int8_t>(3 + k);
        }
    }
    return alignment;
}
constexpr Alignment ALIGNMENT = make_alignment();

// As pointing_at: whether the digit's places in the box lie on one line
// that holds the digit outside the box.
bool pointing_in(const UnitPlaces &places, int box, int digit, Basic &basic) {
    const int k = ALIGNMENT.in_box[places.at[box][digit]];
    if (k < 0)
        return false;
    const int index = box - 18;
    const int line = k < 3 ? index / 3 * 3 + k : 9 + index % 3 * 3 + k - 3;
    if ((places.at[line][digit] & ~box_on_line(box, line)) == 0)
        return false;
    basic = {
        .technique = 0, .unit = box, .other_unit = line, .digits = digit_bit(digit), .cells = 0};
    return true;
}

// As claiming_at: whether the digit's places on the line lie in one box
// that holds the digit off the line.
bool claiming_in(const UnitPlaces &places, int line, int digit, Basic &basic) {
    const int k = ALIGNMENT.on_line[places.at[line][digit]];
    if (k < 0)
        return false;
    const int box = 18 + (line < 9 ? line / 3 * 3 + k : k * 3 + (line - 9) / 3);
    if ((places.at[box][digit] & ~line_in_box(line)) == 0)
        return false;
    basic = {
        .technique = 1, .unit = line, .other_unit = box, .digits = digit_bit(digit), .cells = 0};
    return true;
}

// Walks the size-combinations of the n sets in the order next_combination
// gives them, passing over every one that extends a prefix whose union has
// more than size bits: none of those counts. Stops at the first for which
// fits(index, union) holds.
template <typename Fits> bool first_combination(const uint16_t *sets, int n, int size, Fits fits) {
    int index[4] = {0, 0, 0, 0};
    uint16_t unions[5] = {0, 0, 0, 0, 0};
    int level = 0;
    while (level >= 0) {
        if (index[level] > n - size + level) {
            if (--level >= 0)
                ++index[level];
            continue;
        }
        const auto joined = static_cast<uint16_t>(unions[level] | sets[index[level]]);
        if (bits_in(joined) > size) {
            ++index[level];
        } else if (level + 1 == size) {
            if (fits(index, joined))
                return true;
            ++index[level];
        } else {
            unions[level + 1] = joined;
            index[level + 1] = index[level] + 1;
            ++level;
        }
    }
    return false;
}

// As find_naked_subset in one unit: the first size cells of at most size
// digits each whose digits are size together and lie in another cell of the unit.
bool naked_in(const uint16_t *mask, int unit, int size, int technique, Basic &basic) {
    uint16_t sets[9];
    int8_t at[9];
    int count = 0;
    for (int i = 0; i < 9; ++i) {
        const uint16_t digits = mask[unit_cells[unit][i]];
        if (digits != 0 && bits_in(digits) <= size) {
            sets[count] = digits;
            at[count++] = static_cast<int8_t>(i);
        }
    }
    if (count < size)
        return false;
    const auto fits = [&](const int *index, uint16_t digits) {
        if (bits_in(digits) != size)
            return false;
        uint16_t cells = 0;
        for (int i = 0; i < size; ++i)
            cells = static_cast<uint16_t>(cells | 1u << at[index[i]]);
        for (int i = 0; i < 9; ++i) {
            if ((cells >> i & 1) == 0 && (mask[unit_cells[unit][i]] & digits) != 0) {
                basic = {.technique = technique,
                         .unit = unit,
                         .other_unit = -1,
                         .digits = digits,
                         .cells = cells};
                return true;
            }
        }
        return false;
    };
    return first_combination(sets, count, size, fits);
}

// As find_hidden_subset in one unit: the first size digits of at most size
// places each whose places are size together and hold another digit.
bool hidden_in(const uint16_t *mask, const UnitPlaces &places, int unit, int size, int technique,
               Basic &basic) {
    uint16_t sets[9];
    int8_t digit_at[9];
    int count = 0;
    for (int digit = 1; digit <= 9; ++digit) {
        const uint16_t here = places.at[unit][digit];
        if (here != 0 && bits_in(here) <= size) {
            sets[count] = here;
            digit_at[count++] = static_cast<int8_t>(digit);
        }
    }
    if (count < size)
        return false;
    const auto fits = [&](const int *index, uint16_t cells) {
        if (bits_in(cells) != size)
            return false;
        uint16_t digits = 0;
        for (int i = 0; i < size; ++i)
            digits = static_cast<uint16_t>(digits | digit_bit(digit_at[index[i]]));
        for (int i = 0; i < 9; ++i) {
            if ((cells >> i & 1) != 0 && (mask[unit_cells[unit][i]] & ~digits) != 0) {
                basic = {.technique = technique,
                         .unit = unit,
                         .other_unit = -1,
                         .digits = digits,
                         .cells = cells};
                return true;
            }
        }
        return false;
    };
    return first_combination(sets, count, size, fits);
}

// The first step of the subset technique in the unit.
bool step_in(const uint16_t *mask, const UnitPlaces &places, int technique, int unit,
             Basic &basic) {
    const int size = 2 + (technique - 2) / 2;
    return technique % 2 == 0 ? naked_in(mask, unit, size, technique, basic)
                              : hidden_in(mask, places, unit, size, technique, basic);
}

// Pointing (technique 0, in a box) or claiming (1, on a line) of the digit in the unit.
bool line_step_in(const UnitPlaces &places, int technique, int unit, int digit, Basic &basic) {
    return technique == 0 ? pointing_in(places, unit, digit, basic)
                          : claiming_in(places, unit, digit, basic);
}

// Which subset techniques have a step in a unit, by the unit's masks: the
// same units recur from search to search, so a row keeps what it has found.
// Three quarters full, it doubles, up to MAX_SLOTS (4 MB of keys: on the
// hardest puzzles each doubling saves a twentieth of the row's work); then
// it starts again empty.
struct UnitMemo {
    static constexpr size_t FIRST_SLOTS = size_t{1} << 12, MAX_SLOTS = size_t{1} << 18;
    using Key = std::array<uint64_t, 2>; // the unit's masks and index, packed; 0 for a free slot
    std::vector<Key> key;
    std::vector<uint8_t> steps; // bit t: technique t has a step there
    size_t used = 0;
};

// The slot that holds key, or the free one where it goes.
size_t slot_of(const UnitMemo &memo, const UnitMemo::Key &key) {
    const uint64_t hash = (key[0] * 0x9e3779b97f4a7c15u) ^ (key[1] * 0xc2b2ae3d27d4eb4fu);
    const size_t last = memo.key.size() - 1;
    auto slot = static_cast<size_t>(hash ^ hash >> 29) & last;
    while (memo.key[slot][1] != 0 && (memo.key[slot][0] != key[0] || memo.key[slot][1] != key[1]))
        slot = (slot + 1) & last;
    return slot;
}

// Makes room for one more key: the first slots, twice as many, or a fresh start.
void make_room(UnitMemo &memo) {
    if (memo.used < memo.key.size() / 4 * 3)
        return;
    const size_t size =
        std::min(std::max(memo.key.size() * 2, UnitMemo::FIRST_SLOTS), UnitMemo::MAX_SLOTS);
    std::vector<UnitMemo::Key> old_key(size, UnitMemo::Key{});
    std::vector<uint8_t> old_steps(size);
    old_key.swap(memo.key);
    old_steps.swap(memo.steps);
    memo.used = 0;
    if (size == old_key.size())
        return;
    for (size_t i = 0; i < old_key.size(); ++i) {
        if (old_key[i][1] == 0)
            continue;
        const size_t slot = slot_of(memo, old_key[i]);
        memo.key[slot] = old_key[i];
        memo.steps[slot] = old_steps[i];
        ++memo.used;
    }
}

uint8_t subset_steps(UnitMemo &memo, const uint16_t *mask, const UnitPlaces &places, int unit) {
    UnitMemo::Key key = {0, uint64_t{1} << 63 | static_cast<uint64_t>(unit) << 18};
    for (int i = 0; i < 9; ++i) {
        const uint64_t digits = mask[unit_cells[unit][i]] >> 1;
        key[static_cast<size_t>(i / 7)] |= digits << (i % 7 * 9);
    }
    if (!memo.key.empty()) {
        const size_t slot = slot_of(memo, key);
        if (memo.key[slot][1] != 0)
            return memo.steps[slot];
    }
    uint8_t steps = 0;
    Basic basic;
    for (int technique = 2; technique < BASIC_TECHNIQUES; ++technique)
        if (step_in(mask, places, technique, unit, basic))
            steps = static_cast<uint8_t>(steps | 1u << technique);
    make_room(memo);
    const size_t slot = slot_of(memo, key);
    memo.key[slot] = key;
    memo.steps[slot] = steps;
    ++memo.used;
    return steps;
}

// The first step of pointing or claiming, scanning its units (boxes for
// pointing, lines for claiming) in order and the digits in each; the digits
// in clean, known to hold none in the unit, are passed over, and those found
// to hold none join them.
bool first_of_line_technique(const UnitPlaces &places, int technique, uint16_t *clean,
                             Basic &basic) {
    for (int unit = technique == 0 ? 18 : 0; unit < (technique == 0 ? UNIT_COUNT : 18); ++unit) {
        for (unsigned digits = ALL_DIGITS & ~clean[unit]; digits != 0; digits &= digits - 1) {
            const int digit = std::countr_zero(digits);
            if (line_step_in(places, technique, unit, digit, basic))
                return true;
            clean[unit] = static_cast<uint16_t>(clean[unit] | digit_bit(digit));
        }
    }
    return false;
}

// The first step of the subset technique, scanning all units in order; those
// in clean, known to hold none, are passed over, and those found to hold
// none join it. One look at the memo tells every subset technique of a
// unit, so the unit joins clean for each that it holds none of.
bool first_of_technique(const uint16_t *mask, const UnitPlaces &places, int technique,
                        UnitSet *clean, UnitMemo *memo, Basic &basic) {
    for (auto units = ~clean[technique] & ((UnitSet{1} << UNIT_COUNT) - 1); units != 0;
         units &= units - 1) {
        const int unit = std::countr_zero(units);

        if (memo != nullptr) {
            const unsigned steps = subset_steps(*memo, mask, places, unit);
            for (int other = 2; other < BASIC_TECHNIQUES; ++other)
                if ((steps >> other & 1) == 0)
                    clean[other] |= UnitSet{1} << unit;
            if ((steps >> technique & 1) == 0)
                continue;
        }
        if (step_in(mask, places, technique, unit, basic))
            return true;
        clean[technique] |= UnitSet{1} << unit;
    }
    return false;
}

// The first step on the masks of the first basic technique from technique
// on that has one; clean as first_of_technique keeps it, per technique.
bool first_basic(const uint16_t *mask, const UnitPlaces &places, int technique, Clean &clean,
                 UnitMemo *memo, Basic &basic) {
    for (; technique < BASIC_TECHNIQUES; ++technique) {
        if (technique < 2 ? first_of_line_technique(places, technique, clean.digits, basic)
                          : first_of_technique(mask, places, technique, clean.subsets, memo, basic))
            return true;
    }
    return false;
}

bool naked_subset(const Basic &basic) {
    return basic.technique >= 2 && basic.technique % 2 == 0;
}

// What the basic step removes from the masks, by cell, all in one unit.
void basic_removals(const uint16_t *mask, const Basic &basic, int &unit, uint16_t *removed) {
    if (basic.technique < 2) {
        const bool pointing = basic.technique == 0;
        const int line = pointing ? basic.other_unit : basic.unit;
        const int box = pointing ? basic.unit : basic.other_unit;
        unit = pointing ? line : box;
        const uint16_t pattern = pointing ? box_on_line(box, line) : line_in_box(line);
        for (int i = 0; i < 9; ++i)
            removed[i] = (pattern >> i & 1) != 0
                             ? uint16_t{0}
                             : static_cast<uint16_t>(mask[unit_cells[unit][i]] & basic.digits);
        return;
    }
    unit = basic.unit;
    const bool naked = naked_subset(basic);
    for (int i = 0; i < 9; ++i) {
        const uint16_t digits = mask[unit_cells[unit][i]];
        const bool inside = (basic.cells >> i & 1) != 0;
        removed[i] = naked ? (inside ? uint16_t{0} : static_cast<uint16_t>(digits & basic.digits))
                           : (inside ? static_cast<uint16_t>(digits & ~basic.digits) : uint16_t{0});
    }
}

// The offs, among the digits of the cell, that the chain has made.
void offs_in_cell(const Search &search, int cell, uint16_t digits, int16_t *from, int &count) {
    const auto gone =
        static_cast<uint16_t>(search.origin->mask[cell] & ~search.mask[cell] & digits);
    for (int digit = 1; digit <= 9; ++digit)
        if ((gone & digit_bit(digit)) != 0)
            from[count++] = static_cast<int16_t>(node_of(cell, digit, false));
}

// Dynamic+: the first basic technique that turns something off in the
// chain's state adds those offs, implied by the offs its pattern rests on; a
// step whose offs all lie too deep gives way to the next technique's.
bool apply_basic(Search &search) {
    *search.budget -= BASIC_COST;
    for (int digit = 1; digit <= 9; ++digit)
        for (UnitSet units = search.touched.by_digit[digit]; units != 0; units &= units - 1)
            search.clean.digits[std::countr_zero(units)] &=
                static_cast<uint16_t>(~digit_bit(digit));
    for (int technique = 2; technique < BASIC_TECHNIQUES; ++technique)
        search.clean.subsets[technique] &= ~search.touched.subsets;

    std::memset(&search.touched, 0, sizeof search.touched);
    Basic basic;
    for (int technique = 0;
         first_basic(search.mask, search.unit_places, technique, search.clean, search.memo, basic);
         technique = basic.technique + 1) {
        int16_t from[BASIC_PARENTS];
        int count = 0;
        const bool naked = naked_subset(basic);
        for (int i = 0; i < 9; ++i)
            if (!naked || (basic.cells >> i & 1) != 0)
                offs_in_cell(search, unit_cells[basic.unit][i], naked ? ALL_DIGITS : basic.digits,
                             from, count);
        int unit = 0;
        uint16_t removed[9];
        basic_removals(search.mask, basic, unit, removed);
        bool added = false;
        // Cells of a unit come in increasing order, as a scan of the board takes them.
        for (int i = 0; i < 9; ++i) {
            for (unsigned digits = removed[i]; digits != 0; digits &= digits - 1) {
                const int node = node_of(unit_cells[unit][i], std::countr_zero(digits), false);
                added = add(search, node, from, count, 0, basic.technique) || added;
            }
        }
        if (added)
            return true;
    }
    return false;
}

bool apply_nested(Search &search, Engine &engine);

// Follows the nodes waiting in the queue, with the budget in a local;
// BOUNDED: bounded by a closure or watching cycles. Stops at the goal, at a
// contradiction in a dynamic search, past the budget or, on static links, at
// the depth limit. Whether the queue ran dry or the goal was reached.
template <bool DYNAMIC, bool BOUNDED> bool drain(Search &search) {
    int64_t budget = *search.budget;
    bool stopped = false;
    Front front = front_of(search);
    int head = search.head;
    const int depth_limit = search.depth_limit;
    while (head < front.tail && !front.done) {
        if ((DYNAMIC && front.conflict >= 0) || --budget < 0) {
            stopped = true;
            break;
        }
        const int node = search.queue[head++];
        const bool deep = search.depth[node] >= depth_limit;
        // On static links the queue runs in depth order: past the limit nothing follows.
        if (!DYNAMIC && deep) {
            stopped = true;
            break;
        }
        if (DYNAMIC && !is_on(node)) {
            // add moves the queue's end and the flags.
            store_front(search, front);
            expand_off(search, node);
            front = front_of(search);
        } else if (BOUNDED || !deep) {
            follow_from<DYNAMIC, BOUNDED>(search, node, front);
        }
    }
    search.head = head;
    store_front(search, front);
    *search.budget = budget;
    return !stopped;
}

// drain, as the search's links and bounds ask.
bool follow_queue(Search &search) {
    const bool bounded = search.bound != nullptr || search.watch_cycles || search.goal >= 0;
    return search.rule->dynamic
               ? (bounded ? drain<true, true>(search) : drain<true, false>(search))
               : (bounded ? drain<false, true>(search) : drain<false, false>(search));
}

// Follows the links from the start until nothing new follows, or until a
// contradiction in a dynamic search, whose state would no longer mean anything.
void run(Search &search, Engine *engine) {
    for (;;) {
        if (!follow_queue(search))
            return;
        if (search.rule->dynamic && search.conflict >= 0)
            return;
        if (search.rule->basic && apply_basic(search))
            continue;
        if (search.rule->nested == nullptr || engine == nullptr || !apply_nested(search, *engine))
            return;
    }
}

// What chain_length and contradiction_length count of a node behind the ends.
enum class Counted : int8_t { NODES_AND_NESTED, NODES, NESTED };

// Over the nodes behind the ends, themselves included, each once.
int count_behind(Search &search, const int *ends, int end_count, Counted counted) {
    ++search.epoch;
    int top = 0, length = 0;
    for (int i = 0; i < end_count; ++i) {
        if (search.mark[ends[i]] == search.epoch)
            continue;
        search.mark[ends[i]] = search.epoch;
        search.stack[top++] = static_cast<int16_t>(ends[i]);
    }
    while (top > 0) {
        const int at = search.stack[--top];
        length += (counted != Counted::NESTED ? 1 : 0) +
                  (counted != Counted::NODES ? search.extra[at] : 0);
        for (int i = 0; i < search.parent_count[at]; ++i) {
            const int parent = parent_of(search, at, i);
            if (search.mark[parent] != search.epoch) {
                search.mark[parent] = search.epoch;
                search.stack[top++] = static_cast<int16_t>(parent);
            }
        }
    }
    return length;
}

// The number of nodes behind a node, itself and nested chains included.
int chain_length(Search &search, int node) {
    return count_behind(search, &node, 1, Counted::NODES_AND_NESTED);
}

// A contradiction's two chains, to the candidate's on and to its off: each
// chain's nodes, but a nested chain that both rest on counted once. So
// counted, Easter Monster rates 11.6 as on the published scale, where the
// nested chains in full give 11.7.
int contradiction_length(Search &search) {
    const int ends[2] = {search.conflict * 2 + 1, search.conflict * 2};
    return count_behind(search, &ends[0], 1, Counted::NODES) +
           count_behind(search, &ends[1], 1, Counted::NODES) +
           count_behind(search, ends, 2, Counted::NESTED);
}

std::string node_text(int node) {
    return cell_name(cell_of(node)) + (is_on(node) ? "=" : "<>") +
           static_cast<char>('0' + digit_of(node));
}

// The chain to node along first parents, from the start: "r1c2=5 -> r1c7<>5 -> ...".
std::string path_text(const Search &search, int node) {
    int16_t path[NODE_COUNT];
    int count = 0;
    for (int at = node;; at = parent_of(search, at, 0)) {
        path[count++] = static_cast<int16_t>(at);
        if (search.parent_count[at] == 0)
            break;
    }
    std::string text;
    for (int i = count - 1; i >= 0; --i) {
        text += node_text(path[i]);
        if (search.cause[path[i]] >= 0)
            text.append(" (").append(BASIC_NAME[search.cause[path[i]]]).append(")");
        if (search.extra[path[i]] > 0)
            text += " (by a nested chain of " + std::to_string(search.extra[path[i]]) + ")";
        if (i > 0)
            text += " -> ";
    }
    return text;
}

// Marks the digits of the cell that outer has and inner has not.
void gone_to_relied(const Candidates &outer, const Candidates &inner, int cell, uint16_t digits,
                    uint64_t *relied) {
    const auto gone = static_cast<uint16_t>(outer.mask[cell] & ~inner.mask[cell] & digits);
    for (unsigned bits = gone; bits != 0; bits &= bits - 1)
        set_bit(relied, cell * 9 + std::countr_zero(bits) - 1);
}

// The outer chain's offs that the chain to node, found inside it, rests on:
// at each strong link it took, the digits of that cell, or the places of that
// digit in that unit, that the outer chain had ruled out.
void add_relied(Search &search, int node, const Candidates &outer, uint64_t *relied) {
    const Candidates &inner = *search.origin;
    ++search.epoch;
    int top = 0;
    search.mark[node] = search.epoch;
    search.stack[top++] = static_cast<int16_t>(node);
    while (top > 0) {
        const int at = search.stack[--top];
        const int count = search.parent_count[at];
        for (int i = 0; i < count; ++i) {
            const int parent = parent_of(search, at, i);
            if (search.mark[parent] != search.epoch) {
                search.mark[parent] = search.epoch;
                search.stack[top++] = static_cast<int16_t>(parent);
            }
        }
        if (!is_on(at) || count == 0)
            continue;
        const int cell = cell_of(at), digit = digit_of(at);
        const int from = cell_of(parent_of(search, at, 0));
        if (from == cell) {
            gone_to_relied(outer, inner, cell, ALL_DIGITS, relied);
            continue;
        }
        for (int8_t unit : cell_units[cell])
            if (cell_units[from][unit / 9] == unit)
                for (int8_t other : unit_cells[unit])
                    gone_to_relied(outer, inner, other, digit_bit(digit), relied);
    }
}

// Whether the outer chain would turn the conclusion down anyway: it has the
// node already, or an earlier conclusion gives it first.
bool refused(const Sink &sink, int target) {
    return sink.collect && (test_bit(sink.held, target) || test_bit(sink.taken, target));
}

// Offers the conclusion target (an on node places, an off node eliminates),
// proved by chains of length() nodes; text is made only when it is kept.
// proof(each) calls each(search, node) for every chain of the proof.
template <typename Length, typename Text, typename Proof>
void offer(Sink &sink, int target, Length length_of, Text text, Proof proof) {
    if (sink.collect) {
        if (refused(sink, target))
            return;
        // As add will place it: one below the deepest off it rests on, or the start.
        int deepest = 0;
        proof([&](const Search &search, int node) {
            deepest = std::max(deepest, static_cast<int>(search.rest[node]) + 1);
        });
        if (std::max(deepest, 1) > sink.into->depth_limit)
            return;
        Conclusion kept;
        std::memset(kept.relied, 0, sizeof kept.relied);
        proof(
            [&](Search &search, int node) { add_relied(search, node, *sink.outer, kept.relied); });
        set_bit(sink.taken, target);
        kept.target = static_cast<int16_t>(target);
        // As the outer chain counts itself: so counted, AI Escargot rates
        // 10.5 as on the published scale, where its nodes in full give 10.6.
        kept.length = length_of() - UNCOUNTED;
        sink.collected.push_back(kept);
        return;
    }
    const int length = length_of();
    if (!wanted(sink, length))
        return;
    Step &step = *sink.step;
    sink.found = true;
    sink.value = value_of(sink, length);
    clear_step(step, KIND_CHAIN);
    step.value = static_cast<int16_t>(sink.value);
    // Nested chains may count past the field; ties are only broken below 7.5.
    step.chain_length = static_cast<int16_t>(std::min(length, int{INT16_MAX}));
    if (is_on(target)) {
        step.cell = static_cast<int8_t>(cell_of(target));
        step.digit = static_cast<int8_t>(digit_of(target));
    } else {
        step.removed[cell_of(target)] = digit_bit(digit_of(target));
    }
    step.chain = text();
}

void places_of(const Candidates &state, Cells *places) {
    std::memset(places, 0, sizeof(Cells) * 10);
    for (int cell = 0; cell < CELL_COUNT; ++cell)
        for (int digit = 1; digit <= 9; ++digit)
            if ((state.mask[cell] & digit_bit(digit)) != 0)
                add_cell(places[digit], cell);
}

// The loop that ends at last, back along first parents to the start, into
// loop; its node count, or 0 when it passes a candidate twice (not simple).
int simple_loop(Search &search, int last, int16_t *loop) {
    int count = 0;
    ++search.epoch;
    bool simple = true;
    for (int at = last;; at = parent_of(search, at, 0)) {
        loop[count++] = static_cast<int16_t>(at);
        simple = simple && search.mark[at >> 1] != search.epoch;
        search.mark[at >> 1] = search.epoch; // candidates, not nodes
        if (search.parent_count[at] == 0)
            break;
    }
    return simple ? count : 0;
}

// What the loop removes; whether anything. Its nodes alternate on and off,
// and either every other node is true or the rest are: a candidate is gone
// when a node of its digit it sees is true each way, whether or not the two
// nodes are linked; a cell's own digits are left alone.
bool loop_removals(const Cells *places, const int16_t *loop, int count, uint16_t *removed) {
    Cells seen[2][10] = {};
    Cells nodes[10] = {};
    for (int k = 0; k < count; ++k) {
        const int cell = cell_of(loop[k]), digit = digit_of(loop[k]);
        Cells &way = seen[k & 1][digit];
        way.word[0] |= CELL_PEER_SETS.of[cell].word[0];
        way.word[1] |= CELL_PEER_SETS.of[cell].word[1];
        add_cell(nodes[digit], cell);
    }
    bool any = false;
    for (int digit = 1; digit <= 9; ++digit) {
        const Cells gone = both(both(seen[0][digit], seen[1][digit]), places[digit]);
        for (int word = 0; word < 2; ++word) {
            for (uint64_t bits = gone.word[word] & ~nodes[digit].word[word]; bits != 0;
                 bits &= bits - 1) {
                removed[word * 64 + std::countr_zero(bits)] |= digit_bit(digit);
                any = true;
            }
        }
    }
    return any;
}

// Follows the search from start, an off, until a loop back to it counts and
// is offered, the search ends or the budget is spent.
void offer_first_loop(Search &search, const Cells *places, int start, Sink &sink) {
    // The loops are taken in the order found, so the search stops at
    // the first that counts, as a whole search would have had it.
    for (int i = 0;;) {
        if (i == search.closure_count) {
            if (search.head == search.tail || --*search.budget < 0)
                return;
            follow(search, search.queue[search.head++]);
            continue;
        }
        const int last = search.closures[i++];
        const int length = search.depth[last] + 1;
        if (length < 4 || !wanted(sink, length))
            continue;
        int16_t loop[NODE_COUNT];
        const int count = simple_loop(search, last, loop);
        if (count == 0)
            continue;
        uint16_t removed[CELL_COUNT] = {};
        if (!loop_removals(places, loop, count, removed))
            continue;
        offer(
            sink, start, [&] { return length; },
            [&] { return path_text(search, last) + " -> " + node_text(start); }, [](auto &&) {});
        std::memcpy(sink.step->removed, removed, sizeof removed); // wanted, so kept
        return;
    }
}

// Cycles: a start that leads back to itself on alternating links is a
// continuous loop, which removes what each way of it rules out.
void find_cycles(Engine &engine, const Candidates &state, const Cells *places,
                 const ChainRule &rule, Sink &sink) {
    Search &search = workspace(engine, engine.main);
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        for (int digit = 1; digit <= 9; ++digit) {
            if ((state.mask[cell] & digit_bit(digit)) == 0)
                continue;
            const int cap = length_cap(sink);
            if (cap < 4 || spent(engine))
                return;
            // From the off: the loop's last link, back to the start, is a
            // weak one from a node no shortcut reaches first.
            const int start = node_of(cell, digit, false);
            if (!on_a_loop(*engine.closure, start))
                continue;
            reset(search, state, places, rule, std::min(cap, NODE_COUNT) - 1);
            search.watch_cycles = true;
            search.bound = engine.closure;
            start_at(search, start);
            offer_first_loop(search, places, start, sink);
        }
    }
}

// Static links come in contrapositive pairs: u leads to v exactly when v's
// negation leads to u's. So a path from the start to the goal, its negation,
// of at most near + far links passes a node the start reaches within near
// links whose negation it reaches within far: the path's first near links,
// then the rest of it negated and reversed. Whether the search, complete to
// near links, has such a node.
bool meets(const Search &search, int far) {
    for (int i = 0; i < search.tail; ++i) {
        const int node = search.queue[i];
        // The negation of a node the search reached can reach the goal, so
        // the search kept it when it reached it: its depth holds.
        if (test_bit(search.seen, node ^ 1) && search.depth[node ^ 1] <= far)
            return true;
    }
    return false;
}

// Runs a search whose goal is its start's negation, on static links, up to
// its depth limit; false when, searched to half that, it cannot reach the
// goal within it. The search is taken in two halves, in the same order as
// one, so that the chain it finds is the one a whole search finds.
bool run_to_goal(Search &search) {
    const int full = search.depth_limit;
    if (full >= NODE_COUNT - 1 || full < 2) {
        run(search, nullptr);
        return true;
    }
    const int near = (full + 1) / 2;
    search.depth_limit = near;
    run(search, nullptr);
    search.depth_limit = full;
    if (search.done || *search.budget < 0 || search.head == 0 ||
        search.depth[search.queue[search.head - 1]] < near)
        return true; // the goal, the budget spent, or everything reached
    if (!meets(search, full - near))
        return false;
    --search.head; // run stopped at this node, the first of the near links' end
    run(search, nullptr);
    return true;
}

// Forcing chains on static links: a candidate whose on leads to its off is
// false, one whose off leads to its on is true.
void find_unary(Engine &engine, const Candidates &state, const Cells *places, const ChainRule &rule,
                Sink &sink) {
    Search &search = workspace(engine, engine.main);
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        for (int digit = 1; digit <= 9; ++digit) {
            if ((state.mask[cell] & digit_bit(digit)) == 0)
                continue;
            for (bool on : {true, false}) {
                const int cap = length_cap(sink);
                if (cap < 2 || spent(engine))
                    return;
                const int start = node_of(cell, digit, on);
                // An acceptable chain's strong links all lie on the loose links too.
                if (refused(sink, start ^ 1) || !reaches(*engine.closure, start, start ^ 1) ||
                    (engine.loose != nullptr && !reaches(*engine.loose, start, start ^ 1)))
                    continue;
                reset(search, state, places, rule, std::min(cap, NODE_COUNT) - 1);
                search.goal = start ^ 1; // the rest of the search would not change its chain
                search.bound = engine.closure;
                start_at(search, start);
                if (!run_to_goal(search))
                    continue;
                if (test_bit(search.seen, start ^ 1))
                    offer(
                        sink, start ^ 1, [&] { return search.depth[start ^ 1] + 1; },
                        [&] { return path_text(search, start ^ 1); },
                        [&](auto &&each) { each(search, start ^ 1); });
            }
        }
    }
}

std::string contradiction_text(const Search &search) {
    return path_text(search, search.conflict * 2 + 1) + "; " +
           path_text(search, search.conflict * 2);
}

// Nishio: on one digit, a candidate whose on leads to a contradiction is false.
void find_nishio(Engine &engine, const Candidates &state, const Cells *places,
                 const ChainRule &rule, Sink &sink) {
    Search &search = workspace(engine, engine.main);
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        for (int digit = 1; digit <= 9; ++digit) {
            if ((state.mask[cell] & digit_bit(digit)) == 0)
                continue;
            const int cap = length_cap(sink);
            if (cap < 2 || spent(engine))
                return;
            reset(search, state, places, rule, std::min(cap, NODE_COUNT) - 1);
            start_at(search, node_of(cell, digit, true));
            run(search, nullptr);
            if (search.conflict < 0)
                continue;
            offer(
                sink, node_of(cell, digit, false),
                [&] {
                    return chain_length(search, search.conflict * 2) +
                           chain_length(search, search.conflict * 2 + 1);
                },
                [&] { return contradiction_text(search); },
                [&](auto &&each) {
                    each(search, search.conflict * 2);
                    each(search, search.conflict * 2 + 1);
                });
        }
    }
}

// What the on node start reached, kept by find_multiple for the cell and region branches.
uint64_t *reach_of(Engine &engine, int start) {
    return &engine.reach[static_cast<size_t>((start >> 1) * NODE_WORDS)];
}

// Nested: where in the outer chain each node the on node start reached rests.
int16_t *rested_of(Engine &engine, int start) {
    return &engine.rested[static_cast<size_t>((start >> 1) * NODE_COUNT)];
}

// Whether the row takes what each candidate's on reaches from the closure
// instead of searching it: a static search with no length cap, which nests
// nothing, reaches all that its start reaches by the links, and records
// nothing else unless asked for its rests.
bool reach_by_closure(const ChainRule &rule, const Sink &sink) {
    return sink.collect && !rule.dynamic && !rule.binary && rule.nested == nullptr;
}

void record_reach(Engine &engine, const Search &on, int start, const Sink &sink);

// Drops from open the nodes the outer chain would refuse for the branch's
// rests: placed below the deepest off it rests on, past its depth limit;
// whether any is left.
bool drop_refused(const int16_t *rested, const Sink &sink, uint64_t *open) {
    uint64_t any = 0;
    for (int word = 0; word < NODE_WORDS; ++word) {
        for (uint64_t bits = open[word]; bits != 0; bits &= bits - 1) {
            const int node = word * 64 + std::countr_zero(bits);
            if (std::max(rested[node] + 1, 1) > sink.into->depth_limit)
                open[word] &= ~(uint64_t{1} << (node & 63));
        }
        any |= open[word];
    }
    return any != 0;
}

// Reach by closure, as none_taken: whether the outer chain would take none of
// the common nodes, a node refused when any branch's rests refuse it. The
// rests recorded this row are read first; each branch not yet searched is
// then searched, as search_candidates would have made it, and kept as the
// branch's search in searched (the others null), until none is left.
bool none_taken_by_rests(Engine &engine, const Candidates &state, const Cells *places,
                         const ChainRule &rule, const int *starts, int branch_count,
                         const uint64_t *common, const Sink &sink, Search **searched) {
    uint64_t open[NODE_WORDS];
    std::memcpy(open, common, sizeof open);
    for (int i = 0; i < branch_count; ++i)
        if (engine.rested_at[starts[i] >> 1] == engine.rested_epoch &&
            !drop_refused(rested_of(engine, starts[i]), sink, open))
            return true;
    for (int i = 0; i < branch_count; ++i) {
        const int candidate = starts[i] >> 1;
        if (engine.rested_at[candidate] == engine.rested_epoch)
            continue;
        Search &on = workspace(engine, engine.branch[i]);
        searched[i] = &on;
        reset(on, state, places, rule, NODE_COUNT - 1);
        start_at(on, starts[i]);
        run(on, nullptr);
        record_reach(engine, on, starts[i], sink);
        engine.rested_at[candidate] = engine.rested_epoch;
        if (!drop_refused(rested_of(engine, starts[i]), sink, open))
            return true;
    }
    return false;
}

// Nested: whether the outer chain would take none of the common nodes, each
// placed below the deepest off any branch rests on, so that the branches
// need not be searched again.
bool none_taken(Engine &engine, const int *starts, int branch_count, const uint64_t *common,
                const Sink &sink) {
    for (int word = 0; word < NODE_WORDS; ++word) {
        for (uint64_t bits = common[word]; bits != 0; bits &= bits - 1) {
            const int node = word * 64 + std::countr_zero(bits);
            int deepest = 1;
            for (int i = 0; i < branch_count; ++i)
                deepest = std::max(deepest, rested_of(engine, starts[i])[node] + 1);
            if (deepest <= sink.into->depth_limit)
                return false;
        }
    }
    return true;
}

// What every branch's on search reached, less what the outer chain has or
// has been given; whether anything is left.
bool common_reach(Engine &engine, const int *starts, int branch_count, const Sink &sink,
                  uint64_t *common) {
    if (engine.reach_closure) {
        const Closure &closure = *engine.closure;
        uint64_t compact[NODE_WORDS];
        const uint64_t *first = reach_row(closure, starts[0]);
        uint64_t any = 0;
        for (int word = 0; word < closure.words; ++word) {
            compact[word] = first[word];
            any |= compact[word];
        }
        for (int i = 1; i < branch_count && any != 0; ++i) {
            const uint64_t *reach = reach_row(closure, starts[i]);
            any = 0;
            for (int word = 0; word < closure.words; ++word) {
                compact[word] &= reach[word];
                any |= compact[word];
            }
        }
        if (any == 0)
            return false;
        nodes_of(closure, compact, common);
        any = 0;
        for (int word = 0; word < NODE_WORDS; ++word) {
            common[word] &= ~(sink.held[word] | sink.taken[word]);
            any |= common[word];
        }
        return any != 0;
    }
    // Branch by branch, over words in a row: the loads run in order, and
    // the search stops at the first branch that leaves nothing in common.
    const uint64_t *first = reach_of(engine, starts[0]);
    uint64_t any = 0;
    for (int word = 0; word < NODE_WORDS; ++word) {
        common[word] = first[word];
        if (sink.collect)
            common[word] &= ~(sink.held[word] | sink.taken[word]);
        any |= common[word];
    }
    for (int i = 1; i < branch_count && any != 0; ++i) {
        const uint64_t *reach = reach_of(engine, starts[i]);
        any = 0;
        for (int word = 0; word < NODE_WORDS; ++word) {
            common[word] &= reach[word];
            any |= common[word];
        }
    }
    return any != 0;
}

// Each branch's search to limit: one kept at that limit, or searched already
// (in branches, else null), is taken as it is.
void search_branches(Engine &engine, const Candidates &state, const Cells *places,
                     const ChainRule &rule, const int *starts, int branch_count, int limit,
                     Search **branches) {
    const bool keep = engine.keep;
    for (int i = 0; i < branch_count; ++i) {
        const int candidate = starts[i] >> 1;
        if (branches[i] != nullptr)
            continue;
        if (keep && engine.kept_limit[candidate] == limit) {
            branches[i] = engine.kept[static_cast<size_t>(candidate)].get();
            continue;
        }
        branches[i] = &workspace(engine, keep ? engine.kept[static_cast<size_t>(candidate)]
                                              : engine.branch[i]);
        reset(*branches[i], state, places, rule, limit);
        start_at(*branches[i], starts[i]);
        if (keep)
            engine.kept_limit[candidate] = -1;
        run(*branches[i], engine.inner.get());
        if (keep && !spent(engine))
            engine.kept_limit[candidate] = limit;
    }
}

// Offers each common node that every branch reached within its limit.
void offer_all_reach(Sink &sink, Search *const *branches, int branch_count,
                     const uint64_t *common) {
    for (int word = 0; word < NODE_WORDS; ++word) {
        for (uint64_t bits = common[word]; bits != 0; bits &= bits - 1) {
            const int node = word * 64 + std::countr_zero(bits);
            int lower = 0;
            bool all = true;
            for (int i = 0; i < branch_count && all; ++i) {
                all = test_bit(branches[i]->seen, node);
                lower += all ? branches[i]->depth[node] + 1 : 0;
            }
            if (!all || !wanted(sink, lower))
                continue;
            offer(
                sink, node,
                [&] {
                    int length = 0;
                    for (int i = 0; i < branch_count; ++i)
                        length += chain_length(*branches[i], node);
                    return length;
                },
                [&] {
                    std::string text;
                    for (int i = 0; i < branch_count; ++i)
                        text += (i > 0 ? "; " : "") + path_text(*branches[i], node);
                    return text;
                },
                [&](auto &&each) {
                    for (int i = 0; i < branch_count; ++i)
                        each(*branches[i], node);
                });
        }
    }
}

// The conclusions every branch reaches, each proved by all the branches.
// The branches search again only when the searches recorded leave
// something in common that the outer chain could still take.
void offer_common(Engine &engine, const Candidates &state, const Cells *places,
                  const ChainRule &rule, const int *starts, int branch_count, Sink &sink) {
    uint64_t common[NODE_WORDS];
    if (!common_reach(engine, starts, branch_count, sink, common))
        return;
    Search *branches[9] = {};
    if (engine.reach_closure
            ? none_taken_by_rests(engine, state, places, rule, starts, branch_count, common, sink,
                                  branches)
            : sink.collect && none_taken(engine, starts, branch_count, common, sink))
        return;
    // Collecting, no cap: the limit none_taken_by_rests searched to.
    const int limit = std::min(length_cap(sink), NODE_COUNT) - 1;
    search_branches(engine, state, places, rule, starts, branch_count, limit, branches);
    offer_all_reach(sink, branches, branch_count, common);
}

// Sizes the engine's tables for a multiple-forcing row; whether each
// candidate's on search is kept for the cell and region branches.
bool prepare_multiple(Engine &engine, const ChainRule &rule, const Sink &sink) {
    if (rule.nested != nullptr) {
        if (!engine.inner)
            engine.inner = std::make_unique<Engine>();
        engine.inner->budget = engine.budget; // this call's, as the engines outlive it
    }
    // Every candidate's entry is written before the branches read it.
    engine.reach.resize(static_cast<size_t>(CANDIDATE_COUNT) * NODE_WORDS);
    if (sink.collect)
        engine.rested.resize(static_cast<size_t>(CANDIDATE_COUNT) * NODE_COUNT);
    // A nested search costs far more than its copy.
    const bool keep = rule.nested != nullptr && !sink.collect;
    engine.keep = keep;
    engine.reach_closure = reach_by_closure(rule, sink);
    if (engine.reach_closure && ++engine.rested_epoch == 0) {
        // Wrapped: no entry may pass for one of this row.
        std::fill(std::begin(engine.rested_at), std::end(engine.rested_at), 0u);
        engine.rested_epoch = 1;
    }
    if (keep) {
        engine.kept.resize(CANDIDATE_COUNT);
        std::fill(std::begin(engine.kept_limit), std::end(engine.kept_limit), -1);
    }
    return keep;
}

// What the on search from start reached, for the cell and region branches.
void record_reach(Engine &engine, const Search &on, int start, const Sink &sink) {
    std::memcpy(reach_of(engine, start), on.seen, sizeof on.seen);
    if (sink.collect) {
        int16_t *rested = rested_of(engine, start);
        for (int i = 0; i < on.tail; ++i)
            rested[on.queue[i]] = on.rest[on.queue[i]];
    }
}

// The search's start is false: it reached a candidate both on and off.
void offer_contradiction(Sink &sink, Search &search) {
    offer(
        sink, search.start ^ 1, [&] { return contradiction_length(search); },
        [&] { return contradiction_text(search); },
        [&](auto &&each) {
            each(search, search.conflict * 2);
            each(search, search.conflict * 2 + 1);
        });
}

// What a candidate's on and its off both reach holds either way.
void offer_both_reach(Sink &sink, Search &on, Search &off) {
    for (int word = 0; word < NODE_WORDS; ++word) {
        uint64_t both_reach = on.seen[word] & off.seen[word];
        if (sink.collect)
            both_reach &= ~(sink.held[word] | sink.taken[word]);
        for (uint64_t bits = both_reach; bits != 0; bits &= bits - 1) {
            const int node = word * 64 + std::countr_zero(bits);
            if (!wanted(sink, on.depth[node] + off.depth[node] + 2))
                continue;
            offer(
                sink, node, [&] { return chain_length(on, node) + chain_length(off, node); },
                [&] { return path_text(on, node) + "; " + path_text(off, node); },
                [&](auto &&each) {
                    each(on, node);
                    each(off, node);
                });
        }
    }
}

// Searches each candidate's on, recording what it reaches, and with binary
// its off too; false when the length cap or the budget stopped the row.
bool search_candidates(Engine &engine, const Candidates &state, const Cells *places,
                       const ChainRule &rule, bool keep, Sink &sink) {
    Search &main = workspace(engine, engine.main);
    Search &off = workspace(engine, engine.other);
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        for (int digit = 1; digit <= 9; ++digit) {
            if ((state.mask[cell] & digit_bit(digit)) == 0)
                continue;
            const int cap = length_cap(sink);
            if (cap < 2 || spent(engine))
                return false;
            const int start = node_of(cell, digit, true);
            Search &on =
                keep ? workspace(engine, engine.kept[static_cast<size_t>(start >> 1)]) : main;
            reset(on, state, places, rule, std::min(cap, NODE_COUNT) - 1);
            start_at(on, start);
            run(on, engine.inner.get());
            if (keep && !spent(engine))
                engine.kept_limit[start >> 1] = on.depth_limit;
            record_reach(engine, on, start, sink);
            if (!rule.binary)
                continue;
            if (on.conflict >= 0) {
                offer_contradiction(sink, on);
                continue;
            }
            reset(off, state, places, rule, std::min(cap, NODE_COUNT) - 1);
            start_at(off, start ^ 1);
            run(off, engine.inner.get());
            if (off.conflict >= 0) {
                offer_contradiction(sink, off);
                continue;
            }
            offer_both_reach(sink, on, off);
        }
    }
    return true;
}

// A cell's branches: the on of each of its candidates; their count.
int cell_starts(const Candidates &state, int cell, int *starts) {
    int count = 0;
    for (int digit = 1; digit <= 9; ++digit)
        if ((state.mask[cell] & digit_bit(digit)) != 0)
            starts[count++] = node_of(cell, digit, true);
    return count;
}

// A digit's branches in a unit: the on of each of its places; their count.
int unit_starts(const Candidates &state, int unit, int digit, int *starts) {
    int count = 0;
    for (int8_t cell : unit_cells[unit])
        if ((state.mask[cell] & digit_bit(digit)) != 0)
            starts[count++] = node_of(cell, digit, true);
    return count;
}

// Cell forcing: what every candidate of a cell reaches when on.
void offer_cell_forcing(Engine &engine, const Candidates &state, const Cells *places,
                        const ChainRule &rule, Sink &sink) {
    int starts[9];
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        const int count = cell_starts(state, cell, starts);
        if (count >= 2 && length_cap(sink) >= 2 && !spent(engine) &&
            (engine.loose == nullptr || engine.cell_alive[cell]))
            offer_common(engine, state, places, rule, starts, count, sink);
    }
}

// Region forcing: what every place of a digit in a unit reaches when on.
void offer_unit_forcing(Engine &engine, const Candidates &state, const Cells *places,
                        const ChainRule &rule, Sink &sink) {
    int starts[9];
    for (int unit = 0; unit < UNIT_COUNT; ++unit) {
        for (int digit = 1; digit <= 9; ++digit) {
            const int count = unit_starts(state, unit, digit, starts);
            if (count >= 2 && length_cap(sink) >= 2 && !spent(engine) &&
                (engine.loose == nullptr || (engine.unit_alive[unit] >> digit & 1) != 0))
                offer_common(engine, state, places, rule, starts, count, sink);
        }
    }
}

// With loose links: a base (a cell, or a digit's places in a unit) can only
// conclude what all its branches reach on them that the outer chain has not
// got or been given. Marks the bases that still may.
void mark_alive(Engine &engine, const Candidates &state, const Sink &sink) {
    const Closure &loose = *engine.loose;
    const int words = loose.words;
    uint64_t open[NODE_WORDS] = {};
    for (int node = 0; node < NODE_COUNT; ++node)
        if (loose.compact[node] >= 0 && !refused(sink, node))
            set_bit(open, loose.compact[node]);
    const auto alive = [&](const int *starts, int count) {
        uint64_t common[NODE_WORDS];
        std::memcpy(common, open, sizeof common);
        for (int i = 0; i < count; ++i) {
            const uint64_t *reach = reach_row(loose, starts[i]);
            uint64_t any = 0;
            for (int word = 0; word < words; ++word) {
                common[word] &= reach[word];
                any |= common[word];
            }
            if (any == 0)
                return false;
        }
        return true;
    };
    int starts[9];
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        const int count = cell_starts(state, cell, starts);
        engine.cell_alive[cell] = count >= 2 && alive(starts, count);
    }
    for (int unit = 0; unit < UNIT_COUNT; ++unit) {
        engine.unit_alive[unit] = 0;
        for (int digit = 1; digit <= 9; ++digit) {
            const int count = unit_starts(state, unit, digit, starts);
            if (count >= 2 && alive(starts, count))
                engine.unit_alive[unit] |= digit_bit(digit);
        }
    }
}

// Forcing chains from several starts. binary: from a candidate's on and off,
// a contradiction or a conclusion both reach; then for every cell and every
// digit of a unit, what all its candidates (places) reach when on.
void find_multiple(Engine &engine, const Candidates &state, const Cells *places,
                   const ChainRule &rule, Sink &sink) {
    const bool keep = prepare_multiple(engine, rule, sink);
    if (engine.loose != nullptr)
        mark_alive(engine, state, sink);
    if (engine.reach_closure ? spent(engine)
                             : !search_candidates(engine, state, places, rule, keep, sink))
        return;
    offer_cell_forcing(engine, state, places, rule, sink);
    offer_unit_forcing(engine, state, places, rule, sink);
}

// What state gives dynamic+ searches from it: every unit scanned for each technique.
void basic_start_of(const Candidates &state, BasicStart &start) {
    unit_places_of(state.mask, start.places);
    std::memset(&start.clean, 0, sizeof start.clean);
    Basic basic;
    for (int technique = 0; technique < 2; ++technique)
        for (int unit = technique == 0 ? 18 : 0; unit < (technique == 0 ? UNIT_COUNT : 18); ++unit)
            for (int digit = 1; digit <= 9; ++digit)
                if (!line_step_in(start.places, technique, unit, digit, basic))
                    start.clean.digits[unit] |= digit_bit(digit);
    for (int technique = 2; technique < BASIC_TECHNIQUES; ++technique)
        for (int unit = 0; unit < UNIT_COUNT; ++unit)
            if (!step_in(state.mask, start.places, technique, unit, basic))
                start.clean.subsets[technique] |= UnitSet{1} << unit;
}

} // namespace

// What the chain rows build on one state, by the links its graph takes and
// their order (cell, unit, dynamic, box first: sixteen kinds), each made by
// the first row that needs it; all of it is forgotten when a row asks on
// another state.
struct ChainMemo {
    uint16_t
        key[CELL_COUNT]; // the state's candidates: all that link, close and basic_start_of read
    bool valid = false;
    struct Kind {
        std::unique_ptr<Graph> graph;
        bool linked = false;              // graph holds the links of the state
        std::unique_ptr<Closure> closure; // its made says what of it holds for graph
    } kind[16];
    std::unique_ptr<BasicStart> basic_start;
    bool started = false; // basic_start holds the state's
    // The rows' workspaces, kept for the solve: each search and table is
    // reset or written before it is read, whatever state it served before.
    Engine engine;
};

namespace {

// The memo, its entries of another state forgotten.
ChainMemo &memo_for(ChainMemo &memo, const Candidates &state) {
    if (memo.valid && std::memcmp(memo.key, state.mask, sizeof memo.key) == 0)
        return memo;
    std::memcpy(memo.key, state.mask, sizeof memo.key);
    memo.valid = true;
    for (ChainMemo::Kind &kind : memo.kind) {
        kind.linked = false;
        if (kind.closure)
            kind.closure->made = ClosureNeed::NONE;
    }
    memo.started = false;
    return memo;
}

// The memo's entry for the links of the rule: link reads no other field of it.
int kind_of(const ChainRule &rule) {
    return (rule.links.cell ? 1 : 0) + (rule.links.unit ? 2 : 0) + (rule.dynamic ? 4 : 0) +
           (box_first(rule) ? 8 : 0);
}

// Sets the engine's graph of the rule's links on state, its closure as need
// asks and, for the basic techniques, the state's basic start: the memo's,
// made if it has none yet, or without a memo the engine's own, made afresh.
void prepare(Engine &engine, const Candidates &state, const Cells *places, const ChainRule &rule,
             ClosureNeed need) {
    ChainMemo *const memo = engine.chains != nullptr ? &memo_for(*engine.chains, state) : nullptr;
    ChainMemo::Kind *const kind = memo != nullptr ? &memo->kind[kind_of(rule)] : nullptr;
    std::unique_ptr<Graph> &graph = kind != nullptr ? kind->graph : engine.own_graph;
    if (!graph)
        graph = std::make_unique_for_overwrite<Graph>(); // link writes what is read
    if (kind == nullptr || !kind->linked)
        link(*graph, state, places, rule);
    if (kind != nullptr)
        kind->linked = true;
    engine.graph = graph.get();
    if (need != ClosureNeed::NONE) {
        std::unique_ptr<Closure> &closure = kind != nullptr ? kind->closure : engine.own_closure;
        if (!closure) {
            // close writes each entry before it reads it.
            closure = std::make_unique_for_overwrite<Closure>();
            closure->made = ClosureNeed::NONE;
        }
        if (kind == nullptr)
            closure->made = ClosureNeed::NONE;
        close(*closure, *graph, state, need);
        engine.closure = closure.get();
    }
    if (rule.basic) {
        if (!engine.memo)
            engine.memo = std::make_unique<UnitMemo>();
        std::unique_ptr<BasicStart> &start = memo != nullptr ? memo->basic_start : engine.own_start;
        if (!start)
            start = std::make_unique<BasicStart>();
        if (memo == nullptr || !memo->started)
            basic_start_of(state, *start);
        if (memo != nullptr)
            memo->started = true;
        engine.basic_start = start.get();
    }
}

// The searches of the rule's method, their conclusions into sink.
void find_by_rule(Engine &engine, const Candidates &state, const Cells *places,
                  const ChainRule &rule, Sink &sink) {
    prepare(engine, state, places, rule,
            rule.method == ChainMethod::CYCLE ? ClosureNeed::COMPONENTS
            : rule.method == ChainMethod::FORCING || reach_by_closure(rule, sink)
                ? ClosureNeed::REACH
                : ClosureNeed::NONE);
    // Only the static links a conclusion's chains take are on the loose links too.
    engine.loose = engine.loose_built != nullptr && !rule.dynamic && !rule.binary &&
                           kind_of(rule) == engine.loose_kind
                       ? engine.loose_built
                       : nullptr;
    switch (rule.method) {
    case ChainMethod::CYCLE:
        find_cycles(engine, state, places, rule, sink);
        break;
    case ChainMethod::FORCING:
        find_unary(engine, state, places, rule, sink);
        break;
    case ChainMethod::NISHIO:
        find_nishio(engine, state, places, rule, sink);
        break;
    case ChainMethod::MULTIPLE:
        find_multiple(engine, state, places, rule, sink);
        break;
    }
}

// The outer chain's offs, as deep as it reached them, for the chains nested in it.
void rests_of(const Search &search, Rests &rests) {
    std::fill(&rests.cell[0], &rests.cell[0] + CELL_COUNT, int16_t{-1});
    std::fill(&rests.unit[0][0], &rests.unit[0][0] + UNIT_COUNT * 10, int16_t{-1});
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        const auto gone = static_cast<uint16_t>(search.origin->mask[cell] & ~search.mask[cell]);
        for (int digit = 1; digit <= 9; ++digit) {
            if ((gone & digit_bit(digit)) == 0)
                continue;
            const int16_t depth = search.depth[node_of(cell, digit, false)];
            rests.cell[cell] = std::max(rests.cell[cell], depth);
            for (int8_t unit : cell_units[cell])
                rests.unit[unit][digit] = std::max(rests.unit[unit][digit], depth);
        }
    }
}

// The outer chain's origin less only the offs a conclusion may rest on: one
// resting on an off at the depth limit would lie past it. A chain whose
// strong links rest on shallower offs reads them in cells and units where
// the outer chain made no deeper off, alike here; here are more candidates,
// so its weak links and starts too. So a static search finds here whatever
// such a chain reaches. False when no off lies that deep.
bool loose_state(const Search &search, Candidates &loose) {
    loose = chain_state(search);
    bool any = false;
    for (int cell = 0; cell < CELL_COUNT; ++cell) {
        const auto gone = static_cast<uint16_t>(search.origin->mask[cell] & ~search.mask[cell]);
        for (unsigned digits = gone; digits != 0; digits &= digits - 1) {
            const int digit = std::countr_zero(digits);
            if (search.depth[node_of(cell, digit, false)] >= search.depth_limit) {
                loose.mask[cell] = static_cast<uint16_t>(loose.mask[cell] | digit_bit(digit));
                any = true;
            }
        }
    }
    return any;
}

// Nested: the loose links of the first static rule inside and what each node
// reaches on them, into the engine's loose_built, or none.
void loosen(const Search &search, Engine &engine) {
    engine.loose_built = nullptr;
    const ChainRule *rule = search.rule->nested;
    while (rule != nullptr && (rule->dynamic || rule->binary))
        rule = rule->also;
    Candidates loose;
    if (rule == nullptr || !loose_state(search, loose))
        return;
    Cells places[10];
    places_of(loose, places);
    if (!engine.loose_graph)
        engine.loose_graph = std::make_unique_for_overwrite<Graph>(); // link writes what is read
    link(*engine.loose_graph, loose, places, *rule);
    if (!engine.loose_closure)
        engine.loose_closure = std::make_unique_for_overwrite<Closure>(); // as prepare's
    Closure &closure = *engine.loose_closure;
    closure.made = ClosureNeed::NONE;
    close(closure, *engine.loose_graph, loose, ClosureNeed::REACH);
    engine.loose_kind = kind_of(*rule);
    engine.loose_built = &closure;
}

uint64_t mix(uint64_t hash, uint64_t word) {
    return std::rotl((hash ^ word) * 0x9E3779B97F4A7C15ULL, 29);
}

// A stall's slot in the memo: its entry, or the free slot it would take.
StallEntry &stall_slot(StallMemo &memo, const Search &search, uint64_t hash) {
    for (uint64_t at = hash;; ++at) {
        StallEntry &entry = memo.slots[at & (STALL_SLOTS - 1)];
        if (!entry.used ||
            (entry.hash == hash && entry.rules == search.rule->nested &&
             std::memcmp(entry.state.mask, search.mask, sizeof entry.state.mask) == 0 &&
             std::memcmp(entry.state.value, search.origin->value, sizeof entry.state.value) == 0))
            return entry;
    }
}

uint64_t stall_hash(const Search &search) {
    uint64_t hash = 0;
    for (int cell = 0; cell < CELL_COUNT; ++cell)
        hash = mix(hash, uint64_t{static_cast<uint8_t>(search.origin->value[cell])} << 16 |
                             search.mask[cell]);
    return hash;
}

// Keeps what the stall concluded, at the cost spent, forgetting all first when full.
void remember_stall(StallMemo &memo, const Search &search, uint64_t hash, const Sink &sink,
                    int64_t spent) {
    if (memo.used >= STALL_FILL || memo.pool.size() + sink.collected.size() > STALL_CONCLUSIONS) {
        for (StallEntry &entry : memo.slots)
            entry.used = false;
        memo.pool.clear();
        memo.used = 0;
    }
    if (sink.collected.size() > STALL_CONCLUSIONS)
        return;
    StallEntry &entry = stall_slot(memo, search, hash);
    entry.used = true;
    entry.hash = hash;
    entry.rules = search.rule->nested;
    entry.state = chain_state(search);
    entry.spent = spent;
    entry.first = static_cast<uint32_t>(memo.pool.size());
    entry.count = static_cast<uint32_t>(sink.collected.size());
    memo.pool.insert(memo.pool.end(), sink.collected.begin(), sink.collected.end());
    ++memo.used;
}

// What a stall kept in the memo takes for the outer chain: no node, every candidate.
constexpr uint64_t NO_NODES[NODE_WORDS] = {};
constexpr Candidates make_every_candidate() {
    Candidates every{};
    for (uint16_t &mask : every.mask)
        mask = ALL_DIGITS;
    return every;
}
constexpr Candidates EVERY_CANDIDATE = make_every_candidate();

// The techniques inside, applied on the chain's state: their conclusions
// into sink. Shared: as the memo keeps them (the targets the chain has and
// the relied offs it does not have are then dropped as they are taken).
void collect_nested(Search &search, Engine &engine, Sink &sink, bool shared) {
    const Candidates state = chain_state(search);
    Cells places[10];
    places_of(state, places);
    if (!engine.own_chains)
        engine.own_chains = std::make_shared<ChainMemo>();
    engine.chains = engine.own_chains.get();
    sink.base = sink.limit = sink.value = 0;
    sink.collect = true;
    sink.found = false;
    sink.step = nullptr;
    sink.outer = shared ? &EVERY_CANDIDATE : search.origin;
    sink.into = &search;
    sink.held = shared ? NO_NODES : search.seen;
    std::memset(sink.taken, 0, sizeof sink.taken);
    sink.collected.clear();
    loosen(search, engine);
    for (const ChainRule *inner = search.rule->nested; inner != nullptr; inner = inner->also)
        find_by_rule(engine, state, places, *inner, sink);
}

// Nested: what the techniques inside find in turn on the chain's state,
// added as nodes of the chain, each carrying the length of the chain that
// found it; a conclusion an earlier technique gave is not taken again.
bool apply_nested(Search &search, Engine &engine) {
    if (!engine.own_rests)
        engine.own_rests = std::make_unique_for_overwrite<Rests>(); // rests_of writes it all
    rests_of(search, *engine.own_rests);
    engine.rests = engine.own_rests.get();
    if (!engine.sink)
        engine.sink = std::make_unique<Sink>();
    Sink &sink = *engine.sink;
    // A conclusion rests on outer offs no deeper than the deepest, so with
    // all of them above the depth limit none is refused for its depth, nor
    // any off loosened: what the stall concludes is the memo's key's alone.
    const int16_t *const cell_rests = engine.own_rests->cell;
    const bool unlimited =
        *std::max_element(cell_rests, cell_rests + CELL_COUNT) + 1 <= search.depth_limit;
    const Conclusion *conclusions = nullptr;
    size_t count = 0;
    if (unlimited) {
        if (!engine.stalls) {
            engine.stalls = std::make_unique<StallMemo>();
            engine.stalls->slots.resize(STALL_SLOTS);
        }
        StallMemo &memo = *engine.stalls;
        const uint64_t hash = stall_hash(search);
        const StallEntry &entry = stall_slot(memo, search, hash);
        if (entry.used) {
            // Charged as its first computation was, so the budget runs out
            // where it would have.
            *engine.budget -= entry.spent;
            conclusions = memo.pool.data() + entry.first;
            count = entry.count;
        } else {
            const int64_t before = *engine.budget;
            collect_nested(search, engine, sink, true);
            // One cut short by the budget is not kept: the solve fails anyway.
            if (*engine.budget >= 0)
                remember_stall(memo, search, hash, sink, before - *engine.budget);
        }
    } else {
        collect_nested(search, engine, sink, false);
    }
    if (conclusions == nullptr) {
        conclusions = sink.collected.data();
        count = sink.collected.size();
    }
    // A relied off is the outer chain's only where its origin has the candidate.
    uint64_t origin[CANDIDATE_WORDS] = {};
    for (int cell = 0; cell < CELL_COUNT; ++cell)
        for (unsigned digits = search.origin->mask[cell]; digits != 0; digits &= digits - 1)
            set_bit(origin, cell * 9 + std::countr_zero(digits) - 1);
    bool added = false;
    for (size_t i = 0; i < count; ++i) {
        const Conclusion &conclusion = conclusions[i];
        // A node the chain has was turned down at the stall: it is not taken again.
        if (test_bit(search.seen, conclusion.target))
            continue;
        // Implied by the outer offs the nested chains rest on; by the start
        // when they rest on none.
        int16_t from[CANDIDATE_COUNT];
        int from_count = 0;
        for (int word = 0; word < CANDIDATE_WORDS; ++word)
            for (uint64_t bits = conclusion.relied[word] & origin[word]; bits != 0;
                 bits &= bits - 1)
                from[from_count++] = static_cast<int16_t>((word * 64 + std::countr_zero(bits)) * 2);
        if (from_count == 0)
            from[from_count++] = static_cast<int16_t>(search.start);
        if (!add(search, conclusion.target, from, from_count, conclusion.length))
            continue;
        added = true;
        if (search.rule->stepwise && !follow_queue(search))
            break;
    }
    return added;
}

} // namespace

int find_basic_step(const Candidates &state, int from, Step &step) {
    UnitPlaces places;
    unit_places_of(state.mask, places);
    Clean clean = {};
    Basic basic;
    if (!first_basic(state.mask, places, from, clean, nullptr, basic))
        return -1;
    const bool subset = basic.technique >= 2;
    clear_step(step, subset ? KIND_SUBSET : KIND_INTERSECTION);
    int unit = 0;
    uint16_t removed[9];
    basic_removals(state.mask, basic, unit, removed);
    for (int i = 0; i < 9; ++i)
        step.removed[unit_cells[unit][i]] = removed[i];
    step.unit = static_cast<int8_t>(basic.unit);
    step.other_unit = static_cast<int8_t>(basic.other_unit);
    step.digits = basic.digits;
    for (int i = 0; i < 9; ++i)
        if ((basic.cells >> i & 1) != 0)
            step.proof_cells[step.proof_count++] = unit_cells[basic.unit][i];
    return basic.technique;
}

NodeSet static_reach(const Candidates &state, int cell, int digit, ReachBy by) {
    static_assert(std::tuple_size_v<NodeSet> == NODE_WORDS);
    Cells places[10];
    places_of(state, places);
    int64_t budget = CHAIN_BUDGET;
    Engine engine;
    engine.budget = &budget;
    const ChainRule &rule = CELL_REGION_CHAINS;
    const int start = node_of(cell, digit, true);
    NodeSet reach{};
    if (by == ReachBy::CLOSURE) {
        prepare(engine, state, places, rule, ClosureNeed::REACH);
        nodes_of(*engine.closure, reach_row(*engine.closure, start), reach.data());
        return reach;
    }
    prepare(engine, state, places, rule, ClosureNeed::NONE);
    Search &search = workspace(engine, engine.main);
    reset(search, state, places, rule, NODE_COUNT - 1);
    start_at(search, start);
    run(search, nullptr);
    std::memcpy(reach.data(), search.seen, sizeof search.seen);
    return reach;
}

bool find_chain(const Candidates &state, const ChainRule &rule, Step &step, int64_t budget) {
    if (step.value >= step.limit)
        return false;
    auto sink = std::make_unique<Sink>();
    sink->base = step.value;
    sink->limit = step.limit;
    sink->step = &step;
    Cells places[10];
    places_of(state, places);
    Engine own;
    Engine *engine = &own;
    if (step.loop_memo != nullptr) {
        std::shared_ptr<ChainMemo> &chains = step.loop_memo->chains;
        if (!chains)
            chains = std::make_shared<ChainMemo>();
        engine = &chains->engine;
        engine->chains = chains.get();
    }
    engine->budget = &budget;
    for (const ChainRule *search = &rule; search != nullptr; search = search->also)
        find_by_rule(*engine, state, places, *search, *sink);
    if (budget < 0) {
        step.fault = "the chain search passed its budget of expansions";
        return true;
    }
    return sink->found;
}

} // namespace masugen::rate
