// The slot rows' pick lists and the field and menu styles of every pick list: colours by
// status, the label's inset, the name of an unoffered selection, and the SetOnce a pick
// publishes. Drawn offscreen and driven in a test runtime.
#include "faceplate/modulation/mod_pick_lists.hpp"

#include "faceplate/color_mix.hpp"
#include "faceplate/pick_list_styles.hpp"
#include "faceplate/theme.hpp"
#include "mod_setup.hpp"
#include "widget_fixture.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace faceplate {
namespace {

using guikit::PickListStatus;
using testing::ModSetup;
using PickListFixture = testing::WidgetFixture<ParamMessage>;

// Red is only 0.2 here, below the 0.45 that first_text_column looks for, so a pixel in this colour
// never counts as text.
constexpr guikit::Color k_accent{0.2f, 0.4f, 0.9f, 1.0f};
constexpr guikit::Rectangle k_pick_bounds{0, 0, 150, 22};
// Source indices, not row numbers: 6 is Mod wheel, 11 Pedal and 12 Pedal latch, so menu row 1
// stands for index 11.
constexpr std::uint8_t k_offered[] = {6, 11, 12};

// The first column, from the field's left edge, holding a light text pixel.
int first_text_column(const guikit::Image& image) {
  // Columns form the outer loop, so the first hit is the leftmost one in any row. Rows 2 to 19
  // leave out the top and bottom two of the 22-pixel field, where its border and top highlight
  // would be in the way.
  for (int x = 0; x < 150; ++x)
    for (int y = 2; y < 20; ++y)
      if (image.pixel(x, y).r > 0.45f) return x;
  // With no text at all the result lies below every lower bound the tests check, so a blank label
  // fails them.
  return -1;
}

TEST(PickListStyle, BorderAndFaceFollowTheStatus) {
  struct Case {
    PickListStatus status;
    guikit::Color border;
    guikit::Color top, bottom;
  };
  // Opening swaps the two ends of the gradient, and hovering an open list changes nothing more.
  // Hovering a closed one mixes 8% white into both ends.
  const Case cases[] = {
      {PickListStatus::Active, {0, 0, 0, 0.45f}, theme::FIELD_BG, theme::FACE_LOW},
      {PickListStatus::Hovered, k_accent.with_alpha(0.6f),
       mix_color(theme::FIELD_BG, guikit::k_white, 0.08f),
       mix_color(theme::FACE_LOW, guikit::k_white, 0.08f)},
      {PickListStatus::Opened, k_accent.with_alpha(0.6f), theme::FACE_LOW, theme::FIELD_BG},
      {PickListStatus::OpenedHovered, k_accent.with_alpha(0.6f), theme::FACE_LOW, theme::FIELD_BG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.status));
    const guikit::PickListStyle st = pick_list_style(k_accent)(c.status);
    EXPECT_EQ(st.border.color, c.border);
    EXPECT_EQ(st.border.width, 1.0f);
    EXPECT_EQ(st.border.radius.bottom_left, 6.0f);
    const auto& g = std::get<guikit::Gradient>(st.background);
    // The stops are read by position below, so a wrong count has to end the test here.
    ASSERT_EQ(g.stop_count(), 3u);
    // The top edge is the face's own top colour with 7% white, fading out by 12% of the height.
    // For Hovered, white is therefore mixed in twice: 8% for the face, then 7% for this stop.
    EXPECT_EQ(g.stop(0).color, mix_color(c.top, guikit::k_white, 0.07f));
    EXPECT_EQ(g.stop(1).offset, 0.12f);
    EXPECT_EQ(g.stop(1).color, c.top);
    EXPECT_EQ(g.stop(2).color, c.bottom);
    EXPECT_EQ(st.text_color, theme::TEXT);
    EXPECT_EQ(st.handle_color, theme::TEXT_DIM);
  }
  const guikit::MenuStyle menu = menu_style();
  EXPECT_EQ(menu.border.color, theme::MENU_SELECTED);
  EXPECT_EQ(menu.border.radius.top_left, 8.0f);
  EXPECT_EQ(menu.selected_text_color, theme::TEXT);
}

TEST(ModPickLists, TheSourceLabelSitsThreePixelsFurtherInThanTheTarget) {
  ModSetup s;
  PickListFixture source(
      [&] { return source_pick_list(k_offered, 6, 87, k_accent, 3, s.matrix.slots[1].src); },
      k_pick_bounds);
  PickListFixture target(
      [&] {
        // Index 6 is a different entry here than in the source list: Dist Tone among the targets,
        // Mod wheel among the sources.
        return target_pick_list(std::vector<std::uint8_t>{6, 7}, 6, 150, k_accent,
                                s.matrix.slots[1]);
      },
      k_pick_bounds);
  const int source_x = first_text_column(source.render());
  const int target_x = first_text_column(target.render());
  // "Mod wheel" and "Dist Tone" both start on an upright stroke, one pixel in at most.
  EXPECT_GE(source_x, 11);
  // The label starts at 8 in a target list; the 3 passed to source_pick_list moves it to 11.
  EXPECT_LE(source_x, 12);
  EXPECT_GE(target_x, 8);
  EXPECT_LE(target_x, 9);
}

TEST(ModPickLists, AnUnofferedOffStillShowsItsName) {
  ModSetup s;
  std::vector<std::uint8_t> targets;
  // Targets 1 to 25 leave out 0, the selected one, so its name can't come from the offered
  // entries.
  for (std::uint8_t t = 1; t <= 25; ++t) targets.push_back(t);
  PickListFixture off(
      [&] { return target_pick_list(targets, 0, 150, k_accent, s.matrix.slots[1]); },
      k_pick_bounds);
  EXPECT_GE(first_text_column(off.render()), 8);
}

TEST(ModPickLists, PickingPublishesOneSetOnceAlsoForTheShownValue) {
  ModSetup s;
  sigwork::ModSlotParams& slot = s.matrix.slots[1];
  slot.src.set_index(11);
  PickListFixture f(
      [&] {
        return source_pick_list(k_offered, static_cast<std::uint8_t>(slot.src.index()), 87,
                                k_accent, 3, slot.src);
      },
      k_pick_bounds);
  // A menu row is one line of 11-pixel text at 1.3 line height plus 8 of padding, 22.3 in all.
  const float row = 11 * 1.3f + 8;
  struct Case {
    const char* name;
    int row;
    int index;
  };
  const Case cases[] = {{"the shown Pedal again", 1, 11}, {"Pedal latch", 2, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the queue, so that the count below covers this pick alone.
    f.take_messages();
    f.click(40, 10);
    // The first click opened the menu; this one hits the middle of a row, counted from just below
    // the field. Row 1 gives 22.3 + 1 + 1.5 * 22.3, about 56.8.
    f.click(40, row + 1 + (c.row + 0.5f) * row);
    const std::vector<ParamMessage> sent = f.take_messages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], ParamMessage::set_once(
                           slot.src, static_cast<float>(slot.src.preview_normalized(c.index))));
    // The parameter itself must have moved too: the second case starts from the 11 left by the
    // first and ends on 12.
    EXPECT_EQ(slot.src.index(), c.index);
  }
}

}  // namespace
}  // namespace faceplate
