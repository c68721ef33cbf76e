// Random streams for the quality render, independent of the screen saver's
// generator: xoshiro256** seeded through splitmix64, so that every
// (seed, image, chunk) triple gets its own well-mixed stream.
#pragma once

#include <cstdint>

namespace velk {

class SampleStream {
public:
    // The stream of one chunk of one image of a seed.
    SampleStream(std::uint32_t seed, std::uint32_t image, std::uint64_t chunk)
    {
        std::uint64_t mix = (std::uint64_t{seed} << 32 | image) ^ (chunk * 0xD1B54A32D192ED03ull);
        for (std::uint64_t& word : state_)
            word = splitmix64(mix);
    }

    // The next 64 random bits.
    std::uint64_t next()
    {
        const std::uint64_t result = rotate(state_[1] * 5, 7) * 9;
        const std::uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = rotate(state_[3], 45);
        return result;
    }

    // Word i (0 to 3) of the generator's state.
    std::uint64_t state(int i) const { return state_[i]; }

    // A uniform real in [0, 1), from the top 53 bits.
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

    // A uniform whole number in 0 to bound − 1 (the top 32 bits, scaled).
    std::uint32_t below(std::uint32_t bound) { return static_cast<std::uint32_t>(((next() >> 32) * bound) >> 32); }

private:
    static std::uint64_t rotate(std::uint64_t value, int bits) { return value << bits | value >> (64 - bits); }

    static std::uint64_t splitmix64(std::uint64_t& state)
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    std::uint64_t state_[4];
};

}  // namespace velk
