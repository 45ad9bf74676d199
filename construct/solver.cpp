// The uniqueness solver by depth-first backtracking, fewest candidates first.
//
// Depth is the number of filled cells of work_grid[w] when a call chooses its
// cell, GIVEN_COUNT for the first call and 80 for the call that fills the
// last empty cell; chosen_row/chosen_col[w][depth] name that cell. Between
// two candidates the cell is overwritten, not cleared; it is cleared once,
// after its last candidate, so that a call that runs to its end leaves the
// grid and the lists of the empty cells as it found them.
//
// Alongside the slot tables the search keeps, on its own stack, the digits
// each row, column and box holds, so that refreshing a peer's list costs a
// few operations instead of a scan of its 20 peers. A placed digit is never
// held by a peer (it came from the cell's current list), so placing sets its
// bit and clearing removes it without counting.
#include "construct/solver.h"

#include <array>
#include <cstring>

#include "construct/candidates.h"
#include "run/slots.h"

uint32_t solve_calls[WORKER_COUNT];

namespace {

constexpr int8_t PEER_COUNT = 20;

struct CellUnits {
    int8_t row, column, box;
};

constexpr std::array<CellUnits, CELL_COUNT> make_units() {
    std::array<CellUnits, CELL_COUNT> units{};
    for (int n = 0; n < CELL_COUNT; ++n) {
        const int r = n / GRID_SIDE, c = n % GRID_SIDE;
        units[static_cast<size_t>(n)] = {
            static_cast<int8_t>(r), static_cast<int8_t>(c),
            static_cast<int8_t>(r / BOX_SIDE * BOX_SIDE + c / BOX_SIDE)};
    }
    return units;
}
constexpr std::array<CellUnits, CELL_COUNT> UNITS = make_units();

// Each cell's 20 peers; the order of refreshes does not matter, since a
// refresh reads only the grid, which refreshes leave alone.
constexpr std::array<std::array<int8_t, PEER_COUNT>, CELL_COUNT> make_peers() {
    std::array<std::array<int8_t, PEER_COUNT>, CELL_COUNT> peers{};
    for (int n = 0; n < CELL_COUNT; ++n) {
        int k = 0;
        for (int m = 0; m < CELL_COUNT; ++m) {
            const CellUnits a = UNITS[static_cast<size_t>(n)], b = UNITS[static_cast<size_t>(m)];
            if (m != n && (a.row == b.row || a.column == b.column || a.box == b.box))
                peers[static_cast<size_t>(n)][static_cast<size_t>(k++)] = static_cast<int8_t>(m);
        }
    }
    return peers;
}
constexpr std::array<std::array<int8_t, PEER_COUNT>, CELL_COUNT> PEERS = make_peers();

struct Search {
    int8_t w;
    uint16_t row[GRID_SIDE], column[GRID_SIDE], box[GRID_SIDE]; // digits held per unit
    uint32_t calls;
};

void hold(Search &search, int8_t n, uint16_t bit) {
    const CellUnits &units = UNITS[static_cast<size_t>(n)];
    search.row[units.row] |= bit;
    search.column[units.column] |= bit;
    search.box[units.box] |= bit;
}

void release(Search &search, int8_t n, uint16_t bit) {
    const CellUnits &units = UNITS[static_cast<size_t>(n)];
    const auto keep = static_cast<uint16_t>(~bit);
    search.row[units.row] &= keep;
    search.column[units.column] &= keep;
    search.box[units.box] &= keep;
}

// Writes cell n of the grid and keeps the unit masks in step.
void set_cell(Search &search, int8_t n, int8_t value) {
    const CellUnits &units = UNITS[static_cast<size_t>(n)];
    int8_t &cell = work_grid[search.w][units.row][units.column];
    release(search, n, digit_bit(cell));
    cell = value;
    hold(search, n, digit_bit(value));
}

void refresh_empty_peers(const Search &search, int8_t n) {
    for (int8_t p : PEERS[static_cast<size_t>(n)]) {
        const CellUnits &units = UNITS[static_cast<size_t>(p)];
        if (work_grid[search.w][units.row][units.column] != 0)
            continue;
        const uint16_t held =
            search.row[units.row] | search.column[units.column] | search.box[units.box];
        store_candidates(search.w, units.row, units.column, static_cast<uint16_t>(~held));
    }
}

void search_from(Search &search, int8_t depth) {
    const int8_t w = search.w;
    ++search.calls;
    choose_cell(w, depth);
    if (!race_is_on())
        return;
    const int8_t row = chosen_row[w][depth];
    const int8_t column = chosen_col[w][depth];
    const auto n = static_cast<int8_t>(row * GRID_SIDE + column);
    // The chosen cell stays filled below, so nothing rewrites its list meanwhile.
    const int8_t count = candidate_count[w][row][column];
    for (int8_t i = 0; i < count; ++i) {
        if (!race_is_on())
            return;
        set_cell(search, n, candidates[w][row][column][i]);
        refresh_empty_peers(search, n);
        if (!race_is_on())
            return;
        if (depth + 1 < CELL_COUNT)
            search_from(search, static_cast<int8_t>(depth + 1));
        if (solution_count[w] == 2)
            return;
        if (!race_is_on())
            return;
        if (depth == CELL_COUNT - 1) {
            if (std::memcmp(work_grid[w], solution_grid[w], sizeof work_grid[w]) != 0) {
                solution_count[w] = 2;
                return;
            }
            ++solution_count[w];
        }
        if (i == count - 1) {
            set_cell(search, n, 0);
            refresh_empty_peers(search, n);
        }
    }
}

} // namespace

void solve_from(int8_t w, int8_t depth) {
    Search search{};
    search.w = w;
    for (int8_t n = 0; n < CELL_COUNT; ++n)
        hold(search, n,
             digit_bit(work_grid[w][UNITS[static_cast<size_t>(n)].row]
                                [UNITS[static_cast<size_t>(n)].column]));
    search_from(search, depth);
    // Stored once per attempt, not per call: neighbouring workers share its cache line.
    solve_calls[w] = search.calls;
}
