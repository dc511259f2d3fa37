#include "faceplate/panels/fx_panel_view.hpp"
#include "faceplate/panels/sync_toggle.hpp"
#include "faceplate/panels/xy_axis_row.hpp"
#include "widget_fixture.hpp"
#include "widgets/graph_fx.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace faceplate {
namespace {

using testing::init_fx_params;
using testing::WidgetFixture;

// Panel callables whose editor message is the ParamMessage itself, with an optional route
// on one slot.
PanelCallables plain_calls(std::optional<std::pair<std::uint8_t, float>> route = std::nullopt) {
  PanelCallables calls;
  calls.on_param = [](ParamMessage m) { return std::any(m); };
  calls.wrap_knob = [on_param = calls.on_param](Knob k, std::uint8_t) {
    return wrap_params(std::move(k), on_param);
  };
  calls.live_value = [route](std::uint8_t slot) -> std::optional<float> {
    if (route && route->first == slot) return route->second;
    return std::nullopt;
  };
  return calls;
}

TEST(SyncToggle, TurnsSyncOnAtAQuarterNoteAndOffToTheFreeRate) {
  struct Case {
    const char* name;
    int sync;
    float written;
  };
  const Case cases[] = {
      {"free", 0, 5.0f / 12.0f},
      {"synced to 1/8", 8, 0.0f},
      {"synced to 4/1", 1, 0.0f},
      {"synced to 1/32", 12, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sigwork::FxParams fx = init_fx_params();
    fx.chorus.sync.set_index(c.sync);
    WidgetFixture<> f([&] { return sync_toggle(fx.chorus.sync); }, {0, 0, 60, 30});
    const guikit::Rectangle b = f.element_bounds();
    f.click(b.x + b.width / 2, b.y + b.height / 2);
    ASSERT_EQ(f.messages().size(), 1u);
    const ParamMessage& m = f.messages()[0];
    EXPECT_EQ(m.kind, ParamMessage::Kind::SetOnce);
    EXPECT_EQ(m.param.get(), &fx.chorus.sync);
    EXPECT_NEAR(m.value, c.written, 1e-6);
  }
}

TEST(SyncToggle, TurningSyncOffLeavesTheFreeRateWhereItWas) {
  sigwork::FxParams fx = init_fx_params();
  fx.chorus.rate.set_value(3.5f);
  fx.chorus.sync.set_index(k_quarter_note);
  WidgetFixture<> f([&] { return sync_toggle(fx.chorus.sync); }, {0, 0, 60, 30});
  const guikit::Rectangle b = f.element_bounds();
  f.click(b.x + b.width / 2, b.y + b.height / 2);
  ASSERT_EQ(f.messages().size(), 1u);
  fx.chorus.sync.set_normalized_value(f.messages()[0].value);
  EXPECT_EQ(fx.chorus.sync.index(), 0);
  EXPECT_FLOAT_EQ(fx.chorus.rate.value(), 3.5f);
}

TEST(XyAxisRow, OffersEveryKnobButTheOtherAxisOne) {
  sigwork::FxParams fx = init_fx_params();
  const std::vector<sigwork::FxKnob> knobs = fx.knobs_for(2);  // chorus
  ASSERT_GE(knobs.size(), 3u);
  for (std::size_t left_out = 0; left_out < knobs.size(); ++left_out) {
    SCOPED_TRACE(left_out);
    const std::vector<PickChoice> options = collect_other_options(knobs, left_out);
    ASSERT_EQ(options.size(), knobs.size() - 1);
    std::size_t expected = 0;
    for (const PickChoice& o : options) {
      if (expected == left_out) ++expected;
      EXPECT_EQ(o.index, expected);
      EXPECT_EQ(o.fmt(), knobs[expected].label);
      ++expected;
    }
  }
}

TEST(XyAxisRow, AChoiceWritesOnlyItsOwnAxis) {
  // The chorus pad on knobs 0 (x) and 1 (y); the X row offers 0, 2, 3, ... and the Y row
  // 1, 2, 3, ...: the second option of each names knob 2.
  struct Case {
    const char* letter;
    bool x_axis;
  };
  const Case cases[] = {{"X", true}, {"Y", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    sigwork::FxParams fx = init_fx_params();
    sigwork::FxPadParams& pad = fx.pads[2];
    pad.x.set_value(0);
    pad.y.set_value(1);
    const std::vector<sigwork::FxKnob> knobs = fx.knobs_for(2);
    const PanelCallables calls = plain_calls();
    plugkit::IntParam& axis = c.x_axis ? pad.x : pad.y;
    WidgetFixture<> f(
        [&] {
          const AxisRowContext context{knobs, &calls, theme::ACCENT};
          return guikit::Element<ParamMessage>(guikit::make_map_widget(
              xy_axis_row(context, axis, c.x_axis ? 0 : 1, c.x_axis ? 1 : 0, c.letter),
              [](std::any&& m) { return std::move(m); }));
        },
        {0, 0, 300, 23}, 1.0f, {300, 300});
    const float row = 11.0f * 1.3f + 8.0f;  // a menu row: one line and the padding
    const guikit::Rectangle b = f.element_bounds();
    f.click(60, b.y + b.height / 2);
    f.click(60, b.y + b.height + 1 + row * 1.5f);
    ASSERT_EQ(f.messages().size(), 1u);
    const ParamMessage& m = f.messages()[0];
    EXPECT_EQ(m.kind, ParamMessage::Kind::SetOnce);
    EXPECT_EQ(m.param.get(), &axis);
    EXPECT_NEAR(m.value, axis.preview_normalized(2), 1e-6);
  }
}

// Filter modes (4), distortion shapes and reverb types (3), delay types (4).
TEST(EffectPanel, AValueBeyondTheOptionsShowsTheFirst) {
  struct Case {
    int value;
    std::size_t count;
    std::size_t shown;
  };
  const Case cases[] = {{0, 4, 0}, {3, 4, 3}, {4, 4, 0},  {7, 4, 0},
                        {2, 3, 2}, {3, 3, 0}, {-1, 3, 0}, {255, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(shown_option(c.value, c.count), c.shown);
  }
}

TEST(EffectPanel, GraphsShowTheLiveValueUnderARouteAndTempoRatesAt120Bpm) {
  sigwork::FxParams fx = init_fx_params();
  fx.filter.cutoff.set_value(1000.0f);
  const PanelCallables free = plain_calls();
  const PanelCallables routed = plain_calls(std::pair<std::uint8_t, float>{0, 1.0f});
  EXPECT_FLOAT_EQ(shown_value(free, fx.filter.cutoff, 0), 1000.0f);
  EXPECT_FLOAT_EQ(shown_value(routed, fx.filter.cutoff, 0), 20000.0f);            // the live top
  EXPECT_FLOAT_EQ(shown_value(routed, fx.filter.res, 1), fx.filter.res.value());  // no route
  EXPECT_FLOAT_EQ(shown_value(routed, fx.filter.cutoff, 255), 1000.0f);           // not a target
  // The stored value stays: the knob's arc keeps it.
  EXPECT_FLOAT_EQ(fx.filter.cutoff.value(), 1000.0f);

  struct Case {
    const char* name;
    int sync;
    float hz;
  };
  const Case cases[] = {{"1/4", 5, 2.0f}, {"1/1", 3, 0.5f}, {"free", 0, 0.75f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx.chorus.rate.set_value(0.75f);
    fx.chorus.sync.set_index(c.sync);
    EXPECT_NEAR(display_rate_hz(free, fx.chorus.rate, fx.chorus.sync, 6), c.hz, 1e-4);
  }
}

// The panel drawn offscreen at 640 x 380, as the rack's detail panel holds it.
constexpr float k_panel_width = 640.0f;
constexpr float k_panel_height = 380.0f;
guikit::Image panel_image(sigwork::FxParams& fx, std::uint8_t kind, const PanelCallables& calls) {
  WidgetFixture<std::any> f(
      [&] {
        return guikit::Element<std::any>(
            guikit::make_map_widget(fx_panel_view(kind, fx, theme::ACCENT, calls, std::nullopt),
                                    [](std::any&& m) { return std::move(m); }));
      },
      {0, 0, k_panel_width, k_panel_height}, 1.0f, {k_panel_width, k_panel_height});
  return f.render();
}

std::vector<guikit::Color> panel_pixels(sigwork::FxParams& fx, std::uint8_t kind,
                                        const PanelCallables& calls, guikit::Rectangle region) {
  const guikit::Image image = panel_image(fx, kind, calls);
  std::vector<guikit::Color> out;
  for (int y = static_cast<int>(region.y); y < region.y + region.height; y += 2)
    for (int x = static_cast<int>(region.x); x < region.x + region.width; x += 2)
      out.push_back(image.pixel(x, y));
  return out;
}

TEST(EffectPanel, TheGraphFollowsTheFilterModeAndARoute) {
  const guikit::Rectangle graph{0, 0, 300, 250};
  sigwork::FxParams fx = init_fx_params();
  fx.filter.cutoff.set_value(1000.0f);
  const auto low = panel_pixels(fx, 0, plain_calls(), graph);
  fx.filter.mode.set_index(1);
  EXPECT_NE(panel_pixels(fx, 0, plain_calls(), graph), low);
  fx.filter.mode.set_index(0);
  EXPECT_EQ(panel_pixels(fx, 0, plain_calls(), graph), low);
  // A route holding the cutoff's live value at its stored one draws the same curve; one
  // moving it elsewhere draws another.
  const float stored = static_cast<float>(fx.filter.cutoff.normalized_value());
  EXPECT_EQ(panel_pixels(fx, 0, plain_calls(std::pair<std::uint8_t, float>{0, stored}), graph),
            low);
  EXPECT_NE(panel_pixels(fx, 0, plain_calls(std::pair<std::uint8_t, float>{0, 0.9f}), graph), low);
}

// The controls row lies at the panel's foot, as high as a labelled knob (54), its controls
// at its top. Every control keeps its width and the free width goes to the gaps: half a
// share at each end and a whole share between two controls. The knobs (48 wide, the face's
// track ring 33 across its centre row) show where the row put them.
TEST(EffectPanel, SpreadsItsControlsWithEndGapsHalfTheInnerOnes) {
  struct Case {
    const char* name;
    std::uint8_t kind;
    std::vector<float> widths;  // the controls, left to right
    std::vector<bool> knob;     // which of them are knobs
  };
  const Case cases[] = {
      {"reverb: type selector and four knobs", 5, {104, 48, 48, 48, 48}, {0, 1, 1, 1, 1}},
      {"filter: mode selector and two knobs", 0, {180, 48, 48}, {0, 1, 1}},
      {"eq: nine knobs", 6, std::vector<float>(9, 48.0f), std::vector<bool>(9, true)},
      {"rotary: two selectors and three knobs", 7, {150, 110, 48, 48, 48}, {0, 0, 1, 1, 1}},
  };
  const float knob_y = k_panel_height - 54.0f + 18.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sigwork::FxParams fx = init_fx_params();
    const guikit::Image image = panel_image(fx, c.kind, plain_calls());
    float free = k_panel_width;
    for (float w : c.widths) free -= w;
    const float share = free / static_cast<float>(c.widths.size());
    float left = share / 2.0f;
    for (std::size_t i = 0; i < c.widths.size(); ++i) {
      const float centre = left + c.widths[i] / 2.0f;
      left += c.widths[i] + share;
      if (!c.knob[i]) continue;
      SCOPED_TRACE(i);
      int first = -1, last = -1;
      for (int x = static_cast<int>(centre) - 24; x < static_cast<int>(centre) + 24; ++x) {
        if (image.pixel(x, static_cast<int>(knob_y)).g < 0.13f) continue;
        if (first < 0) first = x;
        last = x;
      }
      ASSERT_GE(first, 0);
      EXPECT_NEAR(last + 1 - first, 33, 2);
      EXPECT_NEAR((first + last + 1) / 2.0f, centre, 1.5f);
    }
  }
}

}  // namespace
}  // namespace faceplate
