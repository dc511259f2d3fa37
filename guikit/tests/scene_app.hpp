// A scripted scene for the repaint tests: a column of fixed panels, each drawn a different
// way (plain quad, shadowed bordered quad, text, direct frame, cached geometry, translated
// and clipped quad, two overlapping quads, a live bar that asks for a frame of its own area
// on each refresh), from values the tests change between frames. A WindowMoved to (0, 0)
// (the frame timer's refresh) rebuilds the view unless the application calls it current.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "demo_app.hpp"
#include "guikit/canvas.hpp"
#include "guikit/flex.hpp"
#include "guikit/renderer.hpp"
#include "guikit/subscription.hpp"

namespace guikit::testing {

// A fixed-size widget that draws with a function of its bounds; a live one asks for a frame of
// its bounds alone on every refresh (it draws live data).
class Painted : public Widget {
 public:
  Painted(Size size, std::function<void(Renderer&, const Rectangle&)> draw, bool live = false)
      : size_(size), draw_(std::move(draw)), live_(live) {}
  Sizing size() const override { return {Length::fixed(size_.width), Length::fixed(size_.height)}; }
  Node layout(Tree&, const Limits& limits) override { return Node(limits.resolve(size(), {})); }
  void update(Tree&, const Event& event, Layout layout, Cursor, Shell& shell,
              const Rectangle&) override {
    if (live_ && event.is_refresh()) shell.request_redraw_of(layout.bounds());
  }
  void draw(const Tree&, Renderer& renderer, const DrawStyle&, Layout layout, Cursor,
            const Rectangle&) const override {
    draw_(renderer, layout.bounds());
  }

 private:
  Size size_;
  std::function<void(Renderer&, const Rectangle&)> draw_;
  bool live_;
};

class LivePainted final : public Painted {
 public:
  LivePainted(Size size, std::function<void(Renderer&, const Rectangle&)> draw)
      : Painted(size, std::move(draw), true) {}
};

struct Scene {
  static constexpr float k_panel_height = 36;
  static constexpr float k_spacing = 6;
  static constexpr int k_panels = 8;
  static constexpr int k_live_panel = 7;
  // Logical bounds of panel `i` in the window.
  static Rectangle panel(int i) {
    return {0, i * (k_panel_height + k_spacing), 300, k_panel_height};
  }

  Color plain{0.2f, 0.4f, 0.8f, 1};
  Color shadow{0, 0, 0, 0.6f};
  std::string text = "Level 3";
  float arc = 1.0f;
  float knob = 0.25f;
  float shifted = 40;
  bool swapped = false;
  float live = 0.3f;  // read while drawing: the live bar's length, 0..1
  Cache knob_cache;
  float cached_knob = -1;
};

// A Demo whose view draws `scene`.
inline Quad quad_at(const Rectangle& bounds) {
  Quad q;
  q.bounds = bounds;
  return q;
}

inline void show_scene(Demo& app, Scene& scene) {
  app.build = [&scene](Demo&, Size) -> Element<Msg> {
    const Size size{300, Scene::k_panel_height};
    Flex f = Flex::column().spacing(Scene::k_spacing);
    std::move(f).push(Painted(size, [&scene](Renderer& r, const Rectangle& b) {
      r.fill_quad(quad_at({b.x + 4, b.y + 4, 120, b.height - 8}), scene.plain);
    }));
    std::move(f).push(Painted(size, [&scene](Renderer& r, const Rectangle& b) {
      Quad q = quad_at({b.x + 12, b.y + 8, 160, b.height - 20});
      q.border = {Color{0.9f, 0.9f, 0.9f, 1}, 1.5f, Radius::all(6)};
      q.shadow = {scene.shadow, {0, 2}, 4};
      r.fill_quad(q, Gradient(3.14159f, {{0, Color{0.3f, 0.3f, 0.35f, 1}}, {1, k_black}}));
    }));
    std::move(f).push(Painted(size, [&scene](Renderer& r, const Rectangle& b) {
      Text t;
      t.content = scene.text;
      t.size = 14;
      // Clipped to far more than its panel, as widgets clip their texts to the viewport.
      r.fill_text(t, {b.x + 8, b.y + 8}, k_white, {0, 0, 2000, 2000});
    }));
    std::move(f).push(Painted(size, [&scene](Renderer& r, const Rectangle& b) {
      Frame frame(r, {b.x + 100, b.y, b.height, b.height});
      const Point c = frame.center();
      frame.fill(Path().circle(c, 12), Color{0.1f, 0.1f, 0.12f, 1});
      frame.stroke(Path().arc(c, 15, 2.356f, 2.356f + scene.arc),
                   Stroke::solid(Color{1, 0.54f, 0.24f, 1}, 3, LineCap::Round));
    }));
    std::move(f).push(Painted(size, [&scene](Renderer& r, const Rectangle& b) {
      if (scene.cached_knob != scene.knob) {
        scene.knob_cache.clear();
        scene.cached_knob = scene.knob;
      }
      const Geometry& g = scene.knob_cache.draw(r, {30, 30}, [&scene](Frame& face) {
        face.fill_rectangle({0, 0, 30 * scene.knob, 30}, Color{0.8f, 0.8f, 0.2f, 1});
      });
      r.draw_geometry(g, {b.x + 200, b.y + 3});
    }));
    std::move(f).push(Painted(size, [&scene](Renderer& r, const Rectangle& b) {
      r.with_translation({20, 0}, [&] {
        r.with_layer({b.x, b.y, 100, b.height}, [&] {
          r.fill_quad(quad_at({b.x + scene.shifted, b.y + 6, 60, 24}), Color{0.2f, 0.8f, 0.3f, 1});
        });
      });
    }));
    std::move(f).push(Painted(size, [&scene](Renderer& r, const Rectangle& b) {
      const Quad first = quad_at({b.x + 10, b.y + 4, 50, 28});
      const Quad second = quad_at({b.x + 40, b.y + 4, 50, 28});
      const Color red{0.9f, 0.2f, 0.2f, 1}, blue{0.2f, 0.2f, 0.9f, 0.7f};
      r.fill_quad(scene.swapped ? second : first, scene.swapped ? blue : red);
      r.fill_quad(scene.swapped ? first : second, scene.swapped ? red : blue);
    }));
    std::move(f).push(LivePainted(size, [&scene](Renderer& r, const Rectangle& b) {
      r.fill_quad(quad_at({b.x + 6, b.y + 5.5f, 280 * scene.live, 25}), Color{1, 0.54f, 0.24f, 1});
    }));
    return Element<Msg>(std::move(f));
  };
  app.subscribe = [](Demo&) {
    return Subscription<Msg>::listen_with([](const Event& e, EventStatus) -> std::optional<Msg> {
      if (e.is_refresh()) return Msg{"tick"};
      return std::nullopt;
    });
  };
}

}  // namespace guikit::testing
