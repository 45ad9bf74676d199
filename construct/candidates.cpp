// Candidate lists from digit masks and a table of every list, and the cell
// choice by a vector scan of one slot's 81 cells.
#include "construct/candidates.h"

#include <array>
#include <cstring>
#include <emmintrin.h>

#include "run/slots.h"

namespace {

// A list and its count exactly as the crossing-out and packing of the design
// leave them: the candidates packed at the front, entry i past the count
// still i + 1 or 0.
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
constexpr std::array<PackedList, ALL_DIGITS + 1> LISTS = make_lists();

constexpr std::array<uint16_t, 256> make_digit_bits() {
    std::array<uint16_t, 256> bits{};
    for (int d = 1; d <= DIGIT_COUNT; ++d)
        bits[static_cast<size_t>(d)] = static_cast<uint16_t>(1u << (d - 1));
    return bits;
}
constexpr std::array<uint16_t, 256> DIGIT_BITS = make_digit_bits();

constexpr int LANES = 16;
// Six loads cover 81 cells; the last starts at 65 so that no load leaves the slot.
constexpr int LOAD_STARTS[] = {0, 16, 32, 48, 64, CELL_COUNT - LANES};

__m128i load(const int8_t *cells, int start) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(cells + start));
}

// Per cell its count when empty, 0xFF when filled: the unsigned minimum then
// is the fewest candidates of an empty cell.
__m128i choice_keys(const int8_t *grid, const int8_t *counts, int start) {
    const __m128i filled =
        _mm_xor_si128(_mm_cmpeq_epi8(load(grid, start), _mm_setzero_si128()), _mm_set1_epi8(-1));
    return _mm_or_si128(load(counts, start), filled);
}

__m128i smallest_byte_everywhere(__m128i keys) {
    keys = _mm_min_epu8(keys, _mm_srli_si128(keys, 8));
    keys = _mm_min_epu8(keys, _mm_srli_si128(keys, 4));
    keys = _mm_min_epu8(keys, _mm_srli_si128(keys, 2));
    keys = _mm_min_epu8(keys, _mm_srli_si128(keys, 1));
    return _mm_set1_epi8(static_cast<char>(_mm_cvtsi128_si32(keys) & 0xFF));
}

} // namespace

uint16_t digit_bit(int8_t value) {
    return DIGIT_BITS[static_cast<uint8_t>(value)];
}

void store_candidates(int8_t w, int8_t r, int8_t c, uint16_t allowed) {
    const PackedList &packed = LISTS[allowed & ALL_DIGITS];
    std::memcpy(candidates[w][r][c], packed.list, DIGIT_COUNT);
    candidate_count[w][r][c] = packed.count;
}

void update_candidates(int8_t w, int8_t r, int8_t c) {
    uint16_t held = 0;
    for (int8_t i = 0; i < GRID_SIDE; ++i) {
        if (i != c)
            held |= digit_bit(work_grid[w][r][i]);
        if (i != r)
            held |= digit_bit(work_grid[w][i][c]);
    }
    const int8_t top = static_cast<int8_t>(r / BOX_SIDE * BOX_SIDE);
    const int8_t left = static_cast<int8_t>(c / BOX_SIDE * BOX_SIDE);
    // Box cells in the cell's row or column were taken in above.
    for (int8_t br = top; br < top + BOX_SIDE; ++br)
        for (int8_t bc = left; bc < left + BOX_SIDE; ++bc)
            if (br != r && bc != c)
                held |= digit_bit(work_grid[w][br][bc]);
    store_candidates(w, r, c, static_cast<uint16_t>(~held));
}

void choose_cell(int8_t w, int8_t depth) {
    const int8_t *grid = &work_grid[w][0][0];
    const int8_t *counts = &candidate_count[w][0][0];
    __m128i keys[std::size(LOAD_STARTS)];
    __m128i smallest = _mm_set1_epi8(-1);
    for (size_t k = 0; k < std::size(LOAD_STARTS); ++k) {
        keys[k] = choice_keys(grid, counts, LOAD_STARTS[k]);
        smallest = _mm_min_epu8(smallest, keys[k]);
    }
    smallest = smallest_byte_everywhere(smallest);
    if (_mm_cvtsi128_si32(smallest) == -1)
        return; // no empty cell
    for (size_t k = 0; k < std::size(LOAD_STARTS); ++k) {
        const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(keys[k], smallest));
        if (hits != 0) {
            const int n = LOAD_STARTS[k] + __builtin_ctz(static_cast<unsigned>(hits));
            chosen_row[w][depth] = static_cast<int8_t>(n / GRID_SIDE);
            chosen_col[w][depth] = static_cast<int8_t>(n % GRID_SIDE);
            return;
        }
    }
}
