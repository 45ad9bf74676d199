// Candidate lists of the empty cells of a working grid, and the choice of the
// cell the solver fills next.
//
// A cell's list, candidates[w][r][c], holds in its first candidate_count[w][r][c]
// entries, ascending, the digits that none of its 20 peers (row, column, box)
// holds in work_grid[w]; the cell's own content is not consulted. Entry i from
// the count on holds i + 1 when digit i + 1 is a candidate and 0 otherwise;
// nothing reads those entries. The solver refreshes the list of every empty
// peer of each cell it fills, changes or clears, so the list of an empty cell
// is current whenever it is read; a filled cell's list is stale and unread.
//
// Digit sets are 9-bit masks, bit d - 1 standing for digit d.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "run/slots.h"

constexpr uint16_t ALL_DIGITS = 0x1FF;

namespace candidates_detail {
// A list and its count exactly as crossing out and packing leave them: the
// candidates packed at the front, entry i past the count still i + 1 or 0.
struct alignas(16) PackedList {
    int8_t list[DIGIT_COUNT];
    int8_t count;
};

constexpr std::array<PackedList, ALL_DIGITS + 1> make_lists() {
    std::array<PackedList, ALL_DIGITS + 1> lists{};
    for (int allowed = 0; allowed <= ALL_DIGITS; ++allowed) {
        PackedList &packed = lists[static_cast<size_t>(allowed)];
        for (int i = 0; i < DIGIT_COUNT; ++i)
            packed.list[i] = static_cast<int8_t>((allowed >> i & 1) != 0 ? i + 1 : 0);
        for (int i = 0; i < DIGIT_COUNT; ++i)
            if (packed.list[i] > 0)
                packed.list[packed.count++] = packed.list[i];
    }
    return lists;
}
inline constexpr std::array<PackedList, ALL_DIGITS + 1> LISTS = make_lists();

constexpr std::array<uint16_t, 256> make_digit_bits() {
    std::array<uint16_t, 256> bits{};
    for (int d = 1; d <= DIGIT_COUNT; ++d)
        bits[static_cast<size_t>(d)] = static_cast<uint16_t>(1u << (d - 1));
    return bits;
}
inline constexpr std::array<uint16_t, 256> DIGIT_BITS = make_digit_bits();
} // namespace candidates_detail

// The mask of a cell's value: its digit's bit for 1..9, none for 0 or anything else.
inline uint16_t digit_bit(int8_t value) {
    return candidates_detail::DIGIT_BITS[static_cast<uint8_t>(value)];
}

// Writes the list and count of the digits of allowed to list and count,
// exactly as update_candidates would for peers holding the other digits.
// Inline: the solver calls it for every empty peer of every cell it fills.
inline void store_list(int8_t list[DIGIT_COUNT], int8_t &count, uint16_t allowed) {
    const candidates_detail::PackedList &packed = candidates_detail::LISTS[allowed & ALL_DIGITS];
    std::memcpy(list, packed.list, DIGIT_COUNT);
    count = packed.count;
}

// Rewrites the list and count of cell (r, c) of slot w from work_grid[w].
void update_candidates(int8_t w, int8_t r, int8_t c);

// Records in chosen_row[w][depth] and chosen_col[w][depth] the empty cell with
// the fewest candidates, the first in row-major order among equals. A full
// grid leaves both entries as they were.
void choose_cell(int8_t w, int8_t depth);
