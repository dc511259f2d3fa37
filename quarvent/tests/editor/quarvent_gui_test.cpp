// The editor application's update, subscriptions and drop, on a real plug-in's shared
// handles with a recording GUI context and a hand-driven clock.
#include "editor_fixture.hpp"

#include <gtest/gtest.h>

#include <faceplate/gesture_guard.hpp>
#include <sigwork/presets/preset.hpp>
#include <sigwork/presets/preset_text.hpp>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using quarvent::editor::EditorMessage;
using quarvent::editor::QuarventGui;
using quarvent::editor::testing::EditorFixture;
namespace message = quarvent::editor::message;
namespace shell = faceplate::shell;
using Call = sigwork::testing::RecordingGuiContext::Call;
using Harness = guikit::testing::Harness<EditorMessage>;

// A note word carries the note in its second-lowest byte, 0x3C = 60, and the lowest byte tells a
// press (00) from a release (01). The upper half is the same in every press word expected here and
// zero in the releases, so the words for another note differ only in that one byte: 64 gives 0x40,
// 89 gives 0x59.
constexpr std::uint64_t k_press_60 = 0x3F33333300003C00;
constexpr std::uint64_t k_release_60 = 0x3C01;

// The logical key and the text stay empty, so a note can come only from the physical position. A
// release has no repeat flag, and the argument is ignored there.
guikit::Event key_event(bool pressed, guikit::PhysicalKey key, guikit::Modifiers m = {},
                        bool repeat = false) {
  return pressed ? guikit::Event::key_pressed({}, key, "", m, repeat)
                 : guikit::Event::key_released({}, key, m);
}

// Values come in the order of the parameter map, so two snapshots of the same parameters can be
// compared element by element. The comparison is exact, without a tolerance.
std::vector<float> normalized_values(quarvent::OrganParams& params) {
  std::vector<float> values;
  for (const auto& entry : params.param_map()) values.push_back(entry.param->normalized_value());
  return values;
}

TEST(QuarventGui, OnScreenKeysPushPressAndReleaseWords) {
  EditorFixture f;
  f.shell(shell::KeyPress{60});
  f.shell(shell::KeyRelease{60});
  EXPECT_EQ(f.drain_notes(), (std::vector<std::uint64_t>{k_press_60, k_release_60}));
}

TEST(QuarventGui, ComputerKeyboardPlaysOnlyUnderHostApiOne) {
  struct Case {
    std::uint32_t api;
    std::vector<std::uint64_t> notes;
  };
  // The two named host APIs expect no words at all, which covers both routes below: the dispatched
  // key events and the ComputerKey messages sent straight to the shell. With API 1 the same input
  // gives four words, two from each route.
  for (const Case& c : {Case{plugkit::k_host_api_clap, {}}, Case{plugkit::k_host_api_vst3, {}},
                        Case{1, {k_press_60, k_release_60}}}) {
    SCOPED_TRACE(c.api);
    EditorFixture f(c.api);
    EXPECT_EQ(f.gui->shell_state().computer_keys.has_value(), c.api == 1);
    Harness h(*f.gui, f.window);
    h.runtime.dispatch(key_event(true, guikit::PhysicalKey::KeyA));
    h.runtime.dispatch(key_event(false, guikit::PhysicalKey::KeyA));
    f.shell(shell::ComputerKey{shell::ComputerKey::press, U'd'});
    // Releasing all needs no character. Note 64 from the message is the only one still held,
    // because KeyA has already been released, so exactly one word follows.
    f.shell(shell::ComputerKey{shell::ComputerKey::release_all, 0});
    std::vector<std::uint64_t> expected = c.notes;
    if (c.api == 1) {
      expected.push_back(0x3F33333300004000);  // D4 pressed by message
      expected.push_back(0x4001);              // and released by release all
    }
    EXPECT_EQ(f.drain_notes(), expected);
  }
}

TEST(QuarventGui, ComputerKeyEventsPlayByPositionUnlessCapturedRepeatedOrModified) {
  EditorFixture f(1);
  Harness h(*f.gui, f.window);
  using guikit::PhysicalKey;
  const guikit::Modifiers ctrl{guikit::Modifiers::k_ctrl}, alt{guikit::Modifiers::k_alt},
      shift{guikit::Modifiers::k_shift};
  // Three presses that must stay silent: two note keys under Ctrl and Alt, and a key that plays no
  // note. Draining right after them keeps a stray word from being mixed up with the next group.
  h.runtime.dispatch(key_event(true, PhysicalKey::KeyS, ctrl));
  h.runtime.dispatch(key_event(true, PhysicalKey::KeyD, alt));
  h.runtime.dispatch(key_event(true, PhysicalKey::KeyQ));
  EXPECT_TRUE(f.drain_notes().empty());
  // Shift alone doesn't block a note. The repeat that follows must add nothing, or a second 0x4000
  // press word would stand between the two expected ones.
  h.runtime.dispatch(key_event(true, PhysicalKey::KeyD, shift));
  h.runtime.dispatch(key_event(true, PhysicalKey::KeyD, {}, true));  // repeat
  // The shift applies to later presses only. D went down as 64 before it, so its release must
  // still say 64 (0x4001) and not 76, or the sounding note would never end.
  h.runtime.dispatch(key_event(true, PhysicalKey::KeyX));            // octave up
  h.runtime.dispatch(key_event(true, PhysicalKey::Quote, {}));       // 5 x 12 + 17 + 12 = 89
  h.runtime.dispatch(key_event(false, PhysicalKey::KeyD, ctrl));     // releases always pass
  EXPECT_EQ(f.drain_notes(),
            (std::vector<std::uint64_t>{0x3F33333300004000, 0x3F33333300005900, 0x4001}));
  // Losing the focus releases what is still held, since the key's own release may go to another
  // window. D is already up, so only 89 (0x59) is left.
  h.runtime.dispatch(guikit::Event::simple(guikit::EventKind::WindowUnfocused));
  EXPECT_EQ(f.drain_notes(), (std::vector<std::uint64_t>{0x5901}));
}

TEST(QuarventGui, LettersTypedIntoTheSearchFieldPlayNothing) {
  EditorFixture f(1);
  Harness h(*f.gui, f.window);
  h.click(250, 22);  // the preset name opens the browser and focuses its search field
  ASSERT_TRUE(f.gui->shell_state().browser.open);
  // Unlike key_event, this press carries a character and text, which the search field needs to
  // take it. The physical key is the one that plays note 60 elsewhere, so silence here is due to
  // the field and not to an unmapped key.
  h.runtime.dispatch(guikit::Event::key_pressed(guikit::Key::character_key("a"),
                                                guikit::PhysicalKey::KeyA, "a", {}));
  h.runtime.dispatch(key_event(false, guikit::PhysicalKey::KeyA));
  EXPECT_EQ(f.gui->shell_state().browser.search, "a");
  EXPECT_TRUE(f.drain_notes().empty());
}

// A move to {0, 0} serves as the refresh that causes a Tick, while a move to any other position,
// here {0, 1}, must not. The status is the probe: it expires after 1.5 s, the clock is moved 2 s,
// and only a Tick clears it.
TEST(QuarventGui, RefreshAndResizeEventsTickAndSync) {
  EditorFixture f;
  Harness h(*f.gui, f.window);
  f.send(message::CopyPreset{});
  f.clock.advance(2s);
  h.runtime.dispatch(guikit::Event::window_moved({0, 1}));
  EXPECT_TRUE(f.gui->shell_state().status.expires.has_value());  // no Tick
  h.runtime.dispatch(guikit::Event::window_moved({0, 0}));
  EXPECT_FALSE(f.gui->shell_state().status.expires.has_value());
  f.window = {1575, 1015};
  h.runtime.dispatch(guikit::Event::window_resized(f.window));
  EXPECT_EQ(f.plugin.editor_state()->width.load(), 1575u);
  EXPECT_EQ(f.plugin.editor_state()->height.load(), 1015u);
}

TEST(QuarventGui, BrowserLoadStaysPendingThirtyTicks) {
  EditorFixture f;
  f.shell(shell::Browser{sigwork::browser::Toggle{0}});
  f.shell(shell::Browser{sigwork::browser::Select{5}});
  EXPECT_EQ(f.gui->shell_state().pending_preset, 5);
  // The host does not report the load: the parameter reads Init again.
  f.params().preset.set_index(0);
  // The pending load outlives 30 ticks without a matching report, and the 31st gives it up and
  // sets 255, the value for no pending preset. ASSERT stops at the first wrong tick and prints its
  // number.
  for (int tick = 1; tick <= 30; ++tick) {
    f.shell(shell::Tick{});
    ASSERT_EQ(f.gui->shell_state().pending_preset, 5) << tick;
  }
  f.shell(shell::Tick{});
  EXPECT_EQ(f.gui->shell_state().pending_preset, 255);
}

TEST(QuarventGui, ReportedPresetEndsThePendingLoadAtTheNextTick) {
  EditorFixture f;
  // Nothing sets the parameter back here, so it still reads 5 at the Tick, and the wait ends on
  // the first one instead of after 30.
  f.shell(shell::Browser{sigwork::browser::Select{5}});
  f.shell(shell::Tick{});
  EXPECT_EQ(f.gui->shell_state().pending_preset, 255);
}

TEST(QuarventGui, StatusHidesOnceTheClockReachesItsExpiry) {
  EditorFixture f;
  f.send(message::CopyPreset{});
  EXPECT_EQ(f.gui->shell_state().status.text, "Copied");
  EXPECT_FALSE(f.gui->shell_state().status.is_error);
  // The limit is inclusive: with an expiry 1500 ms after the copy, the status is still there at
  // 1499 and gone at exactly 1500.
  f.clock.advance(1499ms);
  f.shell(shell::Tick{});
  EXPECT_TRUE(f.gui->shell_state().status.expires.has_value());
  f.clock.advance(1ms);
  f.shell(shell::Tick{});
  EXPECT_FALSE(f.gui->shell_state().status.expires.has_value());
}

TEST(QuarventGui, CopyAndPasteFailuresShowStatusAndNoticeAndChangeNothing) {
  // An empty clipboard_failure leaves the clipboard working. The text matters only to the paste
  // cases, and an empty string there has its own notice, different from that for text that isn't a
  // sound.
  struct Case {
    const char* name;
    std::optional<std::string> clipboard_failure;
    std::optional<std::string> clipboard_text;
    EditorMessage action;
    std::string status;
    std::string notice;
  };
  const Case cases[] = {
      {"copy", "no owner", std::nullopt, message::CopyPreset{}, "Copy failed",
       "Copy failed: clipboard write failed: no owner"},
      {"paste of other text", std::nullopt, "hello", message::PastePreset{}, "Paste failed",
       "Paste failed: the clipboard doesn't hold a Quarvent sound"},
      {"paste of nothing", std::nullopt, "", message::PastePreset{}, "Paste failed",
       "Paste failed: the clipboard is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorFixture f;
    f.clipboard.failure = c.clipboard_failure;
    f.clipboard.text = c.clipboard_text;
    // Taken before the action, so that a paste which wrote some values before failing would show
    // up as a difference.
    const std::vector<float> before = normalized_values(f.params());
    f.send(c.action);
    const auto& status = f.gui->shell_state().status;
    EXPECT_EQ(status.text, c.status);
    EXPECT_TRUE(status.is_error);
    // The clock doesn't move between the action and these checks, so both deadlines count from the
    // same instant: the short status lasts 1500 ms and the longer notice 4000 ms.
    EXPECT_EQ(status.expires, f.clock.now() + 1500ms);
    const auto& page = f.gui->mod_page();
    EXPECT_EQ(page.notice.value_or(""), c.notice);
    EXPECT_TRUE(page.notice_is_error);
    EXPECT_EQ(page.notice_expires, f.clock.now() + 4000ms);
    EXPECT_TRUE(f.context->calls.empty());
    EXPECT_EQ(normalized_values(f.params()), before);
    EXPECT_FALSE(f.params().preset_applied.load());
  }
}

TEST(QuarventGui, PasteKeepsThePresetAndTheNextTickMarksTheChange) {
  EditorFixture f;
  // The text must hold a sound other than that of the current preset 0, or the Tick below would
  // have no change to mark.
  f.clipboard.text = sigwork::format_preset_text(sigwork::Preset(3).sound());
  f.send(message::PastePreset{});
  EXPECT_EQ(f.gui->shell_state().status.text, "Pasted");
  EXPECT_EQ(f.params().preset.index(), 0);
  EXPECT_TRUE(f.params().preset_applied.load());
  EXPECT_FALSE(f.gui->preset_modified());  // only a Tick recomputes the mark
  f.shell(shell::Tick{});
  EXPECT_TRUE(f.gui->preset_modified());
}

TEST(QuarventGui, SelectModelIsOneGestureWithoutThePresetMark) {
  EditorFixture f;
  f.send(message::SelectModel{1});
  // The host must see begin, set and end in this order, all on the model parameter. Index 1
  // reaches it as the value 1.0.
  ASSERT_EQ(f.context->calls.size(), 3u);
  EXPECT_EQ(f.context->calls[0].call, Call::begin);
  EXPECT_EQ(f.context->calls[1].call, Call::set);
  EXPECT_EQ(f.context->calls[1].value, 1.0f);
  EXPECT_EQ(f.context->calls[2].call, Call::end);
  for (const auto& call : f.context->calls) EXPECT_EQ(call.param, &f.params().model);
  EXPECT_EQ(f.params().model.index(), 1);
  // A paste sets this flag, but a change of model must leave it alone.
  EXPECT_FALSE(f.params().preset_applied.load());
  f.shell(shell::Tick{});
  EXPECT_FALSE(f.gui->shell_state().continental);
}

TEST(QuarventGui, SelectPageKeepsAnyValue) {
  // Page 2 lies beyond the two pages that have tabs and is still stored as it is, not clamped to
  // 1.
  for (const quarvent::editor::EditorPage page : {1ull, 2ull, 0ull}) {
    EditorFixture f;
    f.send(message::SelectPage{page});
    EXPECT_EQ(f.gui->page(), page);
  }
}

TEST(QuarventGui, ClosingEndsOpenGesturesReleasesHeldNotesAndHandsTheHandlesBack) {
  EditorFixture f(1);
  // The references are taken while the editor is open and are used after it is gone, to tell which
  // parameter each recorded call was for.
  plugkit::ParamRef click = f.params().click;
  plugkit::ParamRef gain = f.params().gain;
  // Every kind of leftover has a finished counterpart: click stays open while gain is ended, and
  // note 60 stays down while 64 is released. The computer key 'k' holds one more note. Closing
  // must deal with the unfinished ones only.
  f.send(quarvent::editor::wrap_param_message(faceplate::ParamMessage::begin(click)));
  f.send(quarvent::editor::wrap_param_message(faceplate::ParamMessage::begin(gain)));
  f.send(quarvent::editor::wrap_param_message(faceplate::ParamMessage::end(gain)));
  f.shell(shell::KeyPress{60});
  f.shell(shell::KeyPress{64});
  f.shell(shell::KeyRelease{64});
  f.shell(shell::ComputerKey{shell::ComputerKey::press, U'k'});
  // Words and calls from the setup are discarded here, so whatever is found after the reset was
  // caused by closing.
  f.drain_notes();
  f.context->calls.clear();
  // While the editor is open it holds the shared handles itself and the slot is empty. They must
  // be back in the slot after the reset, or the editor couldn't be opened again.
  ASSERT_FALSE(f.slot->shared.has_value());
  f.gui.reset();
  ASSERT_EQ(f.context->calls.size(), 1u);
  EXPECT_EQ(f.context->calls[0].call, Call::end);
  EXPECT_EQ(f.context->calls[0].param, click.get());
  // The on-screen note comes first, then the computer key's: 0x48 = 72.
  EXPECT_EQ(f.drain_notes(), (std::vector<std::uint64_t>{k_release_60, 0x4801}));
  ASSERT_TRUE(f.slot->shared.has_value());
  EXPECT_EQ(f.slot->shared->params, f.plugin.editor_shared().params);
  // The next opening starts afresh on the same handles.
  f.open();
  EXPECT_FALSE(f.gui->shell_state().browser.open);
  EXPECT_EQ(f.gui->shell_state().pending_preset, 255);
}

TEST(QuarventGui, GestureOfAControlGoneMidDragEndsAtTheNextUpdateOnce) {
  EditorFixture f;
  plugkit::ParamRef click = f.params().click;
  f.send(quarvent::editor::wrap_param_message(faceplate::ParamMessage::begin(click)));
  {
    // The guard goes out of scope with its gesture still open, which leaves click for the
    // application to end. It sends nothing to the host itself; the end call appears only with the
    // Tick.
    faceplate::GestureGuard guard;
    guard.open(click);
  }  // the control's state went away while dragging
  f.context->calls.clear();
  f.shell(shell::Tick{});
  ASSERT_EQ(f.context->calls.size(), 1u);
  EXPECT_EQ(f.context->calls[0].call, Call::end);
  EXPECT_EQ(f.context->calls[0].param, click.get());
  // The calls aren't cleared before this, so a count that stays at 1 shows that closing doesn't
  // end the gesture a second time.
  f.gui.reset();
  EXPECT_EQ(f.context->calls.size(), 1u);
}

TEST(QuarventGui, EndGesturesEndsOnlyThoseStillOpen) {
  EditorFixture f;
  plugkit::ParamRef click = f.params().click;
  plugkit::ParamRef gain = f.params().gain;
  f.send(quarvent::editor::wrap_param_message(faceplate::ParamMessage::begin(click)));
  f.context->calls.clear();
  // Click was begun once but is listed twice, and gain was never begun. One end call results,
  // because a gesture counts as closed after its first end.
  const std::vector<plugkit::ParamRef> orphans{click, gain, click};
  f.gui->end_gestures(orphans);
  ASSERT_EQ(f.context->calls.size(), 1u);
  EXPECT_EQ(f.context->calls[0].param, click.get());
  f.gui.reset();
  EXPECT_EQ(f.context->calls.size(), 1u);
}

TEST(QuarventGui, AControlDroppedAsTheWindowClosesEndsOnceAndLeavesNothingForTheNext) {
  EditorFixture f;
  plugkit::ParamRef gain = f.params().gain;
  f.send(quarvent::editor::wrap_param_message(faceplate::ParamMessage::begin(gain)));
  {
    // No update runs between the loss of this guard and the reset, so gain is both open in the
    // application and left over from its control. It must still end just once.
    faceplate::GestureGuard guard;
    guard.open(gain);
  }  // the window's controls go before the application
  f.context->calls.clear();
  f.gui.reset();
  ASSERT_EQ(f.context->calls.size(), 1u);
  EXPECT_EQ(f.context->calls[0].param, gain.get());
  f.open();
  // Any update would pick up gestures left over from controls, so this message would bring a
  // second call if the closed editor had left gain behind.
  f.send(message::SelectPage{0});
  EXPECT_EQ(f.context->calls.size(), 1u);
}

}  // namespace
