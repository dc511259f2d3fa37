// The rotary control: a round face with a 270-degree value arc bound to one parameter.
// Vertical drags and the wheel change the value, a double click or Ctrl-click resets it;
// with modulation decorations it also drags a route's amount on a ring around the face,
// and in assign mode it publishes the writes that set up or remove a route. Its messages
// are ParamMessage values. Built by its creators field by field; UI thread.
#pragma once

#include "faceplate/drag_cursor.hpp"
#include "faceplate/gesture_guard.hpp"
#include "faceplate/theme.hpp"

#include <guikit/canvas.hpp>
#include <guikit/click.hpp>
#include <guikit/widget.hpp>
#include <plugkit/float_param.hpp>
#include <plugkit/param_ref.hpp>
#include <sigwork/params/param_write.hpp>

#include <optional>
#include <string_view>
#include <vector>

namespace faceplate {

// The normalised range a modulation route sweeps, in the colours of the routes' sources.
struct KnobModRange {
  std::vector<guikit::Color> colors;
  float lo = 0.0f;
  float hi = 0.0f;
};

// Modulation-assign mode: the knob is a target for the selected modulation source.
struct KnobAssign {
  std::vector<sigwork::ParamWrite> commit_writes;  // create the route (drag)
  std::vector<sigwork::ParamWrite> click_writes;   // add or remove the route (click)
  plugkit::FloatParam* amount_param = nullptr;     // the route's amount, dragged
};

struct Knob final : guikit::Widget {
  // A float parameter, or the tempo-division (SyncDivision) enumerated parameter: the
  // latter sets whole divisions, one per wheel line, and shows the division's name.
  plugkit::ParamRef param;
  float diameter = 36.0f;                 // side of the face square, logical pixels
  std::optional<std::string_view> label;  // caption under the face; static text
  guikit::Font label_font = guikit::Font::geist();
  float text_size = 11.0f;  // caption and value text
  bool show_value = false;  // an unlabelled knob shows its value text under the face
  guikit::Color accent = theme::ACCENT;
  bool bipolar = false;  // the value arc grows from the top (value 0.5)
  bool disabled = false;
  bool outline = false;                         // solid 1-pixel circle in `accent`
  std::optional<guikit::Color> dashed_outline;  // dashed 1-pixel circle in this colour
  std::optional<float> live_value;              // normalised, a dot on the ring
  std::optional<KnobModRange> mod_range;
  plugkit::FloatParam* ring_param = nullptr;  // a route's amount, dragged on the ring
  std::optional<KnobAssign> assign;

  guikit::Sizing size() const override;
  guikit::Node layout(guikit::Tree& tree, const guikit::Limits& limits) override;
  void draw(const guikit::Tree& tree, guikit::Renderer& renderer, const guikit::DrawStyle& style,
            guikit::Layout layout, guikit::Cursor cursor,
            const guikit::Rectangle& viewport) const override;
  guikit::TreeTag tag() const override;
  guikit::TreeState state() const override;
  void update(guikit::Tree& tree, const guikit::Event& event, guikit::Layout layout,
              guikit::Cursor cursor, guikit::Shell& shell,
              const guikit::Rectangle& viewport) override;
  guikit::Interaction mouse_interaction(const guikit::Tree& tree, guikit::Layout layout,
                                        guikit::Cursor cursor,
                                        const guikit::Rectangle& viewport) const override;
};

// Whether the pointer lies on the modulation ring (1.5 pixels either side of radius
// d/2 - 6); never for a disabled knob or one without both a ring parameter and a range.
bool knob_ring_hit(const Knob& knob, const guikit::Rectangle& bounds, guikit::Cursor cursor);

// The look the cached face is drawn for; a change of any field redraws it.
struct KnobFaceKey {
  guikit::Color accent;
  float value = 0.0f;  // modulated normalised value, clamped to 0..1
  bool hot = false;
  bool dragging = false;
  bool disabled = false;
  bool bipolar = false;
  friend bool operator==(const KnobFaceKey&, const KnobFaceKey&) = default;
};

// The drawn face and what it was drawn for.
struct KnobFaceCache {
  std::optional<KnobFaceKey> key;
  guikit::Rectangle square;
  guikit::Cache cache;
};

// A drag of a modulation amount: the ring, or an assign press that crossed its threshold.
struct KnobRingDrag {
  DragCursor cursor;
  float value = 0.0f;
  plugkit::ParamRef param;
};

// The knob's tree state. Destroyed while a drag runs, it shows every hidden cursor once and
// hands the open gesture over to be ended (see GestureGuard).
struct KnobState {
  std::optional<guikit::Click> last_click;
  std::optional<DragCursor> drag;     // the value drag
  float drag_value = 0.0f;            // normalised, carried by the value drag
  std::optional<DragCursor> pending;  // an assign press not yet moved 3 pixels
  float pending_travel = 0.0f;        // |dx| + |dy| of the pending press
  // Drawing happens on a const tree; the cache is the one part it changes.
  mutable KnobFaceCache face_cache;
  std::optional<KnobRingDrag> ring_drag;
  guikit::Modifiers modifiers;
  float wheel_accum = 0.0f;  // wheel movement not yet turned into a value change
  bool ring_hovered = false;
  bool hovered = false;
  GestureGuard value_gesture;
  GestureGuard ring_gesture;
};

}  // namespace faceplate
