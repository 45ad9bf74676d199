// Candidate lists of the empty cells of a working grid, and the choice of the
// cell the solver fills next.
//
// A cell's list, candidates[w][r][c], holds in its first candidate_count[w][r][c]
// entries, ascending, the digits that none of its 20 peers (row, column, box)
// holds in work_grid[w]; the cell's own content is not consulted. The entries
// after those are never read. The solver refreshes the list of every empty
// peer of each cell it fills, changes or clears, so the list of an empty cell
// is current whenever it is read; a filled cell's list is stale and unread.
#pragma once

#include <cstdint>

// Rewrites the list and count of cell (r, c) of slot w from work_grid[w].
void update_candidates(int8_t w, int8_t r, int8_t c);

// Records in chosen_row[w][depth] and chosen_col[w][depth] the empty cell with
// the fewest candidates, the first in row-major order among equals. A full
// grid leaves both entries as they were.
void choose_cell(int8_t w, int8_t depth);
