/*
 * Builds the whole rack view in a widget fixture, feeds it pointer events and checks the messages
 * it publishes or the pixels it draws. Published messages are not fed back into the state: a test
 * sets RackFixture's state or parameters directly, rebuilds where needed and then looks at the
 * outcome. Where a test counts messages, it first throws away those from getting the pointer into
 * place.
 */
#include "faceplate/fx_rack/fx_rack_view.hpp"

#include "widget_fixture.hpp"
#include "widgets/graph_fx.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace faceplate {
namespace {

using testing::init_fx_params;
using testing::WidgetFixture;

// Row centres and controls at UI scale 1 with the rack at the window's top-left corner.
constexpr float k_first_row_y = 44.0f;
constexpr float k_row_pitch = 33.0f;
constexpr float k_grip_x = 19.0f;
constexpr float k_toggle_x = 41.0f;
constexpr float k_name_x = 100.0f;
constexpr float k_knob_x = 169.0f;

float row_y(int position) {
  return k_first_row_y + k_row_pitch * static_cast<float>(position);
}

// The rack built anew at every pass from `state`; every message as an FxRackMessage.
struct RackFixture {
  // fx and state come before f because members are initialised in order and f's builder reads both
  // through this.
  sigwork::FxParams fx = init_fx_params();
  FxRackState state;
  WidgetFixture<FxRackMessage> f{
      [this] {
        PanelCallables calls;
        // Wrapped as FxRackMessage before it goes into the any, so parameter messages carry the
        // same type as the rack's own.
        calls.on_param = [](ParamMessage m) { return std::any(FxRackMessage(m)); };
        calls.wrap_knob = [on_param = calls.on_param](Knob k, std::uint8_t) {
          return wrap_params(std::move(k), on_param);
        };
        calls.live_value = [](std::uint8_t) { return std::optional<float>(); };
        return guikit::Element<FxRackMessage>(guikit::make_map_widget(
            fx_rack_view(
                state, fx, [](FxRackMessage m) { return std::any(m); }, calls),
            [](std::any&& m) { return std::move(m); }));
      },
      {0, 0, 900, 480},
      1.0f,
      {900, 480}};
};

// The message kinds a press published, in order (the variant index).
std::vector<std::size_t> kinds(const std::vector<FxRackMessage>& messages) {
  std::vector<std::size_t> out;
  for (const FxRackMessage& m : messages) {
    if (m.index() == 3 || m.index() == 4 || m.index() == 5) continue;  // pointer tracking
    out.push_back(m.index());
  }
  return out;
}

TEST(FxRackView, APressOnARowsControlDoesNotAlsoSelectTheRow) {
  // Indices into the FxRackMessage variant; reordering its alternatives means changing these and
  // the indices skipped in kinds().
  constexpr std::size_t param = 0, select = 1, grab = 2;
  struct Case {
    const char* name;
    float x;
    std::vector<std::size_t> published;
  };
  const Case cases[] = {
      {"name", k_name_x, {select}},
      {"grip", k_grip_x, {grab}},
      {"toggle", k_toggle_x, {param, param, param}},  // begin, set, end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RackFixture r;
    r.f.move(c.x, row_y(0));
    r.f.take_messages();
    r.f.press();
    EXPECT_EQ(kinds(r.f.messages()), c.published);
    r.f.release();
  }
}

TEST(FxRackView, AnOffUnitsMixKnobTakesNoDragAndAnOnUnitsDoes) {
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on);
    RackFixture r;
    r.fx.filter.on.set_value(on);
    r.f.move(k_knob_x, row_y(0));
    r.f.take_messages();
    r.f.press();
    for (int i = 1; i <= 4; ++i) r.f.move(k_knob_x, row_y(0) - 6.0f * static_cast<float>(i));
    r.f.release();
    bool gesture = false;
    for (const FxRackMessage& m : r.f.messages()) {
      // Just the mix parameter counts, since a press on an off unit's row may publish other
      // messages.
      if (const auto* p = std::get_if<ParamMessage>(&m))
        gesture = gesture || p->param.get() == &r.fx.filter.mix;
    }
    EXPECT_EQ(gesture, on);
  }
}

// The first row (from the list's top area down) where the lifted row's accent border is.
std::optional<int> lifted_top(RackFixture& r) {
  const guikit::Image image = r.f.render();
  for (int y = 20; y < 400; ++y) {
    const guikit::Color p = image.pixel(120, y);
    // A loose match for orange: high red, middling green and low blue.
    if (p.r > 0.6f && p.g > 0.3f && p.g < 0.6f && p.b < 0.35f) return y;
  }
  return std::nullopt;
}

TEST(FxRackView, TheLiftedRowIsCentredOnThePointerAndNeverAboveTheList) {
  RackFixture r;
  r.state.dragged = 1;
  r.state.drag_y = 0.0f;
  r.f.rebuild();
  const std::optional<int> top = lifted_top(r);
  ASSERT_TRUE(top);
  struct Case {
    float drag_y;
    int below_top;
  };
  // The lifted row stays at the list's top until the pointer is half a row, 15 pixels, down. After
  // that its top is drag_y - 15, so 60 gives 45 and 115 gives 100.
  const Case cases[] = {{10.0f, 0}, {15.0f, 0}, {60.0f, 45}, {115.0f, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drag_y);
    r.state.drag_y = c.drag_y;
    r.f.rebuild();
    // Comparing the optional itself makes a missing border a failed check rather than a bad
    // dereference.
    EXPECT_EQ(lifted_top(r), *top + c.below_top);
  }
}

TEST(FxRackView, RowsUnderTheLiftedRowStillSeeThePointer) {
  RackFixture r;
  r.state.dragged = 1;
  // drag_y counts from the list's top at y 29, which is the first row's centre 44 less half a row.
  // Row 4's centre is 44 + 4 * 33 = 176, so drag_y is 147.
  r.state.drag_y = row_y(4) - 29.0f;  // the lifted row over row 4
  // The pointer has to be in row 3 first, or there would be no row to leave.
  r.f.move(k_name_x, row_y(3));
  r.f.rebuild();
  r.f.take_messages();
  r.f.move(k_name_x, row_y(4));
  std::vector<FxRackMessage> seen = r.f.take_messages();
  bool left_3 = false, entered_4 = false;
  for (const FxRackMessage& m : seen) {
    if (const auto* l = std::get_if<fx_rack::LeaveSlot>(&m)) left_3 = left_3 || l->slot == 3;
    if (const auto* e = std::get_if<fx_rack::EnterSlot>(&m)) entered_4 = entered_4 || e->slot == 4;
  }
  EXPECT_TRUE(left_3);
  EXPECT_TRUE(entered_4);
}

TEST(FxRackView, TheChainPanelIs240WideWithItsHintAtTheFoot) {
  RackFixture r;
  const guikit::Image image = r.f.render();
  const auto alpha = [&](int x, int y) { return image.pixel(x, y).a; };
  EXPECT_GT(alpha(239, 300), 0.9f);  // the chain panel
  EXPECT_EQ(alpha(241, 300), 0.0f);  // the 3-pixel gap
  EXPECT_GT(alpha(243, 300), 0.9f);  // the detail panel
  // The hint's ink in the panel's lowest 30 rows; nothing between it and the last row.
  const auto ink = [&](int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 5; x < 200; ++x) n += image.pixel(x, y).r > 0.25f ? 1 : 0;
    return n;
  };
  EXPECT_GT(ink(450, 480), 20);
  // The last row's centre is 44 + 7 * 33 = 275, so this covers pixel rows 295 to 439.
  EXPECT_EQ(ink(static_cast<int>(row_y(7)) + 20, 440), 0);
}

}  // namespace
}  // namespace faceplate
