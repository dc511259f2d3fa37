#pragma once
// Deterministic random number generators: SplitMix64 as published (seeding) and the 32-bit
// xorshift (13, 17, 5) used for per-sample and per-key draws. Pure arithmetic; any thread.

#include <cstdint>

namespace sigwork {

// The SplitMix64 output function (the mix applied after the state increment).
constexpr std::uint64_t splitmix64_mix(std::uint64_t z) noexcept {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// One SplitMix64 step: advances the state by the golden-ratio increment and returns the
// next output.
constexpr std::uint64_t splitmix64_next(std::uint64_t& state) noexcept {
  state += 0x9E3779B97F4A7C15ull;
  return splitmix64_mix(state);
}

// The first output of a SplitMix64 seeded with `seed`.
constexpr std::uint64_t splitmix64_first(std::uint64_t seed) noexcept {
  return splitmix64_next(seed);
}

// One xorshift32 step; the new state is the drawn value. A zero state stays zero.
constexpr std::uint32_t xorshift32_next(std::uint32_t& state) noexcept {
  std::uint32_t x = state;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  state = x;
  return x;
}

// A 32-bit draw as a float in [0, 1] (values close to 2^32 round to 1.0).
constexpr float unit_from_u32(std::uint32_t x) noexcept {
  return static_cast<float>(x) * (1.0f / 4294967296.0f);
}

// A 32-bit draw read as a signed integer, scaled to [-1, 1).
constexpr float signed_unit_from_u32(std::uint32_t x) noexcept {
  return static_cast<float>(static_cast<std::int32_t>(x)) * (1.0f / 2147483648.0f);
}

}  // namespace sigwork
