#pragma once
// One key contact of an organ keyboard: its closing delay along the key travel, its bounce
// windows and its conduction level moving with a slew. Audio thread (built with its keyboard).

#include <array>
#include <cstdint>

namespace sigwork {

// What every key press and release is handed: the key-click amount and the key travel times.
struct KeyContactSettings {
  float click_amount = 0.5f;    // the "click" parameter, clamped to 0..1 where it scales
  float fast_travel = 0.0005f;  // seconds of key travel at velocity 1
  float slow_travel = 0.004f;   // seconds of key travel at velocity 0
};

struct BounceWindow {
  float start = 0.0f;  // seconds after arrival
  float end = 0.0f;
};

struct KeyContact {
  static constexpr std::size_t k_max_bounces = 3;
  // Slew floor in seconds (the slew at click 1).
  static constexpr float k_min_slew = 0.000045f;

  std::array<BounceWindow, k_max_bounces> bounce_windows{};
  float level = 0.0f;          // conduction 0..1
  float contact_gain = 1.0f;   // multiplies level in the busbar levels
  float position = 0.0f;       // 0..1 along the key travel; fixed at construction
  float slew = 0.003f;         // seconds, time constant of the level's movement
  float elapsed = 0.0f;        // seconds since the last press or release
  float closing_delay = 0.0f;  // seconds from press or release to switching
  float bounce_depth = 0.0f;
  std::uint8_t bounces = 0;  // valid bounce windows, 0..3
  bool pressed = false;
  bool arrived = true;
  bool listed = false;  // in its keyboard's active list

  // Advances by dt seconds with the slew coefficient; true once the contact has settled at
  // its final level (more than 1.6 ms after arrival and within 1e-4 of it).
  bool step(float dt, float coef) noexcept;
};

}  // namespace sigwork
