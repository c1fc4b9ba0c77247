// The generator's shared numbers: pi in the two precisions it computes in, and its random generator.
#pragma once
#include <cstdint>
#include <numbers>

namespace datagen {

constexpr double kPi = std::numbers::pi;
// The same, for the painters and the synthesiser, which compute in float.
constexpr float kPiFloat = std::numbers::pi_v<float>;

// A small deterministic generator (xorshift32), so every build makes the same
// pictures and sounds.
class Rng {
public:
    explicit Rng(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    float Uniform() { return float(Next() >> 8) / 16777216.0f; }                // 0 <= v < 1
    float Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }      // lo <= v < hi
    float Signed() { return float(int32_t(Next())) * (1.0f / 2147483648.0f); }  // -1 <= v < 1

private:
    uint32_t state_;
};

}  // namespace datagen
