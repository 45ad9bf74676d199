// The uniqueness solver by depth-first backtracking, fewest candidates first.
//
// Depth is the number of filled cells of work_grid[w] when a call chooses its
// cell, GIVEN_COUNT for the first call and 80 for the call that fills the
// last empty cell; chosen_row/chosen_col[w][depth] name that cell. Between
// two candidates the cell is overwritten, not cleared; it is cleared once,
// after its last candidate, so that a call that runs to its end leaves the
// grid as it found it.
//
// The search keeps, on its own stack, the digits held by each cell's row,
// column and box; a cell's candidates and their count follow from those in a
// few operations, and all 81 counts at once in vector registers. So it reads
// and writes no candidate list while it runs, and the tables still end as if
// every empty peer's list had been refreshed at every step: a search that
// runs to its end leaves the lists of the empty cells as they were, and after
// a verdict of 2 (the grid full) each cell gets the list it had when it was
// chosen. A placed digit is never held in its units already (it came from
// the cell's candidates), so placing and clearing both flip its bit.
#include "construct/solver.h"

#include <array>
#include <cstring>
#include <emmintrin.h>

#include "construct/candidates.h"
#include "slots/slots.h"

SlotTable<uint32_t> solve_calls;

namespace {

constexpr int LANES = 16;        // byte lanes per vector register, 8 of 16 bits
constexpr int PADDED_CELLS = 96; // 81 cells in whole vectors
constexpr uint8_t FILLED = 0xFF; // above every count: a filled cell is never the fewest

struct Units {
    int8_t row, column, box;
};

constexpr std::array<Units, CELL_COUNT> make_units() {
    std::array<Units, CELL_COUNT> units{};
    for (int n = 0; n < CELL_COUNT; ++n) {
        const int r = n / GRID_SIDE, c = n % GRID_SIDE;
        units[static_cast<size_t>(n)] = {
            static_cast<int8_t>(r), static_cast<int8_t>(c),
            static_cast<int8_t>(r / BOX_SIDE * BOX_SIDE + c / BOX_SIDE)};
    }
    return units;
}
constexpr std::array<Units, CELL_COUNT> UNITS = make_units();

struct alignas(16) Search {
    // Per cell, the digits held in its row, its column and its box.
    uint16_t row_held[PADDED_CELLS], column_held[PADDED_CELLS], box_held[PADDED_CELLS];
    uint8_t filled[PADDED_CELLS];         // FILLED for a filled cell and for the padding, else 0
    int8_t path_cell[CELL_COUNT];         // per depth, the cell chosen on the current path
    uint16_t path_candidates[CELL_COUNT]; // and its candidates when it was chosen
    int8_t w;
    bool not_unique; // the search ended on meeting a second solution
    uint32_t calls;
};

uint16_t candidates_of(const Search &search, int8_t n) {
    const auto i = static_cast<size_t>(n);
    const auto held =
        static_cast<uint16_t>(search.row_held[i] | search.column_held[i] | search.box_held[i]);
    return static_cast<uint16_t>(~held & ALL_DIGITS);
}

// Flips the digits of change in the masks of every cell sharing a row, a
// column or a box with cell n. Placing a digit and clearing it are both
// flips, since the search places only digits that the units do not hold.
void flip(Search &search, int8_t n, uint16_t change) {
    const Units &units = UNITS[static_cast<size_t>(n)];
    const int row_start = units.row * GRID_SIDE;
    for (int c = 0; c < GRID_SIDE; ++c)
        search.row_held[row_start + c] ^= change;
    for (int r = 0; r < GRID_SIDE; ++r)
        search.column_held[r * GRID_SIDE + units.column] ^= change;
    const int box_start =
        units.row / BOX_SIDE * BOX_SIDE * GRID_SIDE + units.column / BOX_SIDE * BOX_SIDE;
    for (int r = 0; r < BOX_SIDE; ++r)
        for (int c = 0; c < BOX_SIDE; ++c)
            search.box_held[box_start + r * GRID_SIDE + c] ^= change;
}

// Writes cell n of the grid and keeps the masks in step.
void set_cell(Search &search, int8_t n, int8_t value) {
    const Units &units = UNITS[static_cast<size_t>(n)];
    int8_t &cell = work_grid[search.w][units.row][units.column];
    flip(search, n, static_cast<uint16_t>(digit_bit(cell) ^ digit_bit(value)));
    cell = value;
    search.filled[static_cast<size_t>(n)] = value != 0 ? FILLED : 0;
}

__m128i load(const void *lanes) {
    return _mm_load_si128(static_cast<const __m128i *>(lanes));
}

// The free digits of the 8 cells from start, one 16-bit lane each.
__m128i free_digits(const Search &search, int start) {
    const __m128i held =
        _mm_or_si128(_mm_or_si128(load(search.row_held + start), load(search.column_held + start)),
                     load(search.box_held + start));
    return _mm_andnot_si128(held, _mm_set1_epi16(ALL_DIGITS));
}

// Per cell of the 16 from start, its count of candidates when empty,
// FILLED otherwise. Digits 1..8 are counted as bytes, twice the lanes of
// 16-bit words, and digit 9 added on.
__m128i choice_keys(const Search &search, int start) {
    const __m128i first = free_digits(search, start),
                  second = free_digits(search, start + LANES / 2);
    const __m128i low_byte = _mm_set1_epi16(0xFF);
    __m128i v = _mm_packus_epi16(_mm_and_si128(first, low_byte), _mm_and_si128(second, low_byte));
    const __m128i nine = _mm_packus_epi16(_mm_srli_epi16(first, 8), _mm_srli_epi16(second, 8));
    v = _mm_sub_epi8(v, _mm_and_si128(_mm_srli_epi16(v, 1), _mm_set1_epi8(0x55)));
    v = _mm_add_epi8(_mm_and_si128(v, _mm_set1_epi8(0x33)),
                     _mm_and_si128(_mm_srli_epi16(v, 2), _mm_set1_epi8(0x33)));
    v = _mm_and_si128(_mm_add_epi8(v, _mm_srli_epi16(v, 4)), _mm_set1_epi8(0x0F));
    return _mm_or_si128(_mm_add_epi8(v, nine), load(search.filled + start));
}

// The empty cell with the fewest candidates, the first in row-major order
// among equals, as choose_cell picks it from the count table; -1 when none is empty.
int8_t fewest_candidates(const Search &search) {
    constexpr int VECTORS = PADDED_CELLS / LANES;
    __m128i keys[VECTORS];
    __m128i smallest = _mm_set1_epi8(-1);
    for (int k = 0; k < VECTORS; ++k) {
        keys[k] = choice_keys(search, k * LANES);
        smallest = _mm_min_epu8(smallest, keys[k]);
    }
    smallest = _mm_min_epu8(smallest, _mm_srli_si128(smallest, 8));
    smallest = _mm_min_epu8(smallest, _mm_srli_si128(smallest, 4));
    smallest = _mm_min_epu8(smallest, _mm_srli_si128(smallest, 2));
    smallest = _mm_min_epu8(smallest, _mm_srli_si128(smallest, 1));
    const int fewest = _mm_cvtsi128_si32(smallest) & 0xFF;
    if (fewest == FILLED)
        return -1;
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(fewest));
    for (int k = 0;; ++k) {
        const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(keys[k], wanted));
        if (hits != 0)
            return static_cast<int8_t>(k * LANES + __builtin_ctz(static_cast<unsigned>(hits)));
    }
}

void search_from(Search &search, int8_t depth) {
    const int8_t w = search.w;
    ++search.calls;
    const int8_t n = fewest_candidates(search);
    if (n >= 0) {
        chosen_row[w][depth] = UNITS[static_cast<size_t>(n)].row;
        chosen_col[w][depth] = UNITS[static_cast<size_t>(n)].column;
    }
    if (!race_is_on() || n < 0)
        return;
    const uint16_t allowed = candidates_of(search, n);
    search.path_cell[depth] = n;
    search.path_candidates[depth] = allowed;
    // Lowest bit first: candidates in ascending order.
    for (uint16_t left = allowed; left != 0; left = static_cast<uint16_t>(left & (left - 1))) {
        if (!race_is_on())
            return;
        set_cell(search, n, static_cast<int8_t>(__builtin_ctz(left) + 1));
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
                search.not_unique = true;
                return;
            }
            ++solution_count[w];
        }
        const bool last = (left & (left - 1)) == 0;
        if (last)
            set_cell(search, n, 0);
    }
}

} // namespace

void solve_from(int8_t w, int8_t depth) {
    Search search{};
    search.w = w;
    // The givens may clash, so their digits are gathered per unit with OR,
    // not flipped.
    uint16_t row[GRID_SIDE] = {}, column[GRID_SIDE] = {}, box[GRID_SIDE] = {};
    for (const Units &units : UNITS) {
        const uint16_t bit = digit_bit(work_grid[w][units.row][units.column]);
        row[units.row] |= bit;
        column[units.column] |= bit;
        box[units.box] |= bit;
    }
    for (size_t n = CELL_COUNT; n < PADDED_CELLS; ++n)
        search.filled[n] = FILLED; // padding lanes are never chosen
    for (size_t n = 0; n < CELL_COUNT; ++n) {
        const Units &units = UNITS[n];
        search.row_held[n] = row[units.row];
        search.column_held[n] = column[units.column];
        search.box_held[n] = box[units.box];
        search.filled[n] = work_grid[w][units.row][units.column] != 0 ? FILLED : 0;
    }
    search_from(search, depth);
    // A second solution ends the search with the grid full, every cell on the
    // path filled: each keeps the list it had when it was chosen.
    if (search.not_unique) {
        for (int d = depth; d < CELL_COUNT; ++d) {
            const Units &units = UNITS[static_cast<size_t>(search.path_cell[d])];
            store_list(candidates[w][units.row][units.column],
                       candidate_count[w][units.row][units.column], search.path_candidates[d]);
        }
    }
    solve_calls[w] = search.calls;
}
