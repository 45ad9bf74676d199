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

#include <cstdint>

constexpr uint16_t ALL_DIGITS = 0x1FF;

// The mask of a cell's value: its digit's bit for 1..9, none for 0 or anything else.
uint16_t digit_bit(int8_t value);

// Rewrites the list and count of cell (r, c) of slot w from work_grid[w].
void update_candidates(int8_t w, int8_t r, int8_t c);

// Rewrites the list and count of cell (r, c) of slot w as the digits of allowed,
// exactly as update_candidates would for peers holding the other digits.
void store_candidates(int8_t w, int8_t r, int8_t c, uint16_t allowed);

// Records in chosen_row[w][depth] and chosen_col[w][depth] the empty cell with
// the fewest candidates, the first in row-major order among equals. A full
// grid leaves both entries as they were.
void choose_cell(int8_t w, int8_t depth);
