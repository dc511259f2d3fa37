/*
 * Calls the style functions with fixed inputs and compares everything they return with expected
 * values. Container and button styles are first copied into one common Record, so a single
 * comparison serves both kinds. The first test walks a table whose rows pair a deferred style call
 * with the record it should give; the second compares each style's disabled result with its own
 * active result and so needs no expected values.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "faceplate/button_styles.hpp"
#include "faceplate/container_styles.hpp"
#include "faceplate/preset_view_styles.hpp"
#include "faceplate/theme.hpp"

namespace faceplate {
namespace {

using guikit::Background;
using guikit::ButtonStatus;
using guikit::Color;
using guikit::Radius;
using namespace theme;

constexpr ButtonStatus k_active = ButtonStatus::Active;
constexpr ButtonStatus k_hovered = ButtonStatus::Hovered;
constexpr ButtonStatus k_pressed = ButtonStatus::Pressed;
constexpr ButtonStatus k_disabled = ButtonStatus::Disabled;

// Stands for the absence of a border colour in the expected records. The comparison looks at the
// colour even when the border width is 0, so rows without a border must still match it.
constexpr Color k_none = guikit::k_transparent;
// The three channels differ from one another, so a style that mixed them up would fail.
constexpr Color k_chip{0.3f, 0.6f, 0.9f, 1.0f};  // a captured colour
// FIELD_BG and FACE_LOW lifted 0.08 towards white; PANEL_BG and TROUGH sunk 0.55 towards
// black.
constexpr Color k_field_lifted{0.217098f, 0.231529f, 0.253176f, 1.0f};
// Lifting moves each channel that share of the remaining way to 1 and leaves alpha alone. For the
// red here, 0.105882 + 0.08 * (1 - 0.105882) = 0.177412.
constexpr Color k_face_lifted{0.177412f, 0.188235f, 0.202667f, 1.0f};
// Sinking by 0.55 leaves 0.45 of each channel: a red of 0.039216 becomes 0.017647. Alpha stays 1.
constexpr Color k_panel_sunk{0.017647f, 0.019412f, 0.022941f, 1.0f};
constexpr Color k_trough_sunk{0.024706f, 0.026471f, 0.030000f, 1.0f};

// What a style gives the toolkit, container and button records alike.
struct Record {
  Background background;
  // Empty means the style sets no text colour of its own, which is different from setting a
  // transparent one.
  std::optional<Color> text;
  Color border = k_none;
  float border_width = 0;
  Radius radius;
  guikit::Shadow shadow;
  bool snap = true;
};

// Values are matched to Record's members by position. Adding or moving a member means changing
// both overloads and rec in step, since some neighbours could swap without a compile error.
Record record(const guikit::ContainerStyle& s) {
  return {s.background,    s.text_color, s.border.color, s.border.width,
          s.border.radius, s.shadow,     s.snap};
}
Record record(const guikit::ButtonStyle& s) {
  return {s.background,    s.text_color, s.border.color, s.border.width,
          s.border.radius, s.shadow,     s.snap};
}

// Builds a two-stop gradient at an angle of pi. The stops need not span the whole range:
// vertical(FACE_LOW, 0, MENU_BG, 0.4f) has its last stop at 0.4. Stops are later compared by
// index, so the top one has to come first.
Background vertical(Color top, float top_at, Color bottom, float bottom_at) {
  return guikit::Gradient(3.14159265f, {{top_at, top}, {bottom_at, bottom}});
}
// A sunk face is the raised one with its two colours swapped, so mixing up the two in a style
// changes both stops and fails the comparison.
const Background k_raised = vertical(FIELD_BG, 0, FACE_LOW, 1);
const Background k_sunk = vertical(FACE_LOW, 0, FIELD_BG, 1);
// The lifted pairs lighten both stops by the same share and keep their order. The table expects
// them for hovered faces and for some pressed ones.
const Background k_raised_lifted = vertical(k_field_lifted, 0, k_face_lifted, 1);
const Background k_sunk_lifted = vertical(k_face_lifted, 0, k_field_lifted, 1);
// In the table each k_raised or k_raised_lifted face carries this shadow and no k_sunk or
// k_sunk_lifted face does, so a style that changes its face has to change the shadow with it.
const guikit::Shadow k_drop{{0, 0, 0, 0.45f}, {0, 1}, 2};

// A record built from the parts a table row names.
Record rec(Background background, std::optional<Color> text, float radius, bool snap,
           guikit::Shadow shadow = {}, Color border = k_none, float border_width = 0) {
  // One radius goes to all four corners, and the defaults mean no shadow and no border. Rows with
  // uneven corners pass 0 here and replace it through with_radius.
  return {std::move(background), text, border, border_width, Radius::all(radius), shadow, snap};
}
// Works on its own copy of the record and overwrites all four corners, including those that should
// stay square.
Record with_radius(Record r, Radius radius) {
  r.radius = radius;
  return r;
}

// The tolerance takes in the rounding of the six-decimal constants above, at most 5e-7, plus float
// error. One step of an 8-bit channel is about 0.0039, so a colour that is off by a single step
// still fails.
void expect_same_color(Color a, Color b) {
  EXPECT_NEAR(a.r, b.r, 2e-6f);
  EXPECT_NEAR(a.g, b.g, 2e-6f);
  EXPECT_NEAR(a.b, b.b, 2e-6f);
  EXPECT_NEAR(a.a, b.a, 2e-6f);
}

void expect_background(const Background& actual, const Background& expected) {
  // The kinds must agree before std::get below, which would throw on a mismatch. ASSERT leaves
  // only this function, so the caller goes on to compare the other fields. For a background that
  // is neither a colour nor a gradient, this is the whole check.
  ASSERT_EQ(actual.index(), expected.index());
  if (const Color* c = std::get_if<Color>(&expected))
    expect_same_color(std::get<Color>(actual), *c);
  if (const guikit::Gradient* g = std::get_if<guikit::Gradient>(&expected)) {
    const guikit::Gradient& a = std::get<guikit::Gradient>(actual);
    EXPECT_FLOAT_EQ(a.angle(), g->angle());
    // Equal counts keep stop(i) within range for both gradients in the loop.
    ASSERT_EQ(a.stop_count(), g->stop_count());
    for (std::size_t i = 0; i < g->stop_count(); ++i) {
      // Adds the stop's index to a failure message, beneath the row's name set by the caller.
      SCOPED_TRACE(i);
      EXPECT_FLOAT_EQ(a.stop(i).offset, g->stop(i).offset);
      expect_same_color(a.stop(i).color, g->stop(i).color);
    }
  }
}

void expect_record(const Record& a, const Record& e) {
  expect_background(a.background, e.background);
  // Both must have a text colour or both lack one, because the next line dereferences the two
  // together. A mismatch ends the comparison here and the remaining fields go unreported.
  ASSERT_EQ(a.text.has_value(), e.text.has_value());
  if (e.text) expect_same_color(*a.text, *e.text);
  expect_same_color(a.border, e.border);
  // Widths, radii, offsets and blur are compared exactly. The expected ones are whole numbers or
  // 2.5, which a float holds without rounding; only colours need a tolerance.
  EXPECT_EQ(a.border_width, e.border_width);
  EXPECT_EQ(a.radius.top_left, e.radius.top_left);
  EXPECT_EQ(a.radius.top_right, e.radius.top_right);
  EXPECT_EQ(a.radius.bottom_right, e.radius.bottom_right);
  EXPECT_EQ(a.radius.bottom_left, e.radius.bottom_left);
  expect_same_color(a.shadow.color, e.shadow.color);
  EXPECT_EQ(a.shadow.offset, e.shadow.offset);
  EXPECT_EQ(a.shadow.blur_radius, e.shadow.blur_radius);
  EXPECT_EQ(a.snap, e.snap);
}

struct Case {
  std::string style;  // with its captured values and status
  // The style is called only when the loop reaches the row, so a failure or exception in it is
  // reported under that row's name. The expected record is built earlier, along with the table.
  std::function<Record()> actual;
  Record expected;
};

// Container styles take different arguments, so each row hands over a lambda that has already
// bound them. The wrapper turns the result into a Record and holds its own copy of that lambda.
Case container(std::string name, std::function<guikit::ContainerStyle()> style, Record expected) {
  return {std::move(name), [style] { return record(style()); }, std::move(expected)};
}

Case button(std::string name, guikit::ButtonStyleFn style, ButtonStatus status, Record expected) {
  // The status number goes into the name because a style can appear in several rows with the same
  // text; without it a failure wouldn't tell which status was meant.
  name += " " + std::to_string(static_cast<int>(status));
  // Style and status are captured by copy, since the callable runs long after these parameters are
  // gone.
  return {std::move(name), [style, status] { return record(style(status)); }, std::move(expected)};
}

TEST(Styles, EachStyleGivesItsRecordForItsValuesAndStatus) {
  const Color white = guikit::k_white;
  const Color black = guikit::k_black;
  // Left empty on purpose: rows that pass it expect the style to set no text colour.
  const std::optional<Color> inherit;
  // Rows with flags show which part each flag controls. For rack_row_style, `raised` picks the
  // fill and the shadow while `outlined` adds the border of width 1, and the row with both set
  // expects the two effects together. For sync_button_style, `on` puts the captured colour on the
  // text and sinks the face; with `on` false the text is TEXT_MUTED at rest and TEXT when hovered
  // or pressed, and only a press sinks the face.
  const Case cases[] = {
      // Container styles.
      container(
          "halo_swatch_style(c)", [] { return halo_swatch_style(k_chip, false); },
          rec(k_chip, inherit, 4, true, {k_chip.with_alpha(0.35f), {0, 0}, 4})),
      container(
          "halo_swatch_style(c, dim)", [] { return halo_swatch_style(k_chip, true); },
          rec(MENU_SELECTED, inherit, 4, true)),
      container(
          "side_tab_style", [] { return side_tab_style(k_chip); },
          with_radius(rec(k_chip, inherit, 0, true), {6, 0, 0, 6})),
      container(
          "row_band_style(light)", [] { return row_band_style(true); },
          rec(white.with_alpha(0.035f), inherit, 5, true)),
      container(
          "row_band_style(dark)", [] { return row_band_style(false); },
          rec(black.with_alpha(0.16f), inherit, 5, true)),
      container(
          "chip_style()", [] { return chip_style(std::nullopt); },
          rec(k_raised, inherit, 4, true, k_drop)),
      container(
          "chip_style(c)", [] { return chip_style(k_chip); },
          rec(k_sunk, inherit, 4, true, {}, k_chip, 1)),
      container(
          "shade_style", [] { return shade_style(); },
          rec(black.with_alpha(0.25f), inherit, 3, true)),
      container(
          "card_style", [] { return card_style(); },
          rec(SURFACE, inherit, 4, true, {}, MENU_SELECTED, 1)),
      container(
          "key_cap_style", [] { return key_cap_style(); }, rec(k_raised, inherit, 3, true, k_drop)),
      container(
          "rounded_fill_style", [] { return rounded_fill_style(k_chip); },
          rec(k_chip, inherit, 2.5f, true)),
      container(
          "dot_style", [] { return dot_style(ACCENT); }, rec(ACCENT, inherit, 2.5f, true)),
      container(
          "panel_header_style", [] { return panel_header_style(); },
          with_radius(rec(HEADER_BG, TEXT, 0, false), {3, 3, 0, 0})),
      container(
          "fill_style", [] { return fill_style(k_chip); }, rec(k_chip, inherit, 0, false)),
      container(
          "background_style", [] { return background_style(k_none); },
          rec(k_none, inherit, 0, false)),
      container(
          "panel_body_style", [] { return panel_body_style(); },
          rec(vertical(FACE_LOW, 0, MENU_BG, 0.4f), TEXT, 3, false)),
      container(
          "well_style", [] { return well_style(); },
          rec(vertical(k_panel_sunk, 0, PANEL_BG, 0.12f), TEXT, 4, false, {}, WELL_BG, 1)),
      container(
          "trough_style", [] { return trough_style(); },
          rec(vertical(k_trough_sunk, 0, TROUGH, 0.15f), TEXT_MUTED, 8, false)),
      container(
          "rack_row_style(raised)", [] { return rack_row_style(k_chip, true, false); },
          rec(k_raised, inherit, 6, true, k_drop)),
      container(
          "rack_row_style(outlined)", [] { return rack_row_style(k_chip, false, true); },
          rec(black.with_alpha(0.18f), inherit, 6, true, {}, k_chip, 1)),
      container(
          "rack_row_style(raised, outlined)", [] { return rack_row_style(k_chip, true, true); },
          rec(k_raised, inherit, 6, true, k_drop, k_chip, 1)),
      container(
          "rack_frame_style(highlighted)", [] { return rack_frame_style(k_chip, true); },
          rec(black.with_alpha(0.30f), inherit, 6, true, {}, k_chip, 1)),
      container(
          "rack_frame_style", [] { return rack_frame_style(k_chip, false); },
          rec(black.with_alpha(0.30f), inherit, 6, true, {}, {0.039216f, 0.043137f, 0.047059f, 1},
              1)),
      container(
          "rack_lift_style", [] { return rack_lift_style(k_chip); },
          rec(vertical(k_field_lifted, 0, FACE_LOW, 1), inherit, 6, true,
              {black.with_alpha(0.45f), {0, 4}, 10}, k_chip.with_alpha(0.6f), 1)),
      // Button styles.
      button("outline_button_style", outline_button_style, k_active,
             rec({}, black, 8, true, {}, k_none, 1)),
      button("outline_button_style", outline_button_style, k_hovered,
             rec({}, black, 8, true, {}, white.with_alpha(0.25f), 1)),
      button("outline_button_style", outline_button_style, k_pressed,
             rec({}, black, 8, true, {}, white.with_alpha(0.25f), 1)),
      button("menu_button_style", menu_button_style, k_active,
             rec(MENU_BG, TEXT_MUTED, 8, false, {}, MENU_SELECTED, 1)),
      button("menu_button_style", menu_button_style, k_pressed,
             rec(SURFACE, TEXT, 8, false, {}, MENU_SELECTED, 1)),
      button("ghost_button_style", ghost_button_style, k_active, rec({}, TEXT_MUTED, 6, false)),
      button("ghost_button_style", ghost_button_style, k_hovered, rec(SURFACE, TEXT, 6, false)),
      button("header_button_style", header_button_style, k_active, rec({}, TEXT_MUTED, 6, false)),
      button("header_button_style", header_button_style, k_pressed,
             rec(Color::rgb8(0x1C, 0x1F, 0x23), TEXT, 6, false)),
      button("list_row_style(selected)", list_row_style(true), k_hovered,
             rec(guikit::Gradient(3.14159265f / 2,
                                  {{0, ACCENT.with_alpha(0.14f)}, {1, ACCENT.with_alpha(0.03f)}}),
                 TEXT, 0, false)),
      button("list_row_style", list_row_style(false), k_active, rec({}, TEXT, 0, false)),
      button("preset_row_style", preset_row_style(false), k_pressed,
             rec(white.with_alpha(0.03f), TEXT, 0, false)),
      button("chip_button_style(selected)", chip_button_style(true), k_pressed,
             rec(k_raised, TEXT, 6, false, k_drop)),
      button("chip_button_style", chip_button_style(false), k_active,
             rec(black.with_alpha(0.18f), TEXT_MUTED, 6, false)),
      button("chip_button_style", chip_button_style(false), k_hovered,
             rec(white.with_alpha(0.035f), TEXT, 6, false)),
      button("toggle_button_style(on)", toggle_button_style(true), k_active,
             rec(k_sunk, TEXT, 5, false)),
      button("toggle_button_style(on)", toggle_button_style(true), k_hovered,
             rec(k_sunk_lifted, TEXT, 5, false)),
      button("toggle_button_style", toggle_button_style(false), k_hovered,
             rec(k_raised_lifted, TEXT_MUTED, 5, false, k_drop)),
      button("toggle_chip_style", toggle_chip_style(false), k_pressed,
             rec(k_sunk, TEXT_MUTED, 5, false)),
      button("toggle_chip_style(selected)", toggle_chip_style(true), k_pressed,
             rec(k_sunk, TEXT, 5, false)),
      button("toggle_chip_style", toggle_chip_style(false), k_active,
             rec(k_raised, TEXT_MUTED, 5, false, k_drop)),
      button("tab_button_style(selected)", tab_button_style(true), k_hovered,
             rec(k_raised, TEXT, 6, false, k_drop)),
      button("tab_button_style(selected)", tab_button_style(true), k_pressed,
             rec(k_sunk, TEXT, 6, false)),
      button("tab_button_style", tab_button_style(false), k_pressed, rec(k_sunk, TEXT, 6, false)),
      button("tab_button_style", tab_button_style(false), k_active, rec({}, TEXT_MUTED, 6, false)),
      button("tab_button_style", tab_button_style(false), k_hovered,
             rec(white.with_alpha(0.035f), TEXT, 6, false)),
      button("sync_button_style(on)", sync_button_style(k_chip, true), k_active,
             rec(k_sunk, k_chip, 6, false)),
      button("sync_button_style(on)", sync_button_style(k_chip, true), k_hovered,
             rec(k_sunk_lifted, k_chip, 6, false)),
      button("sync_button_style(on)", sync_button_style(k_chip, true), k_pressed,
             rec(k_sunk_lifted, k_chip, 6, false)),
      button("sync_button_style", sync_button_style(k_chip, false), k_active,
             rec(k_raised, TEXT_MUTED, 6, false, k_drop)),
      button("sync_button_style", sync_button_style(k_chip, false), k_hovered,
             rec(k_raised_lifted, TEXT, 6, false, k_drop)),
      button("sync_button_style", sync_button_style(k_chip, false), k_pressed,
             rec(k_sunk_lifted, TEXT, 6, false)),
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    // A failed ASSERT inside returns to this loop, so one bad row doesn't keep the later ones from
    // being checked.
    expect_record(c.actual(), c.expected);
  }
}

TEST(Styles, DisabledButtonsLookExactlyLikeActiveOnes) {
  // Styles that take a flag are listed with it both off and on, because each setting is a separate
  // look with its own active state.
  const std::pair<const char*, guikit::ButtonStyleFn> styles[] = {
      {"outline", outline_button_style},
      {"menu", menu_button_style},
      {"ghost", ghost_button_style},
      {"list row", list_row_style(false)},
      {"list row selected", list_row_style(true)},
      {"chip", chip_button_style(false)},
      {"chip selected", chip_button_style(true)},
      {"toggle", toggle_button_style(false)},
      {"toggle on", toggle_button_style(true)},
      {"tab", tab_button_style(false)},
      {"tab selected", tab_button_style(true)},
      {"sync", sync_button_style(k_chip, false)},
      {"sync on", sync_button_style(k_chip, true)},
  };
  for (const auto& [name, style] : styles) {
    SCOPED_TRACE(name);
    // The active result stands in the expected place, so a deliberate change to an active look
    // needs no edit here as long as the disabled one follows it.
    expect_record(record(style(k_disabled)), record(style(k_active)));
  }
}

}  // namespace
}  // namespace faceplate
