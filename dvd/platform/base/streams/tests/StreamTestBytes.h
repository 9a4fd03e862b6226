// Byte vectors and exception capture shared by the stream tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

#include "dvd/tree/diagnostics/KV_X.h"

namespace streamtest {

// n bytes from a Mersenne twister seeded with `seed`: the same bytes for the same seed.
inline std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed = 1) {
    std::vector<uint8_t> v(n);
    std::mt19937 rng(seed);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

// n bytes counting up from `first`, wrapping after 255.
inline std::vector<uint8_t> Iota(size_t n, uint8_t first = 0) {
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), first);
    return v;
}

// The parts one after the other.
inline std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The engine exception's domain and code, or {0, 0} when the call raises nothing.
template <class F> std::pair<uint32_t, int32_t> Raised(F&& call) {
    try {
        call();
    } catch (const KV_X& e) {
        return {e.GetDomain(), e.GetError()};
    }
    return {0, 0};
}

} // namespace streamtest
