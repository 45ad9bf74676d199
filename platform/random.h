// A pseudo-random stream private to each thread: seeding one thread never
// disturbs another, and one seed always gives the same sequence.
#pragma once

#include <cstdint>

namespace platform_detail {
inline thread_local uint64_t random_state = 0;
}

// Starts this thread's stream afresh from the seed start.
inline void seed_random(uint32_t start) {
    // Scrambled so that the nearby seeds of neighbouring workers start far apart.
    uint64_t z = start + 0x9E3779B97F4A7C15u;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    platform_detail::random_state = z ^ (z >> 27);
}

// Next draw of this thread's stream: 0 .. 2^31 - 1. A Weyl sequence mixed by
// one 128-bit product; inline because the grid generator draws thousands of
// times per grid.
inline int32_t next_random() {
    const uint64_t z = (platform_detail::random_state += 0xA0761D6478BD642Fu);
    __extension__ using Wide = unsigned __int128;
    const Wide product = static_cast<Wide>(z) * (z ^ 0xE7037ED1A0B428DBu);
    const auto mixed = static_cast<uint64_t>(product >> 64) ^ static_cast<uint64_t>(product);
    return static_cast<int32_t>(mixed >> 33);
}
