#pragma once
// The plug-in object, one per instance: note routing, controller state and the per-sample
// block loop around the organ's sound. Main thread, except process/reset (audio thread).

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "plugkit/plugin.hpp"
#include "quarvent/editor_shared.hpp"
#include "quarvent/gui_note_queue.hpp"
#include "quarvent/note_routing.hpp"
#include "quarvent/organ_sound.hpp"
#include "quarvent/params/organ_params.hpp"
#include "quarvent/performance_state.hpp"
#include "quarvent/shared_values.hpp"
#include "sigwork/dsp/smoothing.hpp"
#include "sigwork/effects/output_limiter.hpp"
#include "sigwork/osc_buffer.hpp"
#include "sigwork/synthesis/busbar/key_contact.hpp"

namespace quarvent {

class OrganPlugin final : public plugkit::Plugin {
 public:
  static constexpr float k_default_sample_rate = 44100.0f;
  static constexpr float k_default_tempo = 120.0f;  // BPM when the host reports none
  static constexpr float k_fast_travel = 0.0005f;   // s of key travel at velocity 1
  static constexpr float k_slow_travel = 0.004f;    // s of key travel at velocity 0

  // Built at 44,100 Hz with the organ engine and the effects chain; the second form plays
  // another sound (tests).
  OrganPlugin();
  explicit OrganPlugin(std::unique_ptr<OrganSound> sound);

  std::shared_ptr<plugkit::Params> params() override { return params_; }
  bool initialize(const plugkit::BufferConfig& config) override;
  void reset() noexcept override;
  plugkit::ProcessStatus process(const plugkit::AudioBuffer& buffer,
                                 plugkit::ProcessContext& context) noexcept override;
  std::unique_ptr<plugkit::Editor> editor() override;

  // New handles to what the editor shares with the audio thread. Main thread.
  EditorShared editor_shared() const;
  std::shared_ptr<EditorWindowState> editor_state() const { return editor_state_; }
  std::shared_ptr<std::atomic<bool>> refresh_flag() const { return refresh_; }

  // Note routing (audio thread): a press reaches the key that the note, shifted by
  // the octave, meets on the current model; a release lifts the key its press reached.
  void press_note(std::uint8_t note, float velocity) noexcept;
  void release_note(std::uint8_t note) noexcept;
  // A press from the editor's keyboard: the same routing as a host note.
  void press_gui_note(std::uint8_t note, float velocity) noexcept;
  // Once per block: the editor's notes, when its lock is free at this moment.
  void drain_gui_notes() noexcept;

  const PerformanceState& performance() const noexcept { return performance_; }
  const NoteRouting& note_routes() const noexcept { return note_routes_; }
  float sample_rate() const noexcept { return sample_rate_; }
  const sigwork::KeyContactSettings& key_contact() const noexcept { return key_contact_; }

 private:
  // Frees every route (clearing held bits) and lifts every key on all keyboards.
  void release_everything() noexcept;
  void apply_actions(NoteActionIter actions) noexcept;

  std::unique_ptr<OrganSound> sound_;
  sigwork::OutputLimiter limiter_{k_default_sample_rate};
  PerformanceState performance_;
  NoteRouting note_routes_;
  std::shared_ptr<OrganParams> params_;
  std::shared_ptr<EditorWindowState> editor_state_;
  std::shared_ptr<std::atomic<bool>> refresh_;
  std::shared_ptr<GuiNoteQueue> note_queue_;
  std::shared_ptr<sigwork::OscBuffer> scope_;
  std::shared_ptr<ModSourceValues> mod_source_values_;
  std::shared_ptr<ModOffsets> mod_offsets_;
  std::array<float, k_mod_offsets> offsets_work_{};
  float sample_rate_ = k_default_sample_rate;
  sigwork::KeyContactSettings key_contact_{0.5f, k_fast_travel, k_slow_travel};
  float swell_input_ = 1.0f;
  sigwork::PairSmoother pedal_smoother_;
  std::array<float, k_mod_source_values> sources_work_{};
  std::uint8_t last_model_ = 0;  // OrganModel of the previous block
  // The limiter acts only while engaged; nothing engages it, so the stage passes
  // samples unchanged.
  bool limiter_engaged_ = false;
};

}  // namespace quarvent
