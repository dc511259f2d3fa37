/*
 * Turns editor messages into parameter changes, notes for the shared queue and window state, and
 * ends what it began when the window goes. The filters in subscription() make messages out of
 * window events, and update() dispatches them; parameter changes leave through the plug-in
 * context. A Tick is the one message that does not mark the view dirty: it polls values into the
 * state, and view_is_current() compares them with those of the last build. The destructor has to
 * finish with gestures and notes before it hands the shared handles back.
 */
#include "editor/quarvent_gui.hpp"

#include "editor/event_filters.hpp"
#include "quarvent/gui_note_event.hpp"

#include <faceplate/fx_rack/fx_rack_update.hpp>
#include <faceplate/gesture_guard.hpp>
#include <faceplate/modulation/mod_page_update.hpp>
#include <sigwork/presets/preset.hpp>
#include <sigwork/presets/preset_text.hpp>
#include <sigwork/presets/preset_writes.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace quarvent::editor {

namespace {

// The value of host_api() for which the computer keyboard plays; neither plug-in
// interface reports it.
constexpr std::uint32_t k_host_api_with_computer_keys = 1;

// Joins several lambdas into one visitor whose call operator is picked by the type of the
// variant's alternative. The visitors below have no catch-all, so a new message type does not
// compile until it gets a branch.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

EditorSettings editor_settings(EditorStartup startup, EditorLink link) {
  return {std::move(startup), std::move(link)};
}

// startup_ is declared before view_inputs_ in the class and so is initialised first; view_inputs_
// reads it here, and swapping the two declarations would make it read an unconstructed record.
QuarventGui::QuarventGui(EditorSettings settings, const guikit::Platform& platform)
    : startup_(std::move(settings.startup)),
      clipboard_(platform.clipboard),
      clock_(platform.clock),
      view_inputs_(startup_.shared) {
  mod_page_.source_values = startup_.shared.mod_source_values;
  mod_page_.mod_offsets = startup_.shared.mod_offsets;
  mod_page_.offered_sources = std::span<const std::uint8_t>(faceplate::k_editor_offered_sources);
  shell_state_.note_queue = startup_.shared.note_queue;
  shell_state_.link = std::move(settings.link);
  // Needs the link stored just above: the context is dereferenced without a test, so it must not
  // be null.
  if (shell_state_.link.context->host_api() == k_host_api_with_computer_keys)
    shell_state_.computer_keys.emplace();
  page_ = start_page_from_env();
}

QuarventGui::~QuarventGui() {
  // Controls whose state went with the window are among the open ones; their list is
  // emptied so that it does not reach the next window.
  faceplate::take_abandoned_gestures();
  // Passes a copy because end_gestures() erases from open_gestures_ while it walks the span it was
  // given.
  end_gestures(std::vector<plugkit::ParamRef>(open_gestures_));
  for (std::size_t note = 0; note < keyboard_notes_.size(); ++note) {
    if (keyboard_notes_[note])
      push_note(GuiNoteEvent::release(static_cast<std::uint8_t>(note)).word());
  }
  // Notes held by the computer keyboard are tracked in that object and not in keyboard_notes_, so
  // they need a release of their own.
  if (shell_state_.computer_keys) {
    for (const std::uint64_t word : shell_state_.computer_keys->release_all()) push_note(word);
  }
  // Comes last, under the slot's lock: once the handles are back another window may take them, and
  // by then this one has queued its releases and ended its gestures.
  const std::lock_guard guard(startup_.slot->lock);
  startup_.slot->shared = std::move(startup_.shared);
}

// Looks up each parameter among the open gestures and skips those not found. The entry is erased
// before the host is told, so a parameter listed twice is ended once.
void QuarventGui::end_gestures(std::span<const plugkit::ParamRef> params) {
  for (const plugkit::ParamRef param : params) {
    const auto open = std::find(open_gestures_.begin(), open_gestures_.end(), param);
    if (open == open_gestures_.end()) continue;
    open_gestures_.erase(open);
    shell_state_.link.context->end_set_parameter(param);
  }
}

std::uint8_t QuarventGui::current_preset() const {
  const int preset = params().preset.index();
  return preset >= 1 && preset <= 50 ? static_cast<std::uint8_t>(preset) : 0;
}

// Falls back to the system clock when the platform supplied none. Expiries are both set and tested
// through this method, so they share one time source.
guikit::Instant QuarventGui::now() const {
  return clock_ != nullptr ? clock_->now() : guikit::SystemClock().now();
}

guikit::Task<EditorMessage> QuarventGui::update(EditorMessage message) {
  using Task = guikit::Task<EditorMessage>;
  // Runs before the dispatch: if the message begins a new gesture on the same parameter, the old
  // one is closed first and the new one stays open.
  end_gestures(faceplate::take_abandoned_gestures());
  const auto* shell = std::get_if<message::Shell>(&message);
  // Any message but a Tick forces a rebuild. Ticks are left out because they arrive all the time
  // and often change nothing; view_is_current() decides for them by comparing values.
  if (!shell || !std::holds_alternative<faceplate::shell::Tick>(shell->message)) view_dirty_ = true;
  return std::visit(Overloaded{
                        [&](message::Shell& m) { return update_shell(std::move(m.message)); },
                        [&](const message::Param& m) {
                          param_gesture(m.message);
                          return Task::none();
                        },
                        [&](const message::SelectPage& m) {
                          // Hover and highlight belong to what the page being left was showing, so
                          // they are dropped with it.
                          page_ = m.page;
                          mod_page_.hovered_slot.reset();
                          mod_page_.hovered_target = 255;
                          mod_page_.highlight_expires.reset();
                          return Task::none();
                        },
                        [&](const message::CopyPreset&) {
                          copy_preset();
                          return Task::none();
                        },
                        [&](const message::PastePreset&) {
                          paste_preset();
                          return Task::none();
                        },
                        [&](const message::SelectModel& m) {
                          select_model(m.model);
                          return Task::none();
                        },
                        [&](const message::FxRack& m) {
                          rack_message(m.message);
                          return Task::none();
                        },
                        [&](const message::ModPage& m) {
                          mod_page_message(m.message);
                          return Task::none();
                        },
                    },
                    message);
}

guikit::Task<EditorMessage> QuarventGui::update_shell(faceplate::ShellMessage message) {
  using Task = guikit::Task<EditorMessage>;
  namespace shell = faceplate::shell;
  return std::visit(Overloaded{
                        [&](const shell::Tick&) {
                          tick();
                          return Task::none();
                        },
                        [&](const shell::HostSync&) {
                          host_sync();
                          return Task::none();
                        },
                        [&](const shell::Browser& m) { return browse(m.message); },
                        [&](const shell::KeyPress& m) {
                          // The mask keeps the index inside the 128 entries. The flag is what lets
                          // the destructor release a key that is still down when the window
                          // closes.
                          keyboard_notes_[m.note & 127] = true;
                          push_note(GuiNoteEvent::press(m.note).word());
                          return Task::none();
                        },
                        [&](const shell::KeyRelease& m) {
                          keyboard_notes_[m.note & 127] = false;
                          push_note(GuiNoteEvent::release(m.note).word());
                          return Task::none();
                        },
                        [&](const shell::ComputerKey& m) {
                          computer_key(m);
                          return Task::none();
                        },
                    },
                    message);
}

// Polls what can change without a message: the preset the host reports, the held notes, the model
// and whether the sound differs from its preset. read_view_inputs() picks up the results, so a
// change here leads to a rebuild.
void QuarventGui::tick() {
  ShellState& s = shell_state_;
  if (s.pending_preset != sigwork::k_no_preset) {
    // The wait ends when the parameter shows the loaded preset or the count runs out. Starting
    // from 30, thirty ticks bring the count to 0 and the next one gives up.
    if (s.pending_ticks == 0 || s.pending_preset == current_preset())
      s.pending_preset = sigwork::k_no_preset;
    // Also runs on the tick that clears the preset, where 0 wraps to 255. That has no effect,
    // since browse() sets the count again before the next wait.
    --s.pending_ticks;
  }
  if (s.status.expires && now() >= *s.status.expires) s.status.expires.reset();
  s.held_keys = s.note_queue->held().to_flags();
  s.continental = params().model.index() != 1;
  preset_modified_ = sigwork::preset_is_modified(params().sound_params());
}

// The dirty flag is tested first, which saves reading the inputs when a rebuild is due anyway.
bool QuarventGui::view_is_current() {
  if (view_dirty_) return false;
  read_view_inputs(current_inputs_);
  return current_inputs_ == built_inputs_;
}

// Values are compared by position, so the order must be the same on every call. Flags go in as 0
// or 1. Clearing keeps the vector's capacity, so repeated ticks need not allocate again.
void QuarventGui::read_view_inputs(std::vector<double>& out) const {
  out.clear();
  view_inputs_.read(out);
  const ShellState& s = shell_state_;
  for (const bool held : s.held_keys) out.push_back(held);
  out.push_back(s.continental);
  out.push_back(preset_modified_);
  // Only the presence of a status matters here: its text is set while handling copy and paste
  // messages, and those mark the view dirty by themselves.
  out.push_back(s.status.expires.has_value());
  out.push_back(s.pending_preset);
  // The view compares these expiries with the clock when it is built.
  const guikit::Instant t = now();
  // Stores whether the notice shows, not its expiry time. The entry stays 1 for the 4000 ms of a
  // notice made here and turns 0 on the first tick after, which causes one rebuild.
  out.push_back(mod_page_.notice && t < mod_page_.notice_expires);
  out.push_back(mod_page_.highlight_expires && t < *mod_page_.highlight_expires);
}

// Publishes the window's size, rounded to whole units (899.6 becomes 900), and does nothing unless
// the link has both the size function and the state to write to. Width and height are separate
// relaxed stores, so a reader on another thread may see one change before the other.
void QuarventGui::host_sync() {
  const EditorLink& link = shell_state_.link;
  if (!link.window_size || !link.window_state) return;
  const guikit::Size size = link.window_size();
  link.window_state->width.store(static_cast<std::uint32_t>(std::lround(size.width)),
                                 std::memory_order_relaxed);
  link.window_state->height.store(static_cast<std::uint32_t>(std::lround(size.height)),
                                  std::memory_order_relaxed);
}

guikit::Task<EditorMessage> QuarventGui::browse(const sigwork::PresetBrowserMessage& message) {
  ShellState& s = shell_state_;
  // A preset still waiting for the host counts as the current one. If the parameter still says 4
  // after 5 was loaded, the next browser step starts from 5, not from 4 again.
  const std::uint8_t current =
      s.pending_preset != sigwork::k_no_preset ? s.pending_preset : current_preset();
  const sigwork::PresetBrowserUpdate result =
      sigwork::preset_browser_update(s.browser, message, current);
  if (result.preset_to_load != sigwork::k_no_preset) {
    const sigwork::Preset preset(result.preset_to_load);
    // Set before the writes go out, so the wait is already in place whenever the host reports the
    // new preset.
    s.pending_preset = result.preset_to_load;
    s.pending_ticks = k_pending_ticks;
    apply_writes(sigwork::param_writes(preset.sound(), params().sound_params(), preset.index));
    mark_preset_applied(params().preset_applied);
  }
  if (result.task == sigwork::PresetBrowserTask::focus_search)
    return guikit::Task<EditorMessage>::focus(std::string(sigwork::k_preset_browser_search_id));
  return guikit::Task<EditorMessage>::none();
}

// Does nothing when the host gives no computer keyboard. Press and release may yield no word, and
// then nothing is queued.
void QuarventGui::computer_key(const faceplate::shell::ComputerKey& key) {
  if (!shell_state_.computer_keys) return;
  sigwork::ComputerKeyboard& keys = *shell_state_.computer_keys;
  using faceplate::shell::ComputerKey;
  if (key.action == ComputerKey::release_all) {
    for (const std::uint64_t word : keys.release_all()) push_note(word);
    return;
  }
  const std::optional<std::uint64_t> word =
      key.action == ComputerKey::release ? keys.release(key.key) : keys.press(key.key);
  if (word) push_note(*word);
}

void QuarventGui::copy_preset() {
  const sigwork::TextResult<sigwork::Done> written =
      sigwork::write_preset_text(params().sound_params(), clipboard_);
  if (written.ok()) {
    show_status("Copied", false);
    return;
  }
  // A failure is reported twice: a short status for 1500 ms and a notice with the reason for 4000
  // ms.
  show_status("Copy failed", true);
  show_notice("Copy failed: " + written.error());
}

void QuarventGui::paste_preset() {
  const sigwork::TextResult<sigwork::PresetSound> sound =
      sigwork::read_preset_from_clipboard(clipboard_);
  if (!sound.ok()) {
    show_status("Paste failed", true);
    show_notice("Paste failed: " + sound.error());
    // Leaves before any write, so text that cannot be read as a preset changes no parameter.
    return;
  }
  // The sound comes from text and not from a numbered preset, so k_no_preset stands where browse()
  // passes the preset's index.
  apply_writes(sigwork::param_writes(sound.value(), params().sound_params(), sigwork::k_no_preset));
  mark_preset_applied(params().preset_applied);
  show_status("Pasted", false);
}

void QuarventGui::select_model(std::uint8_t model) {
  plugkit::EnumParam& param = params().model;
  // The context takes normalized values, so the model's index is converted by the parameter itself
  // before it is written.
  apply_writes({{param, param.preview_normalized(model)}});
}

void QuarventGui::mod_page_message(const faceplate::ModPageMessage& message) {
  // The update changes mod_page_ in place and returns what has to reach the host. One action may
  // carry both a gesture message and a batch of writes; the gesture goes first.
  faceplate::ModPageAction action =
      faceplate::mod_page_update(mod_page_, message, params().mod.slots, now());
  if (action.param) param_gesture(*action.param);
  if (!action.writes.empty()) apply_writes(std::move(action.writes));
}

// Records the gesture before forwarding the message, so that it can be ended if its control or the
// window disappears mid-drag. A second Begin adds no second entry, and the message is forwarded
// whatever the list holds.
void QuarventGui::param_gesture(const faceplate::ParamMessage& m) {
  using Kind = faceplate::ParamMessage::Kind;
  const auto open = std::find(open_gestures_.begin(), open_gestures_.end(), m.param);
  if (m.kind == Kind::Begin && open == open_gestures_.end()) open_gestures_.push_back(m.param);
  if (m.kind == Kind::End && open != open_gestures_.end()) open_gestures_.erase(open);
  faceplate::apply_param_message(*shell_state_.link.context, m);
}

void QuarventGui::rack_message(const faceplate::FxRackMessage& m) {
  faceplate::FxRackAction action = faceplate::fx_rack_update(rack_, m, params().fx);
  // The action holds one alternative at a time: a gesture message or a batch of writes. With
  // anything else no parameter is touched.
  if (const auto* gesture = std::get_if<faceplate::ParamMessage>(&action)) {
    param_gesture(*gesture);
  } else if (auto* writes = std::get_if<std::vector<sigwork::ParamWrite>>(&action)) {
    apply_writes(std::move(*writes));
  }
}

// On-screen keys, computer keys and the destructor's releases all pass through here, as packed
// words that are unpacked for the queue.
void QuarventGui::push_note(std::uint64_t word) {
  shell_state_.note_queue->push(GuiNoteEvent::from_word(word));
}

void QuarventGui::show_status(std::string_view text, bool is_error) {
  shell_state_.status = {text, is_error, now() + k_status_time};
}

void QuarventGui::show_notice(std::string text) {
  mod_page_.notice = std::move(text);
  // Both flags are set each time because the notice is shared with the modulation page's state,
  // and values from an earlier notice would otherwise remain.
  mod_page_.notice_is_error = true;
  mod_page_.notice_offers_mod_page = false;
  mod_page_.notice_expires = now() + k_notice_time;
}

void QuarventGui::apply_writes(std::vector<sigwork::ParamWrite> writes) {
  sigwork::apply_param_writes(*shell_state_.link.context, std::move(writes));
}

// The listeners capture nothing, so whatever depends on the editor's state is decided here, by
// adding a listener or leaving it out. Each filter returns empty for events it does not want, and
// no message results.
guikit::Subscription<EditorMessage> QuarventGui::subscription() {
  using Sub = guikit::Subscription<EditorMessage>;
  using faceplate::ShellMessage;
  std::vector<Sub> shell;
  if (shell_state_.computer_keys) {
    shell.push_back(Sub::listen_with(
        [](const guikit::Event& e, guikit::EventStatus st) -> std::optional<EditorMessage> {
          std::optional<faceplate::shell::ComputerKey> key = computer_keyboard_event_filter(e, st);
          if (!key) return std::nullopt;
          return wrap_shell_message(*key);
        }));
  }
  shell.push_back(Sub::listen_with(
      [](const guikit::Event& e, guikit::EventStatus) -> std::optional<EditorMessage> {
        if (!is_refresh_event(e)) return std::nullopt;
        return wrap_shell_message(faceplate::shell::Tick{});
      }));
  shell.push_back(Sub::listen_with(
      [](const guikit::Event& e, guikit::EventStatus) -> std::optional<EditorMessage> {
        if (!is_resize_event(e)) return std::nullopt;
        return wrap_shell_message(faceplate::shell::HostSync{});
      }));
  // Browser keys are listened for only while the browser is open; otherwise they would produce
  // browser messages on the organ and FX pages too.
  if (shell_state_.browser.open) {
    shell.push_back(Sub::listen_with(
        [](const guikit::Event& e, guikit::EventStatus st) -> std::optional<EditorMessage> {
          const std::optional<sigwork::PresetBrowserMessage> m = browser_key_event_filter(e, st);
          if (!m) return std::nullopt;
          return wrap_browser_message(*m);
        }));
  }
  Sub mod_page = Sub::listen_with(
      [](const guikit::Event& e, guikit::EventStatus) -> std::optional<EditorMessage> {
        std::optional<faceplate::ModPageMessage> m = mod_page_event_filter(e);
        if (!m) return std::nullopt;
        return wrap_mod_page_message(std::move(*m));
      });
  // The release filter also gets the event's status, unlike the modulation page's, which judges
  // the event alone.
  Sub rack_drop = Sub::listen_with(
      [](const guikit::Event& e, guikit::EventStatus st) -> std::optional<EditorMessage> {
        std::optional<faceplate::FxRackMessage> m = fx_rack_release_filter(e, st);
        if (!m) return std::nullopt;
        return wrap_fx_rack_message(*m);
      });
  return Sub::batch({Sub::batch(std::move(shell)), std::move(mod_page), std::move(rack_drop)});
}

}  // namespace quarvent::editor
