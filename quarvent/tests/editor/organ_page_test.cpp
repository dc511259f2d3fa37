// The organ page: its status lines, the controls it disables, the model buttons and its
// layout at both ends of the UI scale, driven through the editor with scripted input and
// drawn offscreen.
#include "editor/organ_page.hpp"
#include "editor/organ_page_panels.hpp"
#include "editor_fixture.hpp"
#include "laid_out_view.hpp"
#include "text_probe.hpp"

#include <gtest/gtest.h>

#include <faceplate/theme.hpp>
#include <faceplate/ui_scale.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

namespace {

using quarvent::editor::EditorMessage;
using quarvent::editor::OrganStatus;
using quarvent::editor::testing::EditorFixture;
using quarvent::editor::testing::lay_out;
using quarvent::editor::testing::Placed;
using Harness = guikit::testing::Harness<EditorMessage>;
using guikit::Rectangle;

// Lists each distinct rectangle that passes keep once, since nested nodes may share one. The
// result runs top to bottom, then left to right, and tests index into it on that order.
std::vector<Rectangle> sized(const std::vector<Placed>& nodes,
                             const std::function<bool(const Rectangle&)>& keep) {
  std::vector<Rectangle> out;
  for (const Placed& p : nodes)
    if (keep(p.r) && std::find_if(out.begin(), out.end(), [&](const Rectangle& o) {
                       return o.x == p.r.x && o.y == p.r.y && o.width == p.r.width &&
                              o.height == p.r.height;
                     }) == out.end())
      out.push_back(p.r);
  std::sort(out.begin(), out.end(), [](const Rectangle& a, const Rectangle& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  });
  return out;
}

bool inside(const Rectangle& inner, const Rectangle& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() &&
         inner.bottom() <= outer.bottom();
}

int count_inside(const std::vector<Rectangle>& rs, const Rectangle& outer) {
  return static_cast<int>(
      std::count_if(rs.begin(), rs.end(), [&](const Rectangle& r) { return inside(r, outer); }));
}

// Footage sliders are 40 wide and tall, lamp tabs 52 wide, organ_knobs with a caption 48 x 54.
std::vector<Rectangle> sliders_of(const std::vector<Placed>& nodes) {
  // The width is matched exactly because these controls keep their size at either UI scale.
  return sized(nodes, [](const Rectangle& r) { return r.width == 40 && r.height > 100; });
}
std::vector<Rectangle> lamp_tabs(const std::vector<Placed>& nodes) {
  return sized(nodes, [](const Rectangle& r) { return r.width == 52 && r.height > 70; });
}
std::vector<Rectangle> organ_knobs(const std::vector<Placed>& nodes) {
  return sized(nodes, [](const Rectangle& r) { return r.width == 48 && r.height == 54; });
}

guikit::Point centre(const Rectangle& r) {
  return {r.x + r.width / 2, r.y + r.height / 2};
}

// Highest single channel in the rectangle, its edges cut to whole pixels and the right and bottom
// ones left out. An empty rectangle gives 0.
float brightest(const guikit::Image& image, const Rectangle& r) {
  float best = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.bottom()); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.right()); ++x) {
      const guikit::Color p = image.pixel(x, y);
      best = std::max({best, p.r, p.g, p.b});
    }
  return best;
}

// Changes the parameter without telling the view, so tests call rebuild() before they draw or
// click.
void set_model(EditorFixture& f, int model) {
  f.params().model.set_normalized_value(f.params().model.preview_normalized(model));
}

TEST(OrganPage, ContinentalStatusShowsTheFootagesAndWarnsWhenNothingSounds) {
  struct Case {
    const char* name;
    std::array<float, 6> sliders;
    const char* value;
    bool warning;
  };
  // A shown digit is the value rounded to the nearest whole number and held to 8: 8.6 shows 8, 4.5
  // shows 5 and 0.4 shows 0. The ~ at 0.4 still prevents the warning, which goes by the value and
  // not by the digit.
  const Case cases[] = {
      {"Init", {0, 8, 0, 0, 0, 8}, "0 8 0 0 \u00B7 0 8", false},
      {"all down", {0, 0, 0, 0, 0, 0}, "0 0 0 0 \u00B7 0 0", true},
      {"~ 0, M 1", {0, 0, 0, 0, 0, 1}, "0 0 0 0 \u00B7 0 1", false},
      {"8.6, 4.5 and 0.4", {8.6f, 4.5f, 0, 0, 0.4f, 0}, "8 5 0 0 \u00B7 0 0", false},
      {"registration", {8, 8, 8, 0, 0, 8}, "8 8 8 0 \u00B7 0 8", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OrganStatus s = quarvent::editor::continental_status(c.sliders);
    EXPECT_EQ(s.value, c.value);
    EXPECT_EQ(s.warning, c.warning);
    EXPECT_EQ(s.label,
              c.warning ? "~ and M are both down: nothing sounds." : "16' 8' 4' IV \u00B7 ~ M");
  }
  // The page's own parameters at Init give the first line.
  EditorFixture f;
  std::array<float, 6> init{};
  for (std::size_t i = 0; i < 6; ++i) init[i] = f.params().slider[i].slider.value();
  EXPECT_EQ(quarvent::editor::continental_status(init).value, "0 8 0 0 \u00B7 0 8");
}

TEST(OrganPage, CompactStatusNamesTheTabsOrTheBoosterFootages) {
  using Tabs = std::array<bool, 7>;
  using Booster = std::array<bool, 5>;
  struct Case {
    const char* name;
    Tabs tabs;
    // In order 16', 8', 4', All and MTB On; the last decides whether the Booster or the voice tabs
    // are described.
    Booster booster;
    OrganStatus status;
  };
  const char* silent_booster = "MTB On with no 16', 8' or 4' tab: the treble is silent.";
  // The side not in use must have no effect: the first row has a voice tab down under MTB On and
  // still reads silent, while the row with tabs 2 and 5 has the Booster's footages down without
  // MTB On and names just the tabs.
  const Case cases[] = {
      {"MTB On with only All",
       {true},
       {false, false, false, true, true},
       {"Booster, no footage", silent_booster, true}},
      {"MTB On alone",
       {},
       {false, false, false, false, true},
       {"Booster, no footage", silent_booster, true}},
      {"MTB On, 16', 8' and All",
       {},
       {true, true, false, true, true},
       {"Booster 16' 8' \u00B7 All", "MTB On: the Booster replaces the voice tabs.", false}},
      {"MTB On, 16' and 4'",
       {},
       {true, false, true, false, true},
       {"Booster 16' 4'", "MTB On: the Booster replaces the voice tabs.", false}},
      {"tabs 2 and 5",
       {false, true, false, false, true},
       {true, true, true, true, false},
       {"Strings 16' + Flute 8' \u00B7 Strings 8' + Flute 4'",
        "Voice tabs, at the footages their names give.", false}},
      {"no tab", {}, {}, {"No voice tabs down", "No tab is down: the treble is silent.", true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(quarvent::editor::compact_status(c.tabs, c.booster), c.status);
  }
}

TEST(OrganPage, AWarningSwapsTheValueAndLabelColours) {
  // Draws a value over its label and returns two row ranges, the accent's and that of all bright
  // ink, which show the line carrying the accent without reading any text.
  const auto accent_rows = [](bool warning) {
    guikit::Element<EditorMessage> e = quarvent::editor::labelled_value(
        "0 0 0 0", guikit::Font::mono(guikit::Weight::Medium), 16, "label line", warning);
    guikit::Tree tree = guikit::Tree::make(e.widget());
    const guikit::Node node = e.widget().layout(tree, guikit::Limits({0, 0}, {300, 100}));
    const guikit::Image image =
        guikit::render_offscreen({300, 100}, 1.0f, [&](guikit::Renderer& r) {
          e.widget().draw(tree, r, {}, guikit::Layout(node), guikit::Cursor::unavailable(),
                          {0, 0, 300, 100});
        });
    // Rows holding the accent's orange (red high, blue low), and the rows holding any ink.
    std::pair<int, int> orange{1000, -1}, ink{1000, -1};
    for (int y = 0; y < static_cast<int>(node.size().height); ++y)
      for (int x = 0; x < 300; ++x) {
        const guikit::Color p = image.pixel(x, y);
        // Grey or white ink has red and blue nearly equal and fails the second condition, while
        // its red still passes the ink test below.
        if (p.r > 0.45f && p.r - p.b > 0.3f)
          orange = {std::min(orange.first, y), std::max(orange.second, y)};
        if (p.r > 0.3f) ink = {std::min(ink.first, y), std::max(ink.second, y)};
      }
    return std::pair{orange, ink};
  };
  const auto [plain, plain_ink] = accent_rows(false);
  const auto [warned, warned_ink] = accent_rows(true);
  // The dividing row between value and label: ink in rows 4 to 30, say, gives 17. Both pictures
  // hold the same text, so one row serves for both.
  const int middle = (plain_ink.first + plain_ink.second) / 2;
  EXPECT_LT(plain.second, middle);  // the accent is the value's, above
  EXPECT_GT(warned.first, middle);  // the accent is the label's, below
}

// gtest builds a new object for each test, so parameters, recorded calls and window size start
// fresh. They carry over between the cases looped inside one test, which must reset what they
// depend on.
class OrganPageWindow : public ::testing::Test {
 protected:
  // Makes the runtime lay the view out again from the current parameters, at whatever size a test
  // has put in f.window.
  void rebuild() { h.runtime.dispatch(guikit::Event::window_resized(f.window)); }
  guikit::Point spot(const Rectangle& r) { return centre(r); }
  // Counts every recorded call, so one begin, set and end adds 3; tests compare it with zero after
  // clearing the log.
  int gestures() { return static_cast<int>(f.context->calls.size()); }

  EditorFixture f;
  Harness h{*f.gui, f.window};
};

TEST_F(OrganPageWindow, MtbOnRestsTheVoiceTabs) {
  set_model(f, 1);
  struct Case {
    const char* name;
    bool mtb_on;
    bool reacts;
  };
  const Case cases[] = {{"MTB On up", false, true}, {"MTB On down", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.params().mtb[4].mtb.set_value(c.mtb_on);
    // The first case's click leaves this tab down, so it is put back up for the second.
    f.params().tab[0].tab.set_value(false);
    rebuild();
    const std::vector<Rectangle> tabs = lamp_tabs(lay_out(*f.gui, f.window));
    ASSERT_EQ(tabs.size(), 15u);  // 7 voice, 5 booster, 3 vibrato tabs
    // In sorted order the voice tabs come first and the booster tabs next, so index 0 is the first
    // voice tab and 7 the first booster tab.
    const Rectangle bass16 = tabs[0];
    const guikit::Image image = h.render();
    // The hint stands at the end of the heading row above the tabs.
    const Rectangle heading_end{bass16.x + 470, bass16.y - 30, 140, 18};
    // The hint is detected by brightness: above 0.4 when shown, below 0.25 when absent. The gap
    // between the limits keeps panel shading from counting as text.
    if (c.mtb_on) {
      EXPECT_GT(brightest(image, heading_end), 0.4f);
    } else {
      EXPECT_LT(brightest(image, heading_end), 0.25f);
    }
    f.context->calls.clear();
    h.click(spot(bass16).x, spot(bass16).y);
    // The tab was up before the click, so its value afterwards must equal whether it reacted.
    EXPECT_EQ(gestures() > 0, c.reacts);
    EXPECT_EQ(f.params().tab[0].tab.value(), c.reacts);
    // The booster tabs always react.
    f.context->calls.clear();
    h.click(spot(tabs[7]).x, spot(tabs[7]).y);
    EXPECT_GT(gestures(), 0);
  }
}

TEST_F(OrganPageWindow, CompactStatusShowsEveryVoiceTabNameWhole) {
  set_model(f, 1);
  struct Case {
    const char* name;
    guikit::Size window;
    int tabs_down;  // the last ones
    bool full_size;
  };
  const Case cases[] = {
      {"six tabs at 900 x 580", {900, 580}, 6, true},
      {"seven tabs at 900 x 580", {900, 580}, 7, false},
      {"seven tabs at 1575 x 1015", {1575, 1015}, 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<bool, 7> tabs{};
    for (std::size_t i = 0; i < tabs.size(); ++i) {
      // Six down gives i >= 1, which leaves the first tab up; seven gives i >= 0, all of them.
      tabs[i] = static_cast<int>(i) >= 7 - c.tabs_down;
      f.params().tab[i].tab.set_value(tabs[i]);
    }
    // An all-up Booster means MTB On is up, so the voice tabs are named. The expected text comes
    // from the function itself because this test checks that it is drawn whole, not its wording.
    const std::string value = quarvent::editor::compact_status(tabs, {}).value;
    f.window = c.window;
    rebuild();
    const guikit::Image image = h.render();
    // The value's line: the text node of size 14 (line 18.2) at the top of the Voices panel.
    const std::vector<Rectangle> lines = sized(lay_out(*f.gui, f.window), [](const Rectangle& r) {
      return std::fabs(r.height - 14 * 1.3f) < 0.01f && r.y > 40 && r.y < 120 && r.x < 40;
    });
    ASSERT_EQ(lines.size(), 1u);
    const Rectangle area = lines[0].expand(3);
    // Read at its own size 14 while it fits, else at the largest smaller size (half pixels
    // down to 11) that shows it whole.
    std::optional<float> read_at;
    // Tries seven sizes from 14 down to 11 and stops at the first that reads. Half steps are exact
    // in float, so the later comparison with 14 is too.
    for (float size = 14; size >= 11 && !read_at; size -= 0.5f) {
      const faceplate::testing::TextLook look{value, guikit::Font::geist(guikit::Weight::Medium),
                                              size, faceplate::theme::ACCENT};
      const std::optional<faceplate::testing::FoundText> found =
          faceplate::testing::find_text(image, look, area);
      if (found && found->error < faceplate::testing::k_read_error) read_at = size;
    }
    ASSERT_TRUE(read_at.has_value()) << value;
    EXPECT_EQ(*read_at == 14, c.full_size) << *read_at;
  }
}

TEST_F(OrganPageWindow, VibratoOffDisablesItsSubControls) {
  struct Case {
    const char* name;
    int model;
    bool vib_on;
  };
  const Case cases[] = {{"Continental off", 0, false},
                        {"Continental on", 0, true},
                        {"Compact off", 1, false},
                        {"Compact on", 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_model(f, c.model);
    f.params().vib_on.set_value(c.vib_on);
    rebuild();
    const std::vector<Placed> nodes = lay_out(*f.gui, f.window);
    // The vibrato panel is the bottom row's first, 184 wide; its second and third controls.
    const std::vector<Rectangle> panel =
        sized(nodes, [](const Rectangle& r) { return r.width == 184 && r.height == 112; });
    ASSERT_EQ(panel.size(), 1u);
    std::vector<Rectangle> controls = c.model == 1 ? lamp_tabs(nodes) : organ_knobs(nodes);
    controls.erase(std::remove_if(controls.begin(), controls.end(),
                                  [&](const Rectangle& r) { return !inside(r, panel[0]); }),
                   controls.end());
    ASSERT_EQ(controls.size(), c.model == 1 ? 3u : 2u);
    // Compact's first tab is the vibrato switch and not a sub-control, so the loop starts past it;
    // Continental's list holds just the two sub-control knobs.
    for (std::size_t i = c.model == 1 ? 1 : 0; i < controls.size(); ++i) {
      f.context->calls.clear();
      const guikit::Point p = spot(controls[i]);
      // The press lands 21 px down a 54-high knob, clear of its caption, and the release 34 px
      // higher. The same movement serves knobs and tabs: a live control records at least one call.
      h.move(p.x, p.y - 6);
      h.press();
      h.move(p.x, p.y - 40);
      h.release();
      EXPECT_EQ(gestures() > 0, c.vib_on) << "control " << i;
    }
  }
}

TEST_F(OrganPageWindow, ExactlyOneModelButtonIsSelectedAndCompactSelectsModel1) {
  // The two buttons: the only pair of 14-high siblings.
  const auto buttons = [&] {
    std::vector<Rectangle> out;
    for (const Placed& p : lay_out(*f.gui, f.window))
      if (p.children.size() == 2 && p.children[0].height == 14 && p.children[1].height == 14)
        out = p.children;
    return out;
  };
  struct Case {
    const char* name;
    int model;
    std::size_t selected;
  };
  const Case cases[] = {{"Continental", 0, 0}, {"Compact", 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_model(f, c.model);
    rebuild();
    const std::vector<Rectangle> b = buttons();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_LT(b[0].x, b[1].x);
    const guikit::Image image = h.render();
    // The selected button's raised face is lighter than the other's empty trough.
    const auto face = [&](const Rectangle& r) {
      const guikit::Color p = image.pixel(static_cast<int>(r.x + 3), static_cast<int>(r.y + 2));
      return p.r + p.g + p.b;
    };
    EXPECT_GT(face(b[c.selected]), face(b[1 - c.selected]) + 0.05f);
  }
  // The loop left Compact selected, and clicking a button already selected would prove nothing.
  set_model(f, 0);
  rebuild();
  const std::vector<Rectangle> b = buttons();
  ASSERT_EQ(b.size(), 2u);
  h.click(spot(b[1]).x, spot(b[1]).y);
  EXPECT_EQ(f.params().model.index(), 1);
  // The page now has the Compact's tabs.
  EXPECT_EQ(lamp_tabs(lay_out(*f.gui, f.window)).size(), 15u);
}

TEST(OrganPageLayout, FixedSizesStayAndScaledSpacingsGrow) {
  struct Case {
    const char* name;
    guikit::Size window;
    float strips_gap;  // between the Footage and Tone sliders' columns
    float panel_gap;   // under the status element
    // The panels of fixed controls: their width at scale 1 grown by their body's padding
    // (8 on each side) and the two gaps between their controls (Vibrato 10, Output 6).
    float tone_width, vibrato_width, output_width;
  };
  // The second window is 1.75 times the first both ways, so the gaps 28 and 12 become 49 and 21.
  // Padding adds 2 x (14 - 8) = 12, taking Tone from 260 to 272. Vibrato's gaps of 10 become 17.5,
  // taken as 18: 184 + 12 + 16 = 212. Output's 6 becomes 10.5, taken as 11: 176 + 12 + 10 = 198.
  const Case cases[] = {{"1.0", {900, 580}, 28, 12, 260, 184, 176},
                        {"1.75", {1575, 1015}, 49, 21, 272, 212, 198}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorFixture f;
    f.window = c.window;
    const std::vector<Placed> nodes = lay_out(*f.gui, c.window);
    // Records a failure and goes on with an empty rectangle when nothing matches, since gtest's
    // ASSERT macros cannot be used in a lambda that returns a value. Of several matches it takes
    // the topmost, then the leftmost.
    const auto one = [&](const std::function<bool(const Rectangle&)>& keep) {
      const std::vector<Rectangle> found = sized(nodes, keep);
      EXPECT_FALSE(found.empty());
      return found.empty() ? Rectangle{} : found.front();
    };
    const Rectangle tone = one([&](const Rectangle& r) {
      return r.width == c.tone_width && r.right() == c.window.width - 3;
    });
    EXPECT_GT(tone.height, 300);
    // The bottom row, 112 high: Vibrato at the left, Output at the right.
    const Rectangle vibrato =
        one([&](const Rectangle& r) { return r.width == c.vibrato_width && r.height == 112; });
    const Rectangle output =
        one([&](const Rectangle& r) { return r.width == c.output_width && r.height == 112; });
    // The 3 px between panels and at the window's edge do not scale; they are the same in both
    // cases.
    EXPECT_EQ(vibrato.y, output.y);
    EXPECT_EQ(output.right(), tone.x - 3);  // the bottom row ends at the Tone panel
    EXPECT_EQ(vibrato.x, 3);

    const std::vector<Rectangle> sliders = sliders_of(nodes);
    ASSERT_EQ(sliders.size(), 6u);
    const std::vector<Rectangle> all_knobs = organ_knobs(nodes);
    EXPECT_EQ(all_knobs.size(), 10u);  // Tone 5, Vibrato 2, Output 3
    // The row of the two slider columns, and the column of the status over it.
    std::optional<float> strips_gap, panel_gap;
    // Finds the gaps by content: two children side by side with 4 and 2 sliders are the slider
    // columns, and two stacked with 0 and 6 are the status over them. A gap stays unset if no node
    // fits, which the check after the loop catches before either is read.
    for (const Placed& p : nodes) {
      if (p.children.size() != 2) continue;
      const int first = count_inside(sliders, p.children[0]);
      const int second = count_inside(sliders, p.children[1]);
      if (first == 4 && second == 2 && p.children[1].x > p.children[0].right())
        strips_gap = p.children[1].x - p.children[0].right();
      if (first == 0 && second == 6 && p.children[1].y > p.children[0].bottom())
        panel_gap = p.children[1].y - p.children[0].bottom();
    }
    ASSERT_TRUE(strips_gap && panel_gap);
    EXPECT_NEAR(*strips_gap, c.strips_gap, 1e-3);
    EXPECT_NEAR(*panel_gap, c.panel_gap, 1e-3);
  }
}

}  // namespace
