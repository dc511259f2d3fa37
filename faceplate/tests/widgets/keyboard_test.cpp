// The on-screen keyboard: its key geometry, the notes its pointer plays, and what it
// draws, through the widget inside a scripted runtime and drawn offscreen.
#include "faceplate/widgets/keyboard.hpp"

#include <gtest/gtest.h>

#include <guikit/runtime.hpp>

#include "harness.hpp"

#include <functional>
#include <string>
#include <vector>

namespace {

using faceplate::Keyboard;
using faceplate::KeyboardLayout;
using guikit::Rectangle;

// A note going down (+60) or up (-60).
using NoteMessage = int;

// Update only appends to `played` and leaves `held` alone, so a key the pointer lights in these
// tests is lit by the widget's own state, not by the app.
class KeyboardApp final : public guikit::Program<NoteMessage> {
 public:
  guikit::Task<NoteMessage> update(NoteMessage m) override {
    played.push_back(m);
    return guikit::Task<NoteMessage>::none();
  }
  guikit::Element<NoteMessage> view(guikit::Size) override {
    // The sign carries the direction, so 60 going up arrives as -60. Note 0 would give 0 for both
    // directions; the range 36 to 96 keeps clear of it.
    Keyboard k = Keyboard(held)
                     .range(std::pair<std::uint8_t, std::uint8_t>{36, 96})
                     .height(guikit::Length::fixed(48))
                     .key_labels(labels)
                     .reversed(reversed)
                     .on_press([](std::uint8_t n) { return NoteMessage{n}; })
                     .on_release([](std::uint8_t n) { return NoteMessage{-n}; });
    return guikit::Element<NoteMessage>(std::move(k));
  }
  std::array<bool, 128> held{};
  std::vector<sigwork::KeyLabel> labels;
  bool reversed = false;
  std::vector<NoteMessage> played;
};

TEST(KeyboardLayout, SizesKeysFromTheRangeOrTheWidth) {
  struct Case {
    const char* name;
    float width;
    // Without a range the layout picks whole octaves to suit the width.
    std::optional<faceplate::NoteRange> range;
    std::uint8_t first, last;
    float white;
  };
  // The white width is the width divided by the white keys in the range. C2..C7 is five octaves of
  // 7 plus the top C, 36 keys, so 864 / 36 = 24; 120 to 127 holds just five (C D E F G).
  const Case cases[] = {
      {"C2..C7 over 864 px", 864, faceplate::NoteRange{36, 96}, 36, 96, 24.0f},
      {"reversed range is sorted", 864, faceplate::NoteRange{96, 36}, 36, 96, 24.0f},
      {"top capped at 127", 300, faceplate::NoteRange{120, 200}, 120, 127, 300.0f / 5},
      {"four octaves by width", 700, std::nullopt, 36, 84, 700.0f / 29},
      {"one octave by width", 100, std::nullopt, 60, 72, 100.0f / 8},
      {"ten octaves at most", 5000, std::nullopt, 0, 120, 5000.0f / 71},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KeyboardLayout keys(Rectangle{0, 0, c.width, 48}, c.range);
    EXPECT_EQ(keys.first(), c.first);
    EXPECT_EQ(keys.last(), c.last);
    EXPECT_FLOAT_EQ(keys.white_width(), c.white);
    EXPECT_FLOAT_EQ(keys.black_width(), 0.6f * c.white);
    // This is 0.62 of the height, and one number serves all cases because each uses a height of
    // 48.
    EXPECT_FLOAT_EQ(keys.black_height(), 29.76f);
  }
}

TEST(KeyboardLayout, FindsTheKeyUnderAPoint) {
  // The origin is off zero so that a lookup which ignores the rectangle's position fails.
  const KeyboardLayout keys(Rectangle{10, 100, 864, 48}, faceplate::NoteRange{36, 96});
  struct Case {
    float x, y;
    std::optional<std::uint8_t> note;
  };
  // C4 is the 15th white key, so it starts at 10 + 24 * 14 = 346. C#4 is centred on the border
  // with D4 at 370 and is 0.6 * 24 = 14.4 wide, covering 362.8 up to but not including 377.2. The
  // keyboard's own right and bottom edges, 874 and 148, are excluded likewise.
  const Case cases[] = {
      {10, 140, 36},                   // left edge, low
      {10 + 24 * 14 + 1, 140, 60},     // C4 below the black keys
      {10 + 24 * 15 - 7.2f, 110, 61},  // C#4 at its left edge
      {10 + 24 * 15 + 7.19f, 110, 61},
      {10 + 24 * 15 + 7.2f, 110, 62},           // its right edge belongs to D4
      {10 + 24 * 15, 100 + 29.76f + 0.5f, 62},  // under C#4's lower end: the white key
      {873.9f, 147, 96},
      {874, 120, std::nullopt},  // right of the keys
      {500, 99, std::nullopt},
      {500, 148, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(keys.key_at(c.x, c.y), c.note);
  }
}

// x in the middle of a white key's lower part, for the 864-wide test keyboard at (0, 0).
float white_x(int note) {
  return static_cast<float>(KeyboardLayout::white_position(static_cast<std::uint8_t>(note)) -
                            KeyboardLayout::white_position(36)) *
             24.0f +
         12.0f;
}

TEST(Keyboard, PointerPlaysGlissandoAndReleasesWhatItPressed) {
  struct Case {
    const char* name;
    std::function<void(guikit::testing::Harness<NoteMessage>&)> script;
    std::vector<NoteMessage> played;
  };
  const Case cases[] = {
      {"click", [](auto& h) { h.click(white_x(60), 40); }, {60, -60}},
      {"drag C4 to D4",
       [](auto& h) {
         h.move(white_x(60), 40);
         h.press();
         h.move(white_x(62), 40);
         h.release();
       },
       {60, -60, 62, -62}},
      {"leaving the keys ends the press",
       [](auto& h) {
         h.move(white_x(60), 40);
         h.press();
         // y = 60 is below the 48 px keyboard, so the note ends here and the later release adds
         // nothing.
         h.move(white_x(60), 60);
         h.release();
       },
       {60, -60}},
      {"a second press lifts the first key",
       [](auto& h) {
         h.move(white_x(60), 40);
         h.press();
         h.move(white_x(64), 40);
         h.move(white_x(67), 40);
         // A second press with no release between: 67 is lifted and struck again, hence 67, -67,
         // 67, -67.
         h.runtime.dispatch(guikit::Event::button_pressed());
         h.release();
       },
       {60, -60, 64, -64, 67, -67, 67, -67}},
      {"a finger beside the mouse",
       [](auto& h) {
         h.move(white_x(60), 40);
         h.press();
         // The finger takes over the press: 60 is lifted before 64 sounds, and since lifting the
         // finger ends 64, the mouse release that follows is silent.
         h.runtime.dispatch(guikit::Event::finger_pressed(1, {white_x(64), 40}));
         h.runtime.dispatch(guikit::Event::finger_lifted(1, {white_x(64), 40}));
         h.release();
       },
       {60, -60, 64, -64}},
      {"a lost finger ends its press",
       [](auto& h) {
         h.runtime.dispatch(guikit::Event::finger_pressed(1, {white_x(62), 40}));
         // Moving the finger to E4 plays no 64, and the loss over E4 still releases 62, the note
         // that was pressed.
         h.runtime.dispatch(guikit::Event::finger_moved(1, {white_x(64), 40}));
         h.runtime.dispatch(guikit::Event::finger_lost(1, {white_x(64), 40}));
       },
       {62, -62}},
      {"a release without a press",
       [](auto& h) {
         h.move(white_x(60), 40);
         h.release();
       },
       {}},
      {"moves without a press",
       [](auto& h) {
         h.move(white_x(60), 40);
         h.move(white_x(62), 40);
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyboardApp app;
    guikit::testing::Harness<NoteMessage> h(app, {864, 48});
    c.script(h);
    EXPECT_EQ(app.played, c.played);
  }
}

// Logical coordinates are used directly as pixel indices and truncated, so the image must have one
// pixel per logical pixel.
guikit::Color probe(const guikit::Image& image, float x, float y) {
  return image.pixel(static_cast<int>(x), static_cast<int>(y));
}

TEST(Keyboard, LightsHeldAndPressedKeysInTheAccent) {
  KeyboardApp app;
  app.held[64] = true;  // E4 held by the audio side
  guikit::testing::Harness<NoteMessage> h(app, {864, 48});
  h.move(white_x(60), 40);
  h.press();
  // Rendered with the button still down, so 60 is lit by the pointer and 64 by `held`.
  const guikit::Image image = h.render();
  for (const int note : {60, 64}) {
    SCOPED_TRACE(note);
    const guikit::Color lit = probe(image, white_x(note), 46);  // the gradient's bottom
    EXPECT_NEAR(lit.r, 1.0f, 0.03f);
    EXPECT_NEAR(lit.g, 0.541f, 0.03f);
    EXPECT_NEAR(lit.b, 0.239f, 0.03f);
  }
  const guikit::Color unlit = probe(image, white_x(62), 40);
  // Blue tells the two apart: the accent has about 0.24 of it, and its red and blue differ widely,
  // while a natural is nearly grey.
  EXPECT_GT(unlit.b, 0.7f);  // a light natural
  EXPECT_LT(std::abs(unlit.r - unlit.b), 0.1f);
}

TEST(Keyboard, ReversedLookHasDarkNaturalsAndLightSharps) {
  struct Case {
    bool reversed;
    bool dark_natural;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(c.reversed);
    KeyboardApp app;
    app.reversed = c.reversed;
    guikit::testing::Harness<NoteMessage> h(app, {864, 48});
    const guikit::Image image = h.render();
    const guikit::Color natural = probe(image, white_x(62), 36);
    // 348 + 12 = 360 is the border of C4 and D4, where C#4 is centred, and y = 12 is well above
    // its lower end.
    const guikit::Color sharp = probe(image, white_x(60) + 12, 12);  // C#4's face
    // Comparing two booleans checks both directions, so a natural that should be light fails if it
    // is dark.
    EXPECT_EQ(natural.r < 0.3f, c.dark_natural);
    EXPECT_EQ(sharp.r < 0.3f, !c.dark_natural);
  }
}

TEST(Keyboard, DrawsLettersAndCNamesOnlyOnKeysWideEnough) {
  struct Case {
    const char* name;
    float width;
    std::vector<sigwork::KeyLabel> labels;
    int note;
    bool shown;
  };
  // The app's range stays at 36 white keys, so a width of 500 leaves about 13.9 px a key against
  // 24 at 864.
  const Case cases[] = {
      {"C name", 864, {}, 60, true},
      {"no name on D", 864, {}, 62, false},
      {"letter on D", 864, {{62, U'S'}}, 62, true},
      {"narrow keys show no C name", 500, {}, 60, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyboardApp app;
    // Dark naturals make light lettering stand out, so counting pixels with red above 0.3 finds
    // the ink.
    app.reversed = true;
    app.labels = c.labels;
    guikit::testing::Harness<NoteMessage> h(app, {c.width, 48});
    const guikit::Image image = h.render();
    // `white_x` assumes a width of 864. At 500, C4's middle moves from 348 to about 201.4, and the
    // 12 px window from 195 still fits inside the key.
    const float scale = c.width / 864;
    int count = 0;
    const int x0 = static_cast<int>(white_x(c.note) * scale - 6);
    // The rows start below the black keys, which end at 29.76, and stop short of the bottom edge.
    for (int y = 30; y < 44; ++y)
      for (int x = x0; x < x0 + 12; ++x) count += image.pixel(x, y).r > 0.3f;
    EXPECT_EQ(count > 0, c.shown);
  }
}

}  // namespace
