#pragma once
// The editor application: the state the editor window needs between two messages, its
// update, view and subscriptions. Created when the window opens and dropped when it
// closes; lives on the host's UI thread and is touched only there.

#include "editor/editor_message.hpp"
#include "editor/editor_page.hpp"
#include "editor/editor_startup.hpp"
#include "editor/platform_clipboard.hpp"
#include "editor/shell_state.hpp"
#include "editor/view_inputs.hpp"

#include <faceplate/fx_rack/fx_rack_state.hpp>
#include <faceplate/modulation/mod_page_state.hpp>
#include <guikit/platform.hpp>
#include <guikit/runtime.hpp>
#include <plugkit/param_ref.hpp>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace quarvent::editor {

// What the window hands the application: the start-up record and the framework link,
// passed through to the constructor. Text without an explicit font is guikit's default,
// "Geist" at normal weight and size 16, antialiased, from its six embedded faces.
struct EditorSettings {
  EditorStartup startup;
  EditorLink link;
};

EditorSettings editor_settings(EditorStartup startup, EditorLink link);

class QuarventGui final : public guikit::Program<EditorMessage> {
 public:
  // Status texts and how long they and their notices show.
  static constexpr std::chrono::milliseconds k_status_time{1500};
  static constexpr std::chrono::milliseconds k_notice_time{4000};
  // Ticks a preset loaded from the browser waits for the host to report it.
  static constexpr std::uint8_t k_pending_ticks = 30;

  // `platform`'s clipboard and clock are used while the application lives.
  QuarventGui(EditorSettings settings, const guikit::Platform& platform);
  // Ends every gesture still open, releases every note the editor still holds, then puts
  // the shared handles back into the hand-back slot.
  ~QuarventGui() override;
  QuarventGui(const QuarventGui&) = delete;
  QuarventGui& operator=(const QuarventGui&) = delete;

  guikit::Task<EditorMessage> update(EditorMessage message) override;
  // The root view under the UI scale of the window's size.
  guikit::Element<EditorMessage> view(guikit::Size window) override;
  guikit::Subscription<EditorMessage> subscription() override;
  // True while only Ticks came since the view was built and they changed nothing it reads:
  // the application state it shows, the shared values (ViewInputs) and which timed texts
  // show at this instant.
  bool view_is_current() override;

  // Ends those of `params` whose gesture this editor began and has not ended (a control
  // whose state went away mid-drag). Every update first does so for the controls'
  // abandoned gestures.
  void end_gestures(std::span<const plugkit::ParamRef> params);

  // The view at the current UI scale.
  guikit::Element<EditorMessage> root_view() const;

  const ShellState& shell_state() const { return shell_state_; }
  const faceplate::ModPageState& mod_page() const { return mod_page_; }
  const faceplate::FxRackState& rack() const { return rack_; }
  EditorPage page() const { return page_; }
  bool preset_modified() const { return preset_modified_; }
  // The "preset" parameter when it names 1..50, else 0 (Init).
  std::uint8_t current_preset() const;

 private:
  guikit::Task<EditorMessage> update_shell(faceplate::ShellMessage message);
  void tick();
  void host_sync();
  guikit::Task<EditorMessage> browse(const sigwork::PresetBrowserMessage& message);
  void computer_key(const faceplate::shell::ComputerKey& key);
  void copy_preset();
  void paste_preset();
  void select_model(std::uint8_t model);
  void mod_page_message(const faceplate::ModPageMessage& message);
  void param_gesture(const faceplate::ParamMessage& message);
  void rack_message(const faceplate::FxRackMessage& message);
  void push_note(std::uint64_t word);
  void show_status(std::string_view text, bool is_error);
  void show_notice(std::string text);
  void apply_writes(std::vector<sigwork::ParamWrite> writes);
  guikit::Instant now() const;
  // Everything the view reads, in a fixed order, appended to `out` after clearing it.
  void read_view_inputs(std::vector<double>& out) const;

  OrganParams& params() const { return *startup_.shared.params; }

  faceplate::ModPageState mod_page_;
  faceplate::FxRackState rack_;
  ShellState shell_state_;
  EditorStartup startup_;
  EditorPage page_ = k_organ_page;
  bool preset_modified_ = false;

  PlatformClipboard clipboard_;
  const guikit::Clock* clock_;
  // Gestures begun through this editor and not yet ended.
  std::vector<plugkit::ParamRef> open_gestures_;
  // Notes the on-screen keyboard pressed and has not released.
  std::array<bool, 128> keyboard_notes_{};
  ViewInputs view_inputs_;
  // What the view read when it was last built, and a message other than Tick since.
  std::vector<double> built_inputs_;
  std::vector<double> current_inputs_;
  bool view_dirty_ = true;
};

// The root element at the UI scale for `window`: clamp(min(w / 900, h / 580), 1, 1.75).
guikit::Element<EditorMessage> scaled_view(const QuarventGui& gui, guikit::Size window);

}  // namespace quarvent::editor
