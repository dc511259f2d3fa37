// A dense editor-like view for the GUI benchmarks: a header with a scope whose trace moves
// at every refresh tick, 150 controls (gradient faces with shadows, borders, labels and
// values, cached knob faces) and a footer at 900 x 580 logical pixels.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "guikit/button.hpp"
#include "guikit/canvas.hpp"
#include "guikit/container.hpp"
#include "guikit/flex.hpp"
#include "guikit/label.hpp"
#include "guikit/runtime.hpp"
#include "guikit/space.hpp"
#include "guikit/subscription.hpp"

namespace guikit::bench {

// Builds a fixed, repeatable screen of 150 knob buttons under a header whose sine trace is the one
// part that changes from tick to tick. A tick reaches `update` from the window-move filter or from
// a button press, advances the phase, and the next `view` hands that phase to a new trace widget.
// Widgets are rebuilt by each `view`, while a knob's drawn geometry lives in the widget tree, so a
// knob whose value is unchanged can reuse it.
struct Tick {};

constexpr Color k_field{0.149f, 0.165f, 0.188f, 1};
constexpr Color k_face_low{0.106f, 0.118f, 0.133f, 1};
constexpr Color k_panel{0.039f, 0.043f, 0.051f, 1};
constexpr Color k_text{0.914f, 0.922f, 0.933f, 1};
constexpr Color k_muted{0.604f, 0.627f, 0.659f, 1};
constexpr Color k_accent{1.0f, 0.541f, 0.239f, 1};

// A knob face: track, value arc and pointer, cached per knob in its tree state.
class KnobFace final : public Widget {
 public:
  KnobFace(float value, float size) : value_(value), size_(size) {}
  Sizing size() const override { return {Length::fixed(size_), Length::fixed(size_)}; }
  Node layout(Tree&, const Limits& limits) override { return Node(limits.resolve(size(), {})); }
  // The tag, the state made below and the type read back in `draw` must all name the same `State`.
  TreeTag tag() const override { return TreeTag::of<State>(); }
  TreeState state() const override { return TreeState::make<State>(); }
  void draw(const Tree& tree, Renderer& renderer, const DrawStyle&, Layout layout, Cursor,
            const Rectangle&) const override {
    // `draw` gets a const tree, yet the cache has to be filled while drawing, hence the cast.
    State& s = const_cast<State&>(tree.get<State>());
    // The drawing depends on the value, so a new value must drop the cached geometry before the
    // cache is asked for it; otherwise the old arc would stay on screen.
    if (s.value != value_) {
      s.cache.clear();
      s.value = value_;
    }
    const Rectangle b = layout.bounds();
    const Geometry& g = s.cache.draw(renderer, b.size(), [&](Frame& f) {
      const Point c = f.center();
      // The inset leaves room for the 3 wide stroke: at size 18 the radius is 6, so the stroke
      // reaches 7.5 of the 9 available.
      const float r = b.width * 0.5f - 3;
      f.fill(Path().circle(c, r - 4), Gradient(3.14159f, {{0, k_field}, {1, k_face_low}}));
      f.stroke(Path().arc(c, r, 2.356f, 7.069f),
               Stroke::solid(Color{0.227f, 0.247f, 0.275f, 1}, 3, LineCap::Round));
      // The value sweeps 4.712 radians (270 degrees) from 2.356, the track's own start: 0.5 ends
      // at 4.712, halfway, and 1 ends at 7.068, the track's end.
      f.stroke(Path().arc(c, r, 2.356f, 2.356f + 4.712f * value_),
               Stroke::solid(k_accent, 3, LineCap::Round));
      const float a = 2.356f + 4.712f * value_;
      f.stroke(Path::line(c, {c.x + std::cos(a) * (r - 6), c.y + std::sin(a) * (r - 6)}),
               Stroke::solid(k_text, 2, LineCap::Round));
    });
    renderer.draw_geometry(g, b.position());
  }

 private:
  struct State {
    Cache cache;
    // Outside the 0..1 range of the values, so the first draw stores the real one.
    float value = -1;
  };
  float value_;
  float size_;
};

// A scope: a 112 x 32 well with a trace drawn straight onto the window, shifted by `phase`.
class ScopeTrace final : public Widget {
 public:
  explicit ScopeTrace(float phase) : phase_(phase) {}
  Sizing size() const override { return {Length::fixed(112), Length::fixed(32)}; }
  Node layout(Tree&, const Limits& limits) override { return Node(limits.resolve(size(), {})); }
  void draw(const Tree&, Renderer& renderer, const DrawStyle&, Layout layout, Cursor,
            const Rectangle&) const override {
    const Rectangle b = layout.bounds();
    Quad well;
    well.bounds = b;
    well.border = {Color{0, 0, 0, 0.45f}, 1, Radius::all(4)};
    renderer.fill_quad(well, k_face_low);
    Frame frame(renderer, b);
    Path trace;
    // Gives 55 points, 2 pixels apart. With the offset of 2 they span 2 to 110 of the 112 width,
    // and y stays within 4 to 28 of the 32 height.
    for (int x = 0; x <= 108; x += 2) {
      const Point p{2.0f + x, 16 + 12 * std::sin(x * 0.11f + phase_)};
      if (x == 0)
        trace.move_to(p);
      else
        trace.line_to(p);
    }
    frame.stroke(trace, Stroke::solid(k_accent, 1.5f, LineCap::Round, LineJoin::Round));
  }

 private:
  float phase_;
};

inline ButtonStyle face_style(ButtonStatus status) {
  ButtonStyle s;
  // Hovering brightens the top stop alone; the other statuses share one look.
  const float lift = status == ButtonStatus::Hovered ? 0.08f : 0.0f;
  s.background =
      Gradient(3.14159f, {{0, Color{k_field.r + lift, k_field.g + lift, k_field.b + lift, 1}},
                          {0.12f, k_field},
                          {1, k_face_low}});
  s.text_color = k_muted;
  s.border = {Color{0, 0, 0, 0.45f}, 1, Radius::all(6)};
  s.shadow = {Color{0, 0, 0, 0.45f}, {0, 1}, 2};
  return s;
}

class DenseView final : public Program<Tick> {
 public:
  Task<Tick> update(Tick) override {
    // At 0.11 radians per pixel, a step of 0.3 shifts the trace left by about 2.7 pixels.
    phase_ += 0.3f;
    return Task<Tick>::none();
  }
  // The refresh tick (the frame timer's move to (0, 0) while audio runs) moves the scope.
  Subscription<Tick> subscription() override {
    return Subscription<Tick>::listen_with([](const Event& e, EventStatus) -> std::optional<Tick> {
      // Moves to any other position give no message and leave the scope still.
      if (e.kind == EventKind::WindowMoved && e.position == Point{0, 0}) return Tick{};
      return std::nullopt;
    });
  }
  Element<Tick> view(Size window) override {
    Flex rows = Flex::column();
    // The result is discarded and `rows` is used again below, so this relies on the setters
    // changing the object in place.
    std::move(rows).spacing(6).padding(Padding::all(8));
    ContainerStyle header;
    header.background = Gradient(3.14159f, {{0, Color{0.067f, 0.075f, 0.086f, 1}}, {1, k_panel}});
    std::move(rows).push(
        Container(
            row(Label("QUARVENT").font(Font::geist(Weight::Semibold)).text_size(14).color(k_text),
                Space::with_width(Length::fill()),
                Label("Init Continental").text_size(12).color(k_text),
                Space::with_width(Length::fixed(12)), ScopeTrace(phase_))
                .align_items(Alignment::Center))
            .width(Length::fill())
            .padding(Padding::symmetric(6, 10))
            .style(header));
    // Runs on across the rows, from 0 to 149, so a knob's value depends only on its place and is
    // the same in every `view`.
    int n = 0;
    for (int r = 0; r < 10; ++r) {
      Flex line = Flex::row();
      std::move(line).spacing(6);
      for (int c = 0; c < 15; ++c, ++n) {
        // Keeps the fraction: control 1 gets 0.137 and shows 13 %, control 8 wraps from 1.096 to
        // 0.096 and shows 9 %.
        const float value = std::fmod(n * 0.137f, 1.0f);
        std::move(line).push(
            Button(column(KnobFace(value, 18),
                          Label("Drive").text_size(8).font(Font::geist(Weight::Medium)),
                          Label(std::to_string(int(value * 100)) + " %")
                              .text_size(8)
                              .font(Font::mono())
                              .color(k_text))
                       .align_items(Alignment::Center)
                       .spacing(1))
                .on_press(Tick{})
                .width(Length::fill())
                .padding(Padding::symmetric(2, 2))
                .style(face_style));
      }
      // The finished row is handed over here; the next pass starts with a new one.
      std::move(rows).push(std::move(line));
    }
    ContainerStyle body;
    body.background = k_panel;
    return Container(std::move(rows))
        .width(Length::fixed(window.width))
        .height(Length::fixed(window.height))
        .style(body);
  }

 private:
  float phase_ = 0;
};

}  // namespace guikit::bench
