// Scripted event tests of the built-in elements inside a demo application.
#include <gtest/gtest.h>

#include "demo_app.hpp"
#include "guikit/button.hpp"
#include "guikit/container.hpp"
#include "guikit/flex.hpp"
#include "guikit/label.hpp"
#include "guikit/mouse_area.hpp"
#include "guikit/pick_list.hpp"
#include "guikit/responsive.hpp"
#include "guikit/scrollable.hpp"
#include "guikit/space.hpp"
#include "guikit/stack.hpp"
#include "guikit/text_input.hpp"
#include "guikit/tooltip.hpp"
#include "harness.hpp"

namespace guikit::testing {
namespace {

using std::chrono::milliseconds;

// Neighbouring greys differ by 0.2 and expect_near allows 0.02, so one pixel is enough to tell the
// status a button was drawn in.
constexpr Color k_active{0.2f, 0.2f, 0.2f, 1};
constexpr Color k_hovered{0.4f, 0.4f, 0.4f, 1};
constexpr Color k_pressed{0.6f, 0.6f, 0.6f, 1};
constexpr Color k_disabled{0.8f, 0.1f, 0.1f, 1};

// The status value indexes the array, so the colours have to stand in the order of the
// enumerators: active, hovered, pressed, disabled. A reordered enum would still compile and give
// the wrong colour.
ButtonStyle status_colors(ButtonStatus s) {
  const Color c[] = {k_active, k_hovered, k_pressed, k_disabled};
  return {c[static_cast<int>(s)], k_white, {}, {}, false};
}

// Without a message the button is disabled. The fixed 100 x 30 size lets tests aim by coordinates:
// in a column with spacing 10 the second button spans y 40 to 70, so (50, 55) is its middle.
Element<Msg> fixed_button(const std::string& label, std::optional<Msg> message) {
  return Button(text(label).text_size(12))
      .on_press_maybe(std::move(message))
      .width(Length::fixed(100))
      .height(Length::fixed(30))
      .style(status_colors);
}

// Compares colour channels within 0.02, about five steps of an 8-bit channel, which absorbs
// rounding in the rendered image. Alpha is not compared.
void expect_near(Color a, Color b) {
  EXPECT_NEAR(a.r, b.r, 0.02f);
  EXPECT_NEAR(a.g, b.g, 0.02f);
  EXPECT_NEAR(a.b, b.b, 0.02f);
}

TEST(Button, PublishesWhenPressedAndReleasedOverIt) {
  Demo app;
  app.build = [](Demo&, Size) -> Element<Msg> {
    return column(fixed_button("Go", Msg{"go"}), fixed_button("Off", std::nullopt)).spacing(10);
  };
  Harness<Msg> h(app);
  h.click(50, 15);
  EXPECT_EQ(app.names(), std::vector<std::string>{"go"});
  // Released elsewhere: nothing.
  h.move(50, 15);
  // The press starts on the button but ends at (300, 200), so it must not count as a click. The
  // list of names checked at the end still holds the single "go" of the first click.
  h.press();
  h.move(300, 200);
  h.release();
  // The disabled button has no message to send.
  h.click(50, 55);
  EXPECT_EQ(app.names(), std::vector<std::string>{"go"});
}

TEST(Button, StyleFollowsActiveHoveredPressedAndDisabled) {
  Demo app;
  app.build = [](Demo&, Size) -> Element<Msg> {
    return column(fixed_button("Go", Msg{"go"}), fixed_button("Off", std::nullopt)).spacing(10);
  };
  Harness<Msg> h(app);
  // Pointer positions are logical and pixel positions physical, so only the probes are multiplied
  // by the scale: (5, 45) is read at (8, 78) for 1.75, still inside the second button, which then
  // spans y 70 to 122.
  for (float scale : {1.0f, 1.75f}) {
    SCOPED_TRACE(scale);
    // The second pass starts with the pointer where the first left it, on the disabled button, so
    // it has to move off both before the resting colours are read.
    h.move(300, 200);
    expect_near(h.render(scale).pixel(int(5 * scale), int(5 * scale)), k_active);
    expect_near(h.render(scale).pixel(int(5 * scale), int(45 * scale)), k_disabled);
    h.move(50, 15);
    expect_near(h.render(scale).pixel(int(5 * scale), int(5 * scale)), k_hovered);
    h.press();
    expect_near(h.render(scale).pixel(int(5 * scale), int(5 * scale)), k_pressed);
    h.release();
    h.move(50, 55);  // hovering a disabled button looks like it at rest
    expect_near(h.render(scale).pixel(int(5 * scale), int(45 * scale)), k_disabled);
    EXPECT_EQ(h.runtime.mouse_interaction(), Interaction::None);
  }
}

// The inputs show the application's own strings, and each edit comes back as a message with the
// whole new text, so an edit lasts only once the application has stored it. The ids are what a
// focus task names, and only the first input has a submit message.
Element<Msg> two_inputs(Demo& app) {
  return column(Element<Msg>(TextInput("first", app.first)
                                 .id("first")
                                 .on_input([](std::string v) {
                                   return Msg{"first", v};
                                 })
                                 .on_submit(Msg{"submit-first"})
                                 .width(Length::fixed(200))
                                 .size(14)),
                Element<Msg>(TextInput("second", app.second)
                                 .id("second")
                                 .on_input([](std::string v) {
                                   return Msg{"second", v};
                                 })
                                 .width(Length::fixed(200))
                                 .size(14)),
                fixed_button("focus", Msg{"focus"}))
      .spacing(10);
}

TEST(TextInput, EditsInsertDeleteSelectPasteAndSubmit) {
  Demo app;
  app.build = [](Demo& a, Size) { return two_inputs(a); };
  Harness<Msg> h(app);
  h.type("abc");
  EXPECT_EQ(app.first, "");  // not focused yet: typing goes nowhere
  h.click(20, 10);
  // The click has to raise a request for keyboard focus as well as focus the input inside the
  // view.
  EXPECT_TRUE(h.runtime.take_keyboard_focus_request());
  h.type("hello");
  EXPECT_EQ(app.first, "hello");
  h.key(NamedKey::Backspace);
  EXPECT_EQ(app.first, "hell");
  // Home puts the caret before the "h", and Delete removes the character after the caret, so
  // "hell" becomes "ell".
  h.key(NamedKey::Home);
  h.key(NamedKey::Delete);
  EXPECT_EQ(app.first, "ell");
  h.key(NamedKey::End);
  // From the end of "ell", two shifted steps left extend the selection over the last two
  // characters.
  h.key(NamedKey::ArrowLeft, k_shift);
  h.key(NamedKey::ArrowLeft, k_shift);
  h.type("X");  // replaces the selected "ll"
  EXPECT_EQ(app.first, "eX");
  h.key("a", k_ctrl);
  h.key("c", k_ctrl);
  EXPECT_EQ(h.clipboard.text, "eX");
  h.clipboard.text = "paste\nme";
  // Ctrl+A left everything selected. End drops that selection, so the paste goes after "eX"
  // instead of replacing it.
  h.key(NamedKey::End);
  h.key("v", k_ctrl);
  EXPECT_EQ(app.first, "eXpasteme");  // one line: the line break is dropped
  // Ctrl+Shift+Left selects back by a word. With the line break dropped, "eXpasteme" is a single
  // word, so the cut that follows empties the input.
  h.key(NamedKey::ArrowLeft, Modifiers{Modifiers::k_ctrl | Modifiers::k_shift});
  h.key("x", k_ctrl);
  EXPECT_EQ(app.first, "");
  EXPECT_EQ(h.clipboard.text, "eXpasteme");
  // A failing clipboard changes nothing.
  h.clipboard.failure = "no clipboard owner";
  h.key("v", k_ctrl);
  EXPECT_EQ(app.first, "");
  h.key("\xC3\xA9");  // multi-byte text, deleted by whole characters
  h.key("t");
  h.key("\xC3\xA9");
  h.key(NamedKey::Backspace);
  // The input held two accented characters of two bytes each with a "t" between them. One
  // Backspace takes both bytes of the last one; removing a single byte would leave a broken UTF-8
  // sequence at the end.
  EXPECT_EQ(app.first, "\xC3\xA9t");
  h.key(NamedKey::Enter);
  EXPECT_EQ(app.log.back().what, "submit-first");
  // All the typing went to the focused input, so the second one is still empty.
  EXPECT_EQ(app.second, "");
}

TEST(TextInput, DoubleClickSelectsAWordAndTripleClickSelectsAll) {
  Demo app;
  app.first = "alpha beta";
  app.build = [](Demo& a, Size) { return two_inputs(a); };
  Harness<Msg> h(app);
  // The x of a point inside "beta": the text starts 5 px into the field, and the width of "alpha
  // be" leads to the middle of the second word. Measuring with the same font and size keeps the
  // test free of fixed glyph widths.
  const float x = 5 + measure_text("alpha be", Font{}, 14, {}).width;
  // The clock stands still between the two clicks, so they count as a double click. It selects
  // "beta" alone, and "Z" replaces it while "alpha " stays.
  h.click(x, 10);
  h.click(x, 10);
  h.type("Z");
  EXPECT_EQ(app.first, "alpha Z");
  // Half a second ends the run of clicks. Without it the next click would continue the earlier
  // count instead of starting a new one, and the three below would not make a triple click.
  h.clock.advance(milliseconds(500));
  h.click(x, 10);
  h.click(x, 10);
  h.click(x, 10);
  h.type("Q");
  EXPECT_EQ(app.first, "Q");
}

TEST(TextInput, FocusTaskFocusesOnlyTheNamedInput) {
  Demo app;
  // The focus change is a task returned from the update, not a direct call on the widget. Other
  // messages, such as the edits from typing, return no task and leave the focus alone.
  app.on_update = [](Demo&, const Msg& m) {
    return m.what == "focus" ? Task<Msg>::focus("second") : Task<Msg>::none();
  };
  app.build = [](Demo& a, Size) { return two_inputs(a); };
  Harness<Msg> h(app);
  h.click(20, 10);  // first input focused by the pointer
  h.type("a");
  // The button lies below both inputs, and its message leads to the focus task. The "b" typed next
  // must land in the second input while the first keeps its "a".
  h.click(50, 92);  // the button asks for the second one
  EXPECT_TRUE(h.runtime.take_keyboard_focus_request());
  h.type("b");
  EXPECT_EQ(app.first, "a");
  EXPECT_EQ(app.second, "b");
  // The pointer still rests on the button, so the cursor shape follows what is under it and not
  // the input that has the focus.
  EXPECT_EQ(h.runtime.mouse_interaction(), Interaction::Pointer);
  h.move(20, 10);
  EXPECT_EQ(h.runtime.mouse_interaction(), Interaction::Text);
}

// Thirty rows of 30 px make 900 px of content in a window 100 px high, so the offset runs from 0
// to 800. Each row's message carries its index, so a click at a known y reveals the offset: index
// = (y + offset) / 30, rounded down.
Element<Msg> scrolling_list(Demo&) {
  Flex list = Flex::column();
  for (int i = 0; i < 30; ++i)
    std::move(list).push(fixed_button("row " + std::to_string(i), Msg{"row", "", i}));
  return Container(Scrollable(std::move(list)).height(Length::fixed(100)).width(Length::fixed(120)))
      .height(Length::fixed(100));
}

TEST(Scrollable, WheelMovesTheContentAndTheOffsetSurvivesRebuilds) {
  Demo app;
  app.build = [](Demo& a, Size) { return scrolling_list(a); };
  Harness<Msg> h(app);
  h.click(50, 15);
  EXPECT_EQ(app.log.back().index, 0);
  h.move(50, 50);
  h.wheel(-1);  // one line down: 60 px
  // The count is taken before the click so that the check below proves a rebuild took place.
  // Otherwise the surviving offset would show nothing.
  const int views = app.views;
  h.click(50, 15);  // the message rebuilds the view
  EXPECT_GT(app.views, views);
  EXPECT_EQ(app.log.back().index, 2);  // (15 + 60) / 30
  h.click(50, 15);
  EXPECT_EQ(app.log.back().index, 2);  // still scrolled after the rebuild
  // A positive delta scrolls back up, and pixel deltas apply as they are: the offset goes from 60
  // to 30, and (15 + 30) / 30 gives row 1.
  h.runtime.dispatch(Event::wheel({ScrollDelta::Unit::Pixels, 0, 30}));
  h.click(50, 15);
  EXPECT_EQ(app.log.back().index, 1);
  // A thousand lines would be 60000 px, far past the end. At the clamped offset of 800 the click
  // at y 95 falls on content y 895, which is row 29, the last.
  h.wheel(-1000);  // clamped at the end: 900 - 100
  h.click(50, 95);
  EXPECT_EQ(app.log.back().index, 29);
}

TEST(Scrollable, DraggingTheScrollerScrollsInProportion) {
  Demo app;
  app.build = [](Demo& a, Size) { return scrolling_list(a); };
  Harness<Msg> h(app);
  // Content 900 high in a 100 high window: scroller 100 * 100 / 900 = 11.1, at least 16.
  h.move(115, 5);
  h.press();
  EXPECT_EQ(h.runtime.mouse_interaction(), Interaction::Grabbing);
  // The press at y 5 was on the scroller, which covers 0 to 16 at the top. The travel is 100 - 16
  // = 84 px for 800 px of content, so 42 px scroll by 400.
  h.move(115, 5 + 42);  // half of the 84 px of travel
  h.move(400, 5 + 42);  // moves away from the rail keep dragging
  h.release();
  // The whole drag passes beside and over the rows, yet none of their buttons may publish.
  EXPECT_TRUE(app.log.empty());
  h.click(50, 15);
  // The click lands on content y 415, which is row 13.
  EXPECT_EQ(app.log.back().index, (400 + 15) / 30);
}

// The options of the picker tests. A pick finds its index by comparing strings, so the names must
// differ: of two equal ones the first index would be reported.
std::vector<std::string> k_types{"Digital", "Ping-Pong", "Tape", "BBD"};

MenuStyle menu_colors() {
  MenuStyle m;
  m.background = Color{0.1f, 0.1f, 0.1f, 1};
  m.selected_background = Color{0.9f, 0.5f, 0.2f, 1};
  return m;
}

// The selection is the index of the last message in the log, or 0 while the log is empty, so a
// pick becomes the field's selection at the next rebuild.
Element<Msg> picker(Demo& app) {
  const int selected = app.log.empty() ? 0 : app.log.back().index;
  return column(
      Element<Msg>(pick_list(
                       k_types, std::size_t(selected), [](const std::string& s) { return s; },
                       [](const std::string& s) {
                         return Msg{
                             "pick", s,
                             int(std::find(k_types.begin(), k_types.end(), s) - k_types.begin())};
                       })
                       .width(Length::fixed(104))
                       .text_size(11)
                       .padding(Padding::symmetric(4, 8))
                       .menu_style(menu_colors())),
      fixed_button("below", Msg{"below"}));
}

TEST(PickList, OpensItsMenuHighlightsTheHoveredRowAndSelects) {
  Demo app;
  app.build = [](Demo& a, Size) { return picker(a); };
  Harness<Msg> h(app);
  // The height of the field and of each menu row: a text line of 11 * 1.3 = 14.3 plus 4 px of
  // padding above and below.
  const float row = 11 * 1.3f + 8;  // 22.3
  h.click(50, 10);
  // The menu lies below the field, over the button.
  Image open = h.render();
  // Probes the middle of the third row, y 78. The pointer is still on the field and option 0 is
  // the selected one, so this row has the plain menu background.
  expect_near(open.pixel(50, int(row + 2 * row + row / 2)), Color{0.1f, 0.1f, 0.1f, 1});
  h.move(50, row + 1 + 2.5f * row);  // third row: "Tape"
  Image hot = h.render();
  // At x 5 the probe is within the 8 px of side padding, left of the row's text, so it reads the
  // background alone.
  expect_near(hot.pixel(5, int(row + 1 + 2.5f * row)), Color{0.9f, 0.5f, 0.2f, 1});
  EXPECT_EQ(h.runtime.mouse_interaction(), Interaction::Pointer);
  h.press();
  h.release();
  ASSERT_EQ(app.log.size(), 1u);  // the button below the menu got nothing
  EXPECT_EQ(app.log[0].text, "Tape");
  EXPECT_EQ(app.log[0].index, 2);
  // Closed again: the button is reachable.
  h.click(50, row + 10);
  EXPECT_EQ(app.log.back().what, "below");
}

TEST(PickList, EscapeAndOutsidePressesCloseWithoutSelecting) {
  struct Case {
    // Each case closes an open menu in its own way. The loop opens the menu first, and the harness
    // is new for each case, so none depends on another.
    const char* name;
    std::function<void(Harness<Msg>&)> close;
  };
  const Case cases[] = {
      {"Escape", [](Harness<Msg>& h) { h.key(NamedKey::Escape); }},
      {"press outside", [](Harness<Msg>& h) { h.click(300, 250); }},
      {"press on the field", [](Harness<Msg>& h) { h.click(50, 10); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Demo app;
    app.build = [](Demo& a, Size) { return picker(a); };
    Harness<Msg> h(app);
    h.click(50, 10);
    c.close(h);
    EXPECT_TRUE(app.log.empty());
    // At y 32.3 this point is on the button when the menu is closed and on the first row when it
    // is open. A menu left open would log a "pick" here instead of "below".
    h.click(50, 22.3f + 10);  // the spot of the menu's first row
    EXPECT_EQ(app.names(), std::vector<std::string>{"below"});
  }
}

TEST(PickList, ShowsItsOwnLabelForASelectionOutsideItsOptions) {
  constexpr Color k_text{1, 0, 0, 1};
  struct Case {
    const char* name;
    std::optional<std::string> selected_label;
    bool text_drawn;
  };
  const Case cases[] = {
      {"own label", "Off", true},
      {"no label: the empty placeholder", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Demo app;
    app.build = [&](Demo&, Size) -> Element<Msg> {
      // Index 7 lies past the four options, so no option can supply the text of the field.
      PickList types = pick_list(
          k_types, std::size_t(7), [](const std::string& s) { return s; },
          [](const std::string& s) {
            return Msg{"pick", s};
          });
      PickList list =
          c.selected_label ? std::move(types).selected_label(*c.selected_label) : std::move(types);
      return column(std::move(list)
                        .width(Length::fixed(104))
                        .text_size(11)
                        .padding(Padding::symmetric(4, 8))
                        .style([&](PickListStatus) {
                          PickListStyle st;
                          st.text_color = k_text;
                          st.background = Color{0, 0, 0, 1};
                          return st;
                        })
                        .menu_style(menu_colors()));
    };
    Harness<Msg> h(app);
    const Image image = h.render();
    // Counts the pixels of the red text in the field, which is 22.3 px high. The low green limit
    // leaves out white and grey, and stopping at x 80 leaves out the right end of the 104 px
    // field.
    int red = 0;
    for (int y = 0; y < 22; ++y)
      for (int x = 0; x < 80; ++x)
        red += image.pixel(x, y).r > 0.5f && image.pixel(x, y).g < 0.3f ? 1 : 0;
    // More than ten pixels are needed, so a few stray ones don't pass for a label.
    EXPECT_EQ(red > 10, c.text_drawn) << red;
    // The menu opens with no row highlighted, and a pick still publishes.
    h.click(50, 10);
    // The first row's middle is then at y 34 and the second's at y 56, so the click below picks
    // "Ping-Pong", the second option.
    const float row = 11 * 1.3f + 8;
    expect_near(h.render().pixel(5, int(row + 1 + row / 2)), Color{0.1f, 0.1f, 0.1f, 1});
    h.click(50, row + 1 + 1.5f * row);
    ASSERT_EQ(app.log.size(), 1u);
    EXPECT_EQ(app.log[0].text, "Ping-Pong");
  }
}

// A pick list over `count` options "Option 0", ... whose field, 104 wide with a red face,
// sits `top` pixels down the window; picking option i logs its index. Its menu has a grey
// frame, a dark body, an orange highlight, a blue rail and a green scroller.
constexpr Color k_menu_body{0.1f, 0.1f, 0.1f, 1};
// The menu colours and the red of the field differ from each other by more than the 0.05 that
// near() allows in at least one channel, so counting pixels by colour cannot mix them up. New
// colours must keep that distance.
constexpr Color k_menu_frame{0.5f, 0.5f, 0.5f, 1};
constexpr Color k_highlight{0.9f, 0.5f, 0.2f, 1};
constexpr Color k_rail{0.1f, 0.2f, 0.8f, 1};
constexpr Color k_scroller{0.1f, 0.8f, 0.2f, 1};
// Also the field's height: a menu under a field at the window's top starts at y 22.3, and its
// first row 1 px lower, after the frame.
constexpr float k_row = 11 * 1.3f + 8;  // 22.3

// The spacer above pushes the field down to `top`, which decides the room on each side. Without
// `selected` no row is highlighted when the menu opens. The count must not be negative, as it is
// cast to an unsigned size.
Element<Msg> option_list(int count, float top, std::optional<std::size_t> selected = {}) {
  std::vector<int> options(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) options[static_cast<std::size_t>(i)] = i;
  MenuStyle menu = menu_colors();
  // Square corners keep the frame visible in column 3, where menu_rows looks for the top and
  // bottom edges. The 1 px width accounts for the 2 px added to the menu heights the tests expect.
  menu.border = {k_menu_frame, 1, Radius::all(0)};
  menu.selected_background = k_highlight;
  menu.rail_color = k_rail;
  menu.scroller_color = k_scroller;
  return column(Space(Length::fixed(10), Length::fixed(top)),
                pick_list(
                    options, selected, [](int i) { return "Option " + std::to_string(i); },
                    [](int i) {
                      return Msg{"pick", {}, i};
                    })
                    .width(Length::fixed(104))
                    .text_size(11)
                    .padding(Padding::symmetric(4, 8))
                    .style([](PickListStatus) {
                      // Face and border are the same red, which is none of the menu's colours, so
                      // menu_rows does not count the field as part of the menu.
                      PickListStyle st;
                      st.background = Color{1, 0, 0, 1};
                      st.border = {Color{1, 0, 0, 1}, 1, Radius::all(0)};
                      return st;
                    })
                    .menu_style(menu));
}

// A yes-or-no form of expect_near for counting pixels, with a wider tolerance of 0.05 and alpha
// ignored.
bool near(Color a, Color b) {
  return std::abs(a.r - b.r) < 0.05f && std::abs(a.g - b.g) < 0.05f && std::abs(a.b - b.b) < 0.05f;
}

// The rows of column x that hold the menu: its first and one past its last.
std::pair<int, int> menu_rows(const Image& image, int x) {
  // Starts at -1 for "not found", so an image without a menu gives {-1, 0}. Rows between the first
  // and last match are not checked for gaps.
  int first = -1, last = -1;
  for (int y = 0; y < image.height(); ++y) {
    const Color p = image.pixel(x, y);
    if (near(p, k_menu_body) || near(p, k_menu_frame) || near(p, k_highlight)) {
      if (first < 0) first = y;
      last = y;
    }
  }
  return {first, last + 1};
}

// Looks down the full height of the image in columns x0 up to but not including x1.
int pixels_like(const Image& image, Color c, int x0, int x1) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = x0; x < x1; ++x) n += near(image.pixel(x, y), c) ? 1 : 0;
  return n;
}

// The window is 400 x 300; the field 22.3 high. A menu that fits on neither side takes the
// side with more room and as many whole rows as fit there.
TEST(PickList, MenuOpensWhereItFitsAndShortensToWholeRowsInsideTheWindow) {
  struct Case {
    const char* name;
    int count;
    float top;  // of the field
    // The expected edges in window pixels. The 2 added to the rows' height is the frame, 1 px
    // above and 1 px below.
    float menu_top, menu_bottom;
    bool scrolls;
  };
  // The whole rows come from the room less 2 px of frame. From the top, 300 - 22.3 - 2 = 275.7
  // holds 12 rows of 22.3. Above a field at 250, 248 holds 11. For nine rows at 100, the 175.7
  // below holds 7, and at 160 the 158 above holds 7.
  const Case cases[] = {
      {"short list, room below", 4, 0, k_row, k_row + 4 * k_row + 2, false},
      {"short list, room above only", 4, 250, 250 - 4 * k_row - 2, 250, false},
      {"longer list, room above only", 6, 150, 150 - 6 * k_row - 2, 150, false},
      {"long list from the top: 12 of 20 rows below", 20, 0, k_row, k_row + 12 * k_row + 2, true},
      {"long list near the bottom: 11 of 20 rows above", 20, 250, 250 - 11 * k_row - 2, 250, true},
      {"fits nowhere, more room below: 7 of 9 rows", 9, 100, 100 + k_row,
       100 + k_row + 7 * k_row + 2, true},
      {"fits nowhere, more room above: 7 of 9 rows", 9, 160, 160 - 7 * k_row - 2, 160, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Demo app;
    app.build = [&](Demo&, Size) { return option_list(c.count, c.top); };
    Harness<Msg> h(app, {400, 300});
    h.click(50, c.top + 10);
    // Takes the pointer off the field and the menu before the picture is taken.
    h.move(300, 290);
    const Image image = h.render();
    // Column 3 is past the 1 px frame and within the 8 px of padding, so no letters break up the
    // menu's colours there.
    const auto [top, bottom] = menu_rows(image, 3);
    // Edges such as 22.3 fall between pixels, so the row found may be off by up to one.
    EXPECT_NEAR(top, c.menu_top, 1.0f);
    EXPECT_NEAR(bottom, c.menu_bottom, 1.0f);
    EXPECT_GE(top, 0);
    EXPECT_LE(bottom, 300);
    // The scroll bar sits inside the menu's right edge.
    EXPECT_EQ(pixels_like(image, k_scroller, 94, 103) > 40, c.scrolls);
    // Columns 94 to 102 end just before the frame at 103. A menu that shows all its options must
    // have neither rail nor scroller there.
    EXPECT_EQ(pixels_like(image, k_rail, 94, 103) > 0, c.scrolls);
  }
}

// The first row the menu below a field at the window's top shows: the option a click there
// picks. The menu stays open for the click.
int first_shown_option(Harness<Msg>& h, Demo& app) {
  // The size before the click separates a new pick from older log entries. The result is -1 unless
  // the click published exactly one message.
  const std::size_t picks = app.log.size();
  h.click(50, k_row + 1 + k_row / 2);
  if (app.log.size() != picks + 1) return -1;
  return app.log.back().index;
}

TEST(PickList, OpensWithTheSelectedRowInViewAndHighlighted) {
  struct Case {
    std::size_t selected;
    int first_shown;  // of 12 rows shown out of 20
  };
  // With 12 of 20 rows shown the first one can be 0 to 8. The selected row opens near the middle
  // within that range: 10 gives 5, while 5 stays at 0 and 19 is held at 8.
  const Case cases[] = {{0, 0}, {5, 0}, {10, 5}, {19, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    Demo app;
    app.build = [&](Demo&, Size) { return option_list(20, 0, c.selected); };
    Harness<Msg> h(app, {400, 300});
    h.click(50, 10);
    const Image image = h.render();
    // The highlighted row's body, whole, at its place among the rows shown.
    const float row_top = k_row + 1 + k_row * float(int(c.selected) - c.first_shown);
    int lit = 0;
    for (int y = 0; y < 300; ++y) lit += near(image.pixel(3, y), k_highlight) ? 1 : 0;
    // One row's height of highlight, give or take 1.5 px, means the row is neither cut off at an
    // edge nor joined by a second one.
    EXPECT_NEAR(lit, k_row, 1.5f);
    EXPECT_TRUE(near(image.pixel(3, int(row_top + k_row / 2)), k_highlight));
    EXPECT_EQ(first_shown_option(h, app), c.first_shown);
  }
}

TEST(PickList, ShortenedMenuScrollsByWheelScrollerAndKeys) {
  const float rail_x = 104 - 1 - 2 - 3;  // the middle of the scroll bar
  // The rail is 12 rows less 2 px at each end, 263.6 px long. The scroller takes 12/20 of it,
  // about 158, which leaves 105.4 px of travel for the 8 rows that can scroll away.
  const float rail_top = k_row + 1 + 2, rail_bottom = k_row + 1 + 12 * k_row - 2;
  struct Case {
    const char* name;
    std::function<void(Harness<Msg>&)> scroll;
    int first_shown;  // of 12 rows shown out of 20
  };
  const Case cases[] = {
      {"nothing", [](Harness<Msg>&) {}, 0},
      {"three wheel lines",
       [](Harness<Msg>& h) {
         // The wheel is turned with the pointer over the menu. One line moves it by one row here,
         // so three lines make option 3 the first.
         h.move(50, 100);
         h.wheel(-3);
       },
       3},
      {"the wheel past the end",
       [](Harness<Msg>& h) {
         h.move(50, 100);
         h.wheel(-40);
       },
       8},
      {"the wheel back up",
       [](Harness<Msg>& h) {
         h.move(50, 100);
         h.wheel(-40);
         // Two lines up from 8 give 6 only if the offset was clamped. Had the 40 lines been kept,
         // two back would still leave the menu at its end.
         h.wheel(2);
       },
       6},
      {"the scroller dragged to the end and beyond",
       [&](Harness<Msg>& h) {
         // Four pixels below the rail's top is on the scroller, so the press grabs it instead of
         // jumping. The later moves count from this point.
         h.move(rail_x, rail_top + 4);
         h.press();
         h.move(rail_x, rail_top + 100);
         h.move(300, 290);  // off the menu, still dragging
         h.release();
       },
       8},
      {"the scroller dragged half way",
       [&](Harness<Msg>& h) {
         h.move(rail_x, rail_top + 4);
         h.press();
         // Travel: the rail less the scroller, 12/20 of it.
         const float travel = (rail_bottom - rail_top) * (1 - 12.0f / 20);
         // Half of the travel, 52.7 px, is half of the 8 rows: option 4 comes first.
         h.move(rail_x, rail_top + 4 + travel / 2);
         h.release();
       },
       4},
      {"a press on the rail below the scroller",
       [&](Harness<Msg>& h) { h.click(rail_x, rail_bottom - 2); }, 8},
      {"Arrow up from no selection: the last row",
       [](Harness<Msg>& h) { h.key(NamedKey::ArrowUp); }, 8},
      {"Arrow down past the shown rows",
       [](Harness<Msg>& h) {
         // The first press highlights option 0, so the fourteenth reaches option 13. For it to be
         // the last of 12 rows, the menu has to start at option 2.
         for (int i = 0; i < 14; ++i) h.key(NamedKey::ArrowDown);
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Demo app;
    app.build = [&](Demo&, Size) { return option_list(20, 0); };
    Harness<Msg> h(app, {400, 300});
    h.click(50, 10);
    // With the pointer off the menu no row is hovered, so the arrow key cases start from no
    // highlight.
    h.move(300, 290);
    c.scroll(h);
    EXPECT_TRUE(app.log.empty());  // the scroll bar's presses pick nothing
    EXPECT_EQ(first_shown_option(h, app), c.first_shown);
  }
}

TEST(PickList, TheWheelHighlightsTheRowItBringsUnderThePointer) {
  Demo app;
  app.build = [&](Demo&, Size) { return option_list(20, 0); };
  Harness<Msg> h(app, {400, 300});
  h.click(50, 10);
  const float pointer_y = k_row + 1 + 2.5f * k_row;  // the third row shown
  h.move(50, pointer_y);
  // The pointer is on option 2. Four lines bring option 6 to the same place, and the highlight
  // must stay under the pointer instead of moving up with option 2.
  h.wheel(-4);
  const Image image = h.render();
  EXPECT_TRUE(near(image.pixel(3, int(pointer_y)), k_highlight));
  EXPECT_FALSE(near(image.pixel(3, int(pointer_y - k_row)), k_highlight));
  // Enter picks the highlighted row, which confirms that the highlight belongs to option 6 and is
  // not only drawn there.
  h.key(NamedKey::Enter);
  ASSERT_EQ(app.log.size(), 1u);
  EXPECT_EQ(app.log[0].index, 6);
}

TEST(PickList, KeysHighlightAndPickRowsScrolledIntoView) {
  Demo app;
  app.build = [&](Demo&, Size) { return option_list(20, 0, 2); };
  Harness<Msg> h(app, {400, 300});
  h.click(50, 10);
  // Fifteen steps from the selected option 2 reach 17. The menu scrolls just far enough to show it
  // at the bottom: 17 - 11 = 6 comes first.
  for (int i = 0; i < 15; ++i) h.key(NamedKey::ArrowDown);
  // Option 17, the last of the 12 rows shown from option 6.
  const Image image = h.render();
  EXPECT_TRUE(near(image.pixel(3, int(k_row + 1 + 11.5f * k_row)), k_highlight));
  h.key(NamedKey::Enter);
  ASSERT_EQ(app.log.size(), 1u);
  EXPECT_EQ(app.log[0].index, 17);
}

TEST(Tooltip, ShowsAfterItsDelayAndHidesWhenThePointerLeaves) {
  for (Tooltip::Position position : {Tooltip::Position::Top, Tooltip::Position::Bottom}) {
    Demo app;
    app.build = [position](Demo&, Size) -> Element<Msg> {
      ContainerStyle tip;
      tip.background = Color{0, 0, 1, 1};
      return Container(Tooltip(fixed_button("hold", Msg{"b"}), text("Copy preset").text_size(12),
                               position)
                           .delay(milliseconds(600))
                           .style(tip)
                           .gap(4)
                           .padding(8))
          .padding(Padding::all(100));
    };
    Harness<Msg> h(app);
    // The button spans y 100 to 130. The tip is 12 * 1.3 + 16 = 31.6 high with a gap of 4, so it
    // covers 64.4 to 96 above or 134 to 165.6 below. Both probes fall in the 8 px of padding next
    // to the button.
    const int probe_y = position == Tooltip::Position::Top ? 90 : 140;
    // Inside the tip's padding, clear of its text.
    const int probe_x = int(150 - (measure_text("Copy preset", Font{}, 12, {}).width + 16) / 2 + 3);
    h.move(150, 115);
    // The delay counts from the pointer's arrival, not from the latest frame: the frames at 300
    // and 400 ms must not show the tip, and the one at 650 ms must.
    h.clock.advance(milliseconds(300));
    ASSERT_TRUE(h.runtime.wants_redraw(h.clock.now()));
    EXPECT_EQ(h.render().pixel(probe_x, probe_y).b, 0.0f);
    h.clock.advance(milliseconds(100));
    EXPECT_EQ(h.render().pixel(probe_x, probe_y).b, 0.0f);
    h.clock.advance(milliseconds(250));
    EXPECT_TRUE(h.runtime.wants_redraw(h.clock.now()));  // the delay asked for this frame
    expect_near(h.render().pixel(probe_x, probe_y), Color{0, 0, 1, 1});
    h.move(10, 10);
    EXPECT_EQ(h.render().pixel(probe_x, probe_y).b, 0.0f);
  }
}

TEST(MouseArea, PublishesEnterMovesPressReleaseAndExit) {
  Demo app;
  app.build = [](Demo&, Size) -> Element<Msg> {
    return Container(MouseArea(Space(Length::fixed(100), Length::fixed(50)))
                         .on_enter(Msg{"enter"})
                         .on_exit(Msg{"exit"})
                         .on_press(Msg{"press"})
                         .on_release(Msg{"release"})
                         .on_move([](Point p) {
                           return Msg{"move", "", int(p.y)};
                         })
                         .interaction(Interaction::Grab))
        .padding(Padding::all(20));
  };
  Harness<Msg> h(app);
  // This point is in the container's padding, outside the area, which covers x 20 to 120 and y 20
  // to 70. It publishes nothing, so the next move is the one that enters.
  h.move(5, 5);
  h.move(30, 40);
  EXPECT_EQ(h.runtime.mouse_interaction(), Interaction::Grab);
  h.press();
  h.release();
  // Leaving publishes the exit alone. A "move" for a point outside the area would add a name to
  // the list below.
  h.move(200, 200);
  EXPECT_EQ(app.names(), (std::vector<std::string>{"enter", "move", "press", "release", "exit"}));
  EXPECT_EQ(app.log[1].index, 20);  // relative to the area's top
}

TEST(Stack, LayerWithoutInputLetsPressesAndHoverThrough) {
  // The mouse area covers the whole button, so one click tells which layer got the press. Exactly
  // one name is expected, so the press may not reach both.
  for (Stack::Input input : {Stack::Input::Takes, Stack::Input::Ignores}) {
    Demo app;
    app.build = [input](Demo&, Size) -> Element<Msg> {
      return Stack()
          .push(fixed_button("under", Msg{"under"}))
          .push(MouseArea(Space(Length::fixed(100), Length::fixed(30))).on_press(Msg{"over"}),
                input);
    };
    Harness<Msg> h(app);
    h.click(50, 15);
    EXPECT_EQ(app.names(),
              std::vector<std::string>{input == Stack::Input::Takes ? "over" : "under"});
  }
}

TEST(Layout, RowSharesWidthByLengths) {
  struct Case {
    const char* name;
    std::vector<Length> lengths;
    std::vector<float> widths;
  };
  // The spacing of 10 comes off first and leaves 390 of 400. A fixed 100 leaves 290 to fill,
  // portions 1 and 3 get 390 / 4 and three times that, and an empty shrinking space takes 0.
  const Case cases[] = {
      {"fill and fixed", {Length::fill(), Length::fixed(100)}, {290, 100}},
      {"portions", {Length::fill_portion(1), Length::fill_portion(3)}, {97.5f, 292.5f}},
      {"shrink keeps its content", {Length::shrink(), Length::fill()}, {0, 390}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Flex r = Flex::row();
    std::move(r).spacing(10);
    for (Length l : c.lengths) std::move(r).push(Space(l, Length::fixed(20)));
    // The layout runs without an application, so the test makes the widget's state tree itself,
    // after the last child is added so that the tree matches the children.
    Tree tree = Tree::make(r);
    const Node node = r.layout(tree, Limits({0, 0}, {400, 300}));
    for (std::size_t i = 0; i < c.widths.size(); ++i)
      EXPECT_NEAR(node.children()[i].size().width, c.widths[i], 0.01f);
  }
}

TEST(Layout, ContainerPadsAndAlignsItsContent) {
  Container c = Container(Space(Length::fixed(40), Length::fixed(20)))
                    .padding(Padding{1, 2, 3, 4})
                    .width(Length::fixed(100))
                    .height(Length::fixed(60))
                    .center();
  Tree tree = Tree::make(c);
  const Node node = c.layout(tree, Limits({0, 0}, {400, 300}));
  EXPECT_EQ(node.size(), (Size{100, 60}));
  // The four paddings differ so that a mixed-up side shows. Left 4 and right 2 leave 94 px, so x =
  // 4 + 54 / 2 = 31; top 1 and bottom 3 leave 56 px, so y = 1 + 36 / 2 = 19.
  const Rectangle inner = node.children()[0].bounds();
  EXPECT_NEAR(inner.x, 4 + (100 - 6 - 40) / 2.0f, 1e-4f);
  EXPECT_NEAR(inner.y, 1 + (60 - 4 - 20) / 2.0f, 1e-4f);
}

TEST(Label, TakesASmallerSizeOnlyWhenItsTextIsWiderThanItsRoom) {
  const std::string content = "Bass 16' \u00B7 Strings 16' + Flute 8' \u00B7 Oboe 8'";
  const Font font = Font::geist(Weight::Medium);
  // Both widths are measured with the label's own font, so the cases scale with the real glyphs.
  // They bound what the label may take: full size 14 and smallest size 11.
  const float natural = measure_text(content, font, 14, LineHeight{}).width;
  const float smallest = measure_text(content, font, 11, LineHeight{}).width;
  struct Case {
    const char* name;
    float room;
    float least, most;  // the width it takes
  };
  // The lower bound of smallest + 1 in the short cases rules out a jump straight to size 11. The
  // label has to take a size in between that fits, which exists because 0.9 of the width is above
  // 11/14 of it.
  const Case cases[] = {
      {"room to spare", natural + 40, natural, natural},
      {"just enough", natural, natural, natural},
      {"a little short", natural - 12, smallest + 1, natural - 12},
      {"a tenth short", natural * 0.9f, smallest + 1, natural * 0.9f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Label label = text(content).font(font).text_size(14).fit_width(11);
    Tree tree = Tree::make(label);
    const Node node = label.layout(tree, Limits({0, 0}, {c.room, 100}));
    EXPECT_GE(node.size().width, c.least - 0.01f);
    EXPECT_LE(node.size().width, c.most + 0.01f);
    EXPECT_NEAR(node.size().height, 14 * 1.3f, 0.01f);  // the line keeps its height
  }
}

TEST(Responsive, BuildsItsContentForTheSizeItIsGiven) {
  Demo app;
  std::vector<Size> sizes;
  app.build = [&](Demo&, Size) -> Element<Msg> {
    // The inner function gets the size the widget is given at layout and logs it, so the test can
    // check both the choice of button and the last size passed in.
    return Responsive([&](Size s) -> Element<Msg> {
      sizes.push_back(s);
      return s.width > 500 ? fixed_button("wide", Msg{"wide"})
                           : fixed_button("narrow", Msg{"narrow"});
    });
  };
  Harness<Msg> h(app);
  h.click(50, 15);
  // Crossing the 500 px limit has to swap the content. The second click, at the same point as the
  // first, then reaches the wide button.
  h.runtime.dispatch(Event::window_resized({900, 580}));
  EXPECT_EQ(app.last_size, (Size{900, 580}));
  h.click(50, 15);
  EXPECT_EQ(app.names(), (std::vector<std::string>{"narrow", "wide"}));
  EXPECT_EQ(sizes.back(), (Size{900, 580}));
}

}  // namespace
}  // namespace guikit::testing
