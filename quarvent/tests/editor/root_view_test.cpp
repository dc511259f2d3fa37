// The root view through the editor's runtime: the header's preset bar and the browser
// overlay driven by scripted pointer and keyboard input, drawn offscreen.
#include "editor_fixture.hpp"

#include <gtest/gtest.h>

#include <faceplate/theme.hpp>
#include <sigwork/presets/preset.hpp>
#include <sigwork/presets/preset_text.hpp>

namespace {

using quarvent::editor::EditorMessage;
using quarvent::editor::testing::EditorFixture;
using Harness = guikit::testing::Harness<EditorMessage>;

// Spots of the 900 x 580 layout.
constexpr guikit::Point k_preset_name{250, 22};
constexpr guikit::Point k_clear{148, 57};
constexpr guikit::Point k_bass_chip{60, 147};
constexpr guikit::Point k_search{540, 92};

bool colors_near(guikit::Color a, guikit::Color b) {
  return std::abs(a.r - b.r) < 0.04f && std::abs(a.g - b.g) < 0.04f && std::abs(a.b - b.b) < 0.04f;
}

int count_pixels(const guikit::Image& image, guikit::Rectangle r, guikit::Color c) {
  int n = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.bottom()); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.right()); ++x)
      n += colors_near(image.pixel(x, y), c) ? 1 : 0;
  return n;
}

void click(Harness& h, guikit::Point p) {
  h.click(p.x, p.y);
}

TEST(RootView, ClickingThePresetNameOpensTheBrowserWithTheSearchFocused) {
  EditorFixture f;
  Harness h(*f.gui, f.window);
  click(h, k_preset_name);
  ASSERT_TRUE(f.gui->shell_state().browser.open);
  EXPECT_EQ(f.gui->shell_state().browser.preset_at_open, 0);
  h.type("keys");
  EXPECT_EQ(f.gui->shell_state().browser.search, "keys");
  EXPECT_EQ(sigwork::visible_presets(f.gui->shell_state().browser).size(), 48u);
  // The typed letters were the field's: no note was played.
  EXPECT_TRUE(f.drain_notes().empty());
  h.key(guikit::NamedKey::ArrowDown);
  EXPECT_EQ(f.params().preset.index(), 1);  // Garage, the first Keys preset
  EXPECT_TRUE(f.params().preset_applied.load());
  h.key(guikit::NamedKey::Escape);
  EXPECT_FALSE(f.gui->shell_state().browser.open);
  EXPECT_EQ(f.params().preset.index(), 0);
}

TEST(RootView, BrowserChipsWithNothingToShowAndClearWithoutFiltersSendNothing) {
  EditorFixture f;
  Harness h(*f.gui, f.window);
  click(h, k_preset_name);
  click(h, k_clear);  // no filter: disabled
  click(h, k_bass_chip);
  EXPECT_EQ(f.gui->shell_state().browser.type_filter, 1);
  click(h, k_clear);
  EXPECT_EQ(f.gui->shell_state().browser.type_filter, 255);
  click(h, k_search);
  h.type("shimmer");
  ASSERT_EQ(f.gui->shell_state().browser.search, "shimmer");
  click(h, k_bass_chip);  // count 0 and not selected: disabled
  EXPECT_EQ(f.gui->shell_state().browser.type_filter, 255);
  click(h, k_clear);
  EXPECT_EQ(f.gui->shell_state().browser.search, "");
}

TEST(RootView, PresetBarMarksAModifiedSoundAndOpensRememberingNoPreset) {
  struct Case {
    const char* name;
    bool paste_other_sound;
    std::uint8_t remembered;
  };
  for (const Case c : {Case{"factory sound", false, 0}, Case{"modified", true, 255}}) {
    SCOPED_TRACE(c.name);
    EditorFixture f;
    Harness h(*f.gui, f.window);
    if (c.paste_other_sound) {
      f.clipboard.text = sigwork::format_preset_text(sigwork::Preset(1).sound());
      f.send(quarvent::editor::message::PastePreset{});
      f.clock.advance(std::chrono::milliseconds(1500));
    }
    h.runtime.dispatch(guikit::Event::window_moved({0, 0}));  // Tick
    EXPECT_EQ(f.gui->preset_modified(), c.paste_other_sound);
    // The "*" in ACCENT right after the name ("Init", from x 184).
    const guikit::Image image = h.render();
    EXPECT_EQ(count_pixels(image, {196, 12, 20, 20}, faceplate::theme::ACCENT) > 0,
              c.paste_other_sound);
    click(h, k_preset_name);
    EXPECT_EQ(f.gui->shell_state().browser.preset_at_open, c.remembered);
  }
}

TEST(RootView, StatusTakesTheTypeLabelsPlaceInItsColour) {
  struct Case {
    const char* name;
    std::optional<std::string> clipboard;
    bool accent;
  };
  const Case cases[] = {{"pasted", sigwork::format_preset_text(sigwork::Preset(0).sound()), false},
                        {"paste failed", "not a sound", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorFixture f;
    Harness h(*f.gui, f.window);
    f.clipboard.text = c.clipboard;
    f.send(quarvent::editor::message::PastePreset{});
    h.runtime.dispatch(guikit::Event::window_moved({0, 0}));
    const guikit::Image image = h.render();
    // The right end of the name button, where the type label "INIT" sits otherwise.
    const guikit::Rectangle label{360, 12, 90, 20};
    EXPECT_EQ(count_pixels(image, label, faceplate::theme::ACCENT) > 0, c.accent);
    EXPECT_EQ(count_pixels(image, label, faceplate::theme::TEXT) > 0, !c.accent);
  }
}

}  // namespace

namespace {

// The bottom of the C4 key (note 60) of the on-screen keyboard, below its black neighbours.
constexpr guikit::Point k_key_c4{363, 570};
// The zone row above the keyboard.
constexpr guikit::Rectangle k_zone_row{100, 504, 700, 12};
// The two header tabs, "Organ" and "FX".
constexpr guikit::Rectangle k_organ_tab{652, 12, 44, 20};
constexpr guikit::Rectangle k_fx_tab{712, 12, 44, 20};
// The zone bar's face, dark brown.
constexpr guikit::Color k_zone_face{0.2f, 0.12f, 0.075f, 1.0f};

bool same_pixels(const guikit::Image& a, const guikit::Image& b, guikit::Rectangle r) {
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.bottom()); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.right()); ++x)
      if (!colors_near(a.pixel(x, y), b.pixel(x, y))) return false;
  return true;
}

TEST(RootView, TheKeyboardPlaysWhileTheBrowserHidesThePageAndTheZoneRow) {
  for (const bool browsing : {false, true}) {
    SCOPED_TRACE(browsing ? "browser open" : "browser closed");
    EditorFixture f;
    Harness h(*f.gui, f.window);
    if (browsing) click(h, k_preset_name);
    ASSERT_EQ(f.gui->shell_state().browser.open, browsing);
    EXPECT_EQ(count_pixels(h.render(), k_zone_row, k_zone_face) > 0, !browsing);
    click(h, k_key_c4);
    EXPECT_EQ(f.drain_notes(), (std::vector<std::uint64_t>{0x3F33333300003C00, 0x3C01}));
  }
}

TEST(RootView, APageAboveOneShowsTheFxPageWithNeitherTabSelected) {
  const auto render_page = [](quarvent::editor::EditorPage page) {
    EditorFixture f;
    Harness h(*f.gui, f.window);
    f.send(quarvent::editor::message::SelectPage{page});
    h.runtime.dispatch(guikit::Event::window_moved({0, 0}));
    return h.render();
  };
  const guikit::Image organ = render_page(0);
  const guikit::Image fx = render_page(1);
  const guikit::Image other = render_page(2);
  ASSERT_FALSE(same_pixels(organ, fx, k_organ_tab));
  ASSERT_FALSE(same_pixels(organ, fx, k_fx_tab));
  EXPECT_TRUE(same_pixels(other, fx, k_organ_tab));        // "Organ" as on the FX page
  EXPECT_TRUE(same_pixels(other, organ, k_fx_tab));        // "FX" as on the organ page
  EXPECT_TRUE(same_pixels(other, fx, {0, 48, 900, 440}));  // the body is the FX page's
}

}  // namespace
