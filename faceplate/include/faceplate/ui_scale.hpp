// The editor's UI scale: a per-thread cell that holds the window's scale while a view
// tree is built, and the rounding helpers that views size themselves with. UI thread.
#pragma once

namespace faceplate {

// Logical size of the editor at scale 1.
inline constexpr float k_base_width = 900.0f;
inline constexpr float k_base_height = 580.0f;

// One scale factor per thread, 1.0 until set.
struct UiScale {
  float value = 1.0f;
};

// The calling thread's cell.
UiScale& ui_scale_cell();

// Sets the calling thread's scale for its lifetime and puts the old value back when it
// ends, also when building the view throws.
class ScopedUiScale {
 public:
  explicit ScopedUiScale(float scale);
  ~ScopedUiScale();
  ScopedUiScale(const ScopedUiScale&) = delete;
  ScopedUiScale& operator=(const ScopedUiScale&) = delete;

 private:
  float previous_;
};

// The scale of a window of size (width, height) over a base size: the smaller of the two
// ratios (a ratio that is not a number gives way to the other), clamped to 1.0..1.75;
// 1.0 when a base is not positive or the ratio is not finite.
float ui_scale_for_size(float width, float height, float base_width, float base_height);

// x times the calling thread's scale, rounded to the nearest whole number, halves away
// from zero.
float scaled(float x);
float scaled_12();
float scaled_10();
float scaled_8();
float scaled_6();
float scaled_4();

}  // namespace faceplate
