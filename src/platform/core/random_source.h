#pragma once
// Random integers from one generator that tests can seed.
#include <cstdint>
#include <random>

namespace cr {

class RandomSource {
  public:
    explicit RandomSource(std::uint64_t seed = 0x5eed) : engine_(seed) {}
    void seed(std::uint64_t seed) { engine_.seed(seed); }
    // An integer in the half-open range [lo, hi); lo when the range is empty.
    int range(int lo, int hi);
    // A float in [lo, hi).
    float rangeFloat(float lo, float hi);

  private:
    std::mt19937_64 engine_;
};

inline int RandomSource::range(int lo, int hi) {
    if (hi <= lo + 1) return lo;
    // Our own mapping (not std::uniform_int_distribution) so a seed gives the same sequence with
    // any standard library.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
    const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    std::uint64_t r = engine_();
    while (r >= limit)
        r = engine_();
    return static_cast<int>(static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(r % span));
}

inline float RandomSource::rangeFloat(float lo, float hi) {
    const double unit = static_cast<double>(engine_() >> 11) * (1.0 / 9007199254740992.0);
    return lo + static_cast<float>(unit) * (hi - lo);
}

}  // namespace cr
