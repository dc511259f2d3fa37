/*
 * Drives the preset browser as a state machine. Each action is a message handed to
 * preset_browser_update together with the current preset; the call changes the browser in place
 * and returns a preset to load and possibly a task. The tests then compare the browser's fields,
 * its visible list and that result. The number 255 means none throughout: nothing to load, no type
 * filter, no remembered preset or no current one. The key handler just turns a key press into such
 * a message and is tested apart from the browser.
 */
#include "sigwork/presets/preset_browser.hpp"

#include "sigwork/presets/character_tag.hpp"
#include "sigwork/presets/preset_browser_keys.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace sigwork {
namespace {

// Plain numbers let whole lists be compared at once and printed readably on failure.
std::vector<int> indices(const std::vector<Preset>& presets) {
  std::vector<int> out;
  for (const Preset p : presets) out.push_back(p.index);
  return out;
}

std::vector<int> all_but(std::initializer_list<int> excluded) {
  std::vector<int> out;
  // Walks the factory list instead of counting up, so the result has browsing order and can be
  // compared directly with visible().
  for (const int p : indices(factory_preset_list())) {
    if (std::find(excluded.begin(), excluded.end(), p) == excluded.end()) out.push_back(p);
  }
  return out;
}

class PresetBrowserTest : public ::testing::Test {
 protected:
  // The browser doesn't track the loaded preset, so the caller passes it in. The default of 0
  // suits messages whose outcome is checked through the browser's own state.
  PresetBrowserUpdate send(const PresetBrowserMessage& message, std::uint8_t current = 0) {
    return preset_browser_update(browser_, message, current);
  }
  // Drops the task from the result; 255 means that nothing is to be loaded.
  std::uint8_t load(const PresetBrowserMessage& message, std::uint8_t current) {
    return send(message, current).preset_to_load;
  }
  std::vector<int> visible() const { return indices(visible_presets(browser_)); }

  PresetBrowser browser_;
};

TEST(PresetBrowserList, GroupsByCategoryInBaseOrder) {
  // Category comes before number: the Init presets 0 and 16 lead, then the bass preset 7. Number
  // alone doesn't order the rest either, since 37 to 42 come ahead of 17. Stepping follows this
  // order.
  const std::vector<int> expected{0,  16, 7,  1,  2,  3,  4,  5,  6,  8,  9,  10, 11,
                                  12, 13, 14, 15, 37, 38, 39, 40, 41, 42, 17, 18, 19,
                                  20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
                                  33, 34, 35, 36, 43, 44, 45, 46, 47, 48, 49, 50};
  EXPECT_EQ(indices(factory_preset_list()), expected);
  const PresetBrowser browser;
  EXPECT_EQ(indices(browser.preset_list), expected);
  EXPECT_TRUE(browser.search.empty());
  EXPECT_EQ(browser.character_mask, 0);
  EXPECT_EQ(browser.type_filter, 255);
  EXPECT_FALSE(browser.open);
  EXPECT_EQ(browser.preset_at_open, 255);
}

TEST(CharacterTags, FollowBrightnessWidthAndModel) {
  const auto tags_of = [](int preset) { return character_tags(Preset(preset).sound()); };
  const std::uint16_t sustained = tag_bit(CharacterTag::Sustained);
  const std::uint16_t bright = tag_bit(CharacterTag::Bright);
  const std::uint16_t dark = tag_bit(CharacterTag::Dark);
  const std::uint16_t wide = tag_bit(CharacterTag::Wide);
  struct Case {
    int preset;
    std::uint16_t tags;
  };
  // The sum of 4' and IV sets the brightness: 12 is bright, 4 and 6 get no tag, and none at all
  // beside a sounding 8' is dark. Vibrato or a reverb mix of 0.3 is each enough for Wide.
  const Case cases[] = {
      {0, dark | sustained},           // 080008: no 4' or IV, 8' sounds
      {5, dark | sustained | wide},    // vibrato on
      {1, bright | sustained | wide},  // 4' + IV = 12
      {2, sustained},                  // 4' + IV = 4: no brightness tag
      {16, bright | sustained},        // Compact, voice tab 4 down
      {18, dark | sustained},          // Compact, tabs 2 and 5
      {22, bright | sustained},        // booster 5 down
      {8, sustained | wide},           // 4' + IV = 6; reverb mix 0.3 and vibrato
      {26, dark | sustained | wide},   // reverb mix 0.3 alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preset);
    // The whole mask is compared, so an extra tag fails as surely as a missing one.
    EXPECT_EQ(tags_of(c.preset), c.tags);
  }
  PresetSound silent_upper = Preset(0).sound();
  // With the first four sliders at zero, there is no sound left to call dark, so preset 0 loses
  // that tag and keeps Sustained.
  silent_upper.slider = {0, 0, 0, 0, 8, 8};
  EXPECT_EQ(character_tags(silent_upper), sustained);
  // A NaN level must not produce a brightness tag either.
  silent_upper.slider[2] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(character_tags(silent_upper), sustained);
  // Names come out in a fixed order, not depending on how the mask was put together.
  EXPECT_EQ(character_tag_names(dark | sustained | wide),
            (std::vector<std::string_view>{"Dark", "Sustained", "Wide"}));
}

TEST_F(PresetBrowserTest, SearchIsAnAndOfCaseInsensitivePieces) {
  struct Case {
    const char* search;
    std::vector<int> matches;
  };
  // The text is split at white space, including the wide Unicode space, and each piece must occur
  // somewhere in the preset's name, type or tags. Order and repeats don't matter: "org full" finds
  // preset 4, and "init init dark" finds 0 but not 16, which is bright. Blank text matches the
  // whole list.
  const Case cases[] = {
      {"", all_but({})},
      {" \t\u3000 ", all_but({})},
      {"org full", {4}},
      {"FULL   organ", {4}},
      {"keys", all_but({0, 16, 7})},
      {"\u212Aeys", all_but({0, 16, 7})},  // the Kelvin sign lower-cases to k
      {"sustained", all_but({})},
      {"shimmer", {}},
      {"mellow keys dark sustained wide", {5}},
      {"init init dark", {0}},
      {"bass", {7}},
      {"church 4", {29}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    send(browser::Search{c.search});
    // No type or tag filter is set in this test, so both lists must agree. Each search replaces
    // the one before.
    EXPECT_EQ(indices(presets_matching_search(browser_)), c.matches);
    EXPECT_EQ(visible(), c.matches);
  }
}

TEST_F(PresetBrowserTest, RequiredTagsAreAConjunction) {
  const auto require = [&](std::initializer_list<CharacterTag> tags) {
    // Toggling flips a bit, so tags left from an earlier call would be switched off or mixed in
    // without this reset.
    send(browser::ClearFilters{});
    for (const CharacterTag tag : tags)
      send(browser::ToggleCharacter{static_cast<std::uint8_t>(tag)});
    return visible();
  };
  // Dark and Bright exclude each other, so asking for both leaves nothing.
  EXPECT_TRUE(require({CharacterTag::Dark, CharacterTag::Bright}).empty());
  EXPECT_TRUE(require({CharacterTag::Short}).empty());
  EXPECT_TRUE(require({CharacterTag::Evolving}).empty());
  EXPECT_TRUE(require({CharacterTag::Inharmonic}).empty());
  EXPECT_EQ(require({CharacterTag::Sustained}).size(), 51u);
  for (const int p : require({CharacterTag::Dark, CharacterTag::Wide})) {
    SCOPED_TRACE(p);
    const std::uint16_t tags = character_tags(Preset(static_cast<std::uint8_t>(p)).sound());
    EXPECT_TRUE(tags & tag_bit(CharacterTag::Dark));
    EXPECT_TRUE(tags & tag_bit(CharacterTag::Wide));
  }
  // Guards the loop above, which would pass without checking anything if the list were empty.
  EXPECT_FALSE(require({CharacterTag::Dark, CharacterTag::Wide}).empty());
}

TEST_F(PresetBrowserTest, TypeFilterAndClearing) {
  send(browser::SetType{to_byte(PresetCategory::Init)});
  EXPECT_EQ(visible(), (std::vector<int>{0, 16}));
  send(browser::Search{"compact"});
  EXPECT_EQ(visible(), (std::vector<int>{16}));
  EXPECT_GT(presets_matching_search(browser_).size(), 1u);  // ignores the type
  send(browser::ToggleCharacter{3});
  // Toggled twice, tag 1 is off again, so the mask below holds just tag 3, Sustained.
  send(browser::ToggleCharacter{1});
  send(browser::ToggleCharacter{1});
  EXPECT_EQ(browser_.character_mask, tag_bit(CharacterTag::Sustained));
  EXPECT_FALSE(browser_.has_no_filter());
  send(browser::ClearFilters{});
  EXPECT_TRUE(browser_.search.empty());
  EXPECT_EQ(browser_.character_mask, 0);
  EXPECT_EQ(browser_.type_filter, 255);
  EXPECT_TRUE(browser_.has_no_filter());
  send(browser::Search{"  \u00a0"});
  // The search text isn't empty here, but spaces alone, even a no-break space, don't count as a
  // filter.
  EXPECT_TRUE(browser_.has_no_filter());
  send(browser::SetType{to_byte(PresetCategory::Lead)});
  // No factory preset is a Lead. Later tests use this type to get an empty list.
  EXPECT_TRUE(visible().empty());
}

TEST_F(PresetBrowserTest, StepWrapsOverTheVisibleList) {
  send(browser::SetType{to_byte(PresetCategory::Init)});  // visible: 0, 16
  struct Case {
    bool next;
    std::uint8_t current;
    std::uint8_t loads;
  };
  // With two visible presets, both directions lead to the other one. A current preset outside the
  // list, such as 5 or 255, has no position to step from, so both directions load the first
  // visible preset.
  const Case cases[] = {
      {true, 0, 16}, {true, 16, 0}, {false, 0, 16}, {false, 16, 0},
      {true, 5, 0},  {false, 5, 0}, {true, 255, 0}, {false, 255, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.current) + (c.next ? " next" : " previous"));
    EXPECT_EQ(load(browser::Step{c.next}, c.current), c.loads);
  }
  EXPECT_FALSE(browser_.open);  // Step works the same while closed

  // An empty visible list steps through the whole list.
  send(browser::SetType{to_byte(PresetCategory::Lead)});
  EXPECT_EQ(load(browser::Step{true}, 255), 0);
  // The full list also steps in browsing order: 16 follows 0, and stepping back from 0 wraps to
  // the last entry, 50.
  EXPECT_EQ(load(browser::Step{true}, 0), 16);
  EXPECT_EQ(load(browser::Step{false}, 0), 50);
  EXPECT_EQ(load(browser::Step{true}, 50), 0);
}

TEST_F(PresetBrowserTest, KeepLoadsOnlyWhenTheCurrentPresetIsFilteredOut) {
  struct Case {
    const char* name;
    bool open;
    std::uint8_t type;
    std::uint8_t current;
    std::uint8_t loads;
  };
  // A preset is loaded when three things hold: the browser is open, the current preset is filtered
  // out, and something is visible. The first visible one is then taken: 0 for Init, 7 for Bass. In
  // each row the browser ends up closed.
  const Case cases[] = {
      {"closed", false, 255, 5, 255},
      {"current visible", true, to_byte(PresetCategory::Init), 16, 255},
      {"current filtered out", true, to_byte(PresetCategory::Init), 5, 0},
      {"bass only", true, to_byte(PresetCategory::Bass), 5, 7},
      {"nothing visible", true, to_byte(PresetCategory::Lead), 5, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    browser_ = PresetBrowser{};
    // Set directly, because opening through Toggle would also remember a preset.
    browser_.open = c.open;
    send(browser::SetType{c.type});
    // Comparing the whole update also checks that no task is requested.
    EXPECT_EQ(send(browser::Keep{}, c.current), (PresetBrowserUpdate{c.loads}));
    EXPECT_FALSE(browser_.open);
  }
}

TEST_F(PresetBrowserTest, ToggleRemembersAndGoBackReturns) {
  // The number inside Toggle is the one remembered on opening. Opening also asks for focus on the
  // search field; closing, further down, asks for nothing.
  EXPECT_EQ(send(browser::Toggle{3}, 3),
            (PresetBrowserUpdate{255, PresetBrowserTask::focus_search}));
  EXPECT_TRUE(browser_.open);
  EXPECT_EQ(browser_.preset_at_open, 3);
  EXPECT_EQ(load(browser::Step{true}, 3), 4);  // audition
  EXPECT_EQ(load(browser::Select{9}, 4), 9);
  EXPECT_TRUE(browser_.open);
  // Presets 4 and 9 were tried in between, yet the result is 3, the preset from when the browser
  // opened. Going back also forgets it, so a second GoBack loads nothing.
  EXPECT_EQ(send(browser::GoBack{}, 9), (PresetBrowserUpdate{3}));
  EXPECT_FALSE(browser_.open);
  EXPECT_EQ(browser_.preset_at_open, 255);
  EXPECT_EQ(load(browser::GoBack{}, 3), 255);  // nothing remembered any more

  send(browser::Toggle{12}, 12);
  EXPECT_EQ(load(browser::GoBack{}, 12), 255);  // nothing was auditioned

  // Opening with 255 remembers nothing, even though preset 7 is current.
  send(browser::Toggle{255}, 7);
  EXPECT_EQ(load(browser::GoBack{}, 7), 255);

  // Toggling closed keeps the remembered preset for a later GoBack.
  send(browser::Toggle{20}, 20);
  // The 21 carried by the closing Toggle is ignored and 20 stays remembered.
  EXPECT_EQ(send(browser::Toggle{21}, 21), PresetBrowserUpdate{});
  EXPECT_FALSE(browser_.open);
  EXPECT_EQ(browser_.preset_at_open, 20);
  EXPECT_EQ(load(browser::GoBack{}, 21), 20);
}

TEST_F(PresetBrowserTest, OtherMessagesLeaveTheOverlayAsItIs) {
  send(browser::Toggle{1}, 1);
  // Revert loads the current preset again. The filter messages after it change what is visible but
  // load nothing.
  EXPECT_EQ(load(browser::Revert{}, 6), 6);
  EXPECT_EQ(load(browser::Search{"full"}, 6), 255);
  EXPECT_EQ(browser_.search, "full");
  EXPECT_EQ(load(browser::SetType{3}, 6), 255);
  EXPECT_EQ(load(browser::ToggleCharacter{5}, 6), 255);
  EXPECT_EQ(load(browser::ClearFilters{}, 6), 255);
  EXPECT_TRUE(browser_.open);
  EXPECT_EQ(send(browser::Close{}, 6), PresetBrowserUpdate{});
  EXPECT_FALSE(browser_.open);
  // Close, unlike GoBack, keeps the remembered preset.
  EXPECT_EQ(browser_.preset_at_open, 1);
}

TEST(PresetBrowserKeys, MapNamedKeyPresses) {
  struct Case {
    BrowserKey key;
    bool pressed;
    bool captured;
    std::optional<std::size_t> message;  // variant index
  };
  // Messages are identified by their position in the variant, so reordering its alternatives
  // changes these numbers; 7 is Step. Enter is ignored once another control has captured it, while
  // the arrows and Escape work even then. A key release gives no message.
  const Case cases[] = {
      {BrowserKey::Enter, true, false, 5},
      {BrowserKey::Enter, true, true, std::nullopt},
      {BrowserKey::ArrowDown, true, true, 7},
      {BrowserKey::ArrowUp, true, false, 7},
      {BrowserKey::Escape, true, true, 2},
      {BrowserKey::Escape, false, false, std::nullopt},
      {BrowserKey::Other, true, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key));
    const auto message = preset_browser_key_handler(c.key, c.pressed, c.captured);
    // Ends the test on a mismatch, so the expected index below is read just when there is one.
    ASSERT_EQ(message.has_value(), c.message.has_value());
    if (message) {
      EXPECT_EQ(message->index(), *c.message);
    }
  }
  // The two arrows share one message type and differ in its flag: down is next, up is previous.
  EXPECT_TRUE(
      std::get<browser::Step>(*preset_browser_key_handler(BrowserKey::ArrowDown, true, false))
          .next);
  EXPECT_FALSE(
      std::get<browser::Step>(*preset_browser_key_handler(BrowserKey::ArrowUp, true, false)).next);
}

}  // namespace
}  // namespace sigwork
