/*
 * Runs the organ inside the host. process applies parameter changes and queued on-screen notes
 * first, then alternates between handling the events due at a sample and rendering up to the next
 * one. Notes from host and screen meet in press_note and release_note, where NoteRouting decides
 * which key moves and the sound is told. Values for the editor are published at the end of each
 * block through objects shared with it.
 */
#include "quarvent/organ_plugin.hpp"

#include "editor/organ_editor.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "engine_sound.hpp"

namespace quarvent {

namespace {

constexpr std::uint8_t k_compact = 1;  // OrganModel::Compact

}  // namespace

OrganPlugin::OrganPlugin() : OrganPlugin(std::make_unique<EngineSound>()) {}

OrganPlugin::OrganPlugin(std::unique_ptr<OrganSound> sound)
    : sound_(std::move(sound)),
      params_(std::make_shared<OrganParams>()),
      editor_state_(std::make_shared<EditorWindowState>()),
      refresh_(std::make_shared<std::atomic<bool>>(true)),
      note_queue_(std::make_shared<GuiNoteQueue>()),
      scope_(std::make_shared<sigwork::OscBuffer>()),
      mod_source_values_(std::make_shared<ModSourceValues>()),
      mod_offsets_(std::make_shared<ModOffsets>()),
      pedal_smoother_(sigwork::pair_smoother(k_default_sample_rate)) {
  // The first block sets it from "pedal_hold".
  performance_.pedal_holds_notes = false;
  for (auto& v : *mod_source_values_) v.store(0.0f, std::memory_order_relaxed);
  for (auto& v : *mod_offsets_) v.store(0.0f, std::memory_order_relaxed);
  // Gives the sound an engine before the host has named its sample rate.
  sound_->rebuild(k_default_sample_rate);
}

bool OrganPlugin::initialize(const plugkit::BufferConfig& config) {
  sample_rate_ = config.sample_rate;
  limiter_engaged_ = false;
  limiter_ = sigwork::OutputLimiter(sample_rate_);
  sound_->rebuild(sample_rate_);
  pedal_smoother_.coefficient = sigwork::smoothing_coefficient(sample_rate_);
  // No key releases are sent, since the rebuilt engine holds no keys. free_all clears only the
  // held bits of routed notes, so clear_all follows to drop the rest.
  note_routes_.free_all(note_queue_->held());
  note_queue_->held().clear_all();
  return true;
}

void OrganPlugin::reset() noexcept {
  // Lifts the keys first, then clears the sound, the limiter, the sustain state and the smoother's
  // memory; parameter values stay.
  release_everything();
  sound_->reset();
  limiter_.reset();
  performance_.clear_sustain();
  pedal_smoother_.first = 0.0f;
  pedal_smoother_.second = 0.0f;
}

plugkit::ProcessStatus OrganPlugin::process(const plugkit::AudioBuffer& buffer,
                                            plugkit::ProcessContext& context) noexcept {
  OrganParams& p = *params_;
  p.preset_applied.exchange(false);
  // Set before anything below can press or release a key, because those calls pass it on.
  key_contact_ = {p.click.value(), k_fast_travel, k_slow_travel};

  const std::uint8_t model = p.model.index() == k_compact ? k_compact : 0;
  // Held routes name keys of the old model's keyboard, so they are dropped before any note of this
  // block is routed to the new one.
  if (model != last_model_) {
    release_everything();
    last_model_ = model;
  }
  sound_->update_chain(p.fx);
  performance_.pedal_holds_notes = p.pedal_hold.value();
  // On-screen notes therefore start at the block's first sample, ahead of the host's events.
  drain_gui_notes();

  const std::optional<double> host_tempo = context.transport().tempo;
  RenderState state{p,
                    performance_,
                    host_tempo ? static_cast<float>(*host_tempo) : k_default_tempo,
                    swell_input_,
                    pedal_smoother_,
                    sources_work_,
                    offsets_work_,
                    *scope_};
  float* left = buffer.channel_count >= 1 ? buffer.channels[0] : nullptr;
  float* right = buffer.channel_count >= 2 ? buffer.channels[1] : nullptr;
  // Runs end at the next event, so that every event lands on its own sample.
  std::array<sigwork::StereoSample, OrganSound::k_max_run> run;
  for (std::uint32_t i = 0; i < buffer.frames;) {
    while (const plugkit::NoteEvent* event = context.next_event_at(i)) {
      apply_actions(performance_.handle_event(*event));
    }
    std::uint32_t end = std::min<std::uint32_t>(buffer.frames, i + OrganSound::k_max_run);
    if (const plugkit::NoteEvent* next = context.events().peek()) {
      // An event at sample 100 ends a run begun at 64 no later than 100. The i + 1 gives each run
      // at least one sample, so the loop advances even if the event's time is not after i.
      end = std::min(end, std::max(next->timing, i + 1));
    }
    const std::span<sigwork::StereoSample> out(run.data(), end - i);
    sound_->render(state, out);
    for (sigwork::StereoSample& sample : out) {
      // Runs even when an output channel is missing, so the limiter's state follows the sound
      // regardless of the layout.
      sample = limiter_.process_sample(limiter_engaged_, sample);
      if (left) left[i] = sample.left;
      if (right) right[i] = sample.right;
      ++i;
    }
  }

  copy_zero_padded(*mod_source_values_, sources_work_, k_mod_source_values);
  copy_zero_padded(*mod_offsets_, offsets_work_, k_mod_offsets);
  refresh_->store(true, std::memory_order_relaxed);
  return plugkit::ProcessStatus::keep_alive;
}

EditorShared OrganPlugin::editor_shared() const {
  return EditorShared{params_, note_queue_, scope_, mod_source_values_, mod_offsets_};
}

void OrganPlugin::press_note(std::uint8_t note, float velocity) noexcept {
  const auto routed = note_routes_.press(note, params_->octave.value(),
                                         params_->model.index() == k_compact, note_queue_->held());
  if (!routed) return;
  // The lift comes first: striking a held note again gives the same key for lift and press, and
  // the reverse order would release the new note.
  if (routed->lift) sound_->note_off(*routed->lift, key_contact_);
  sound_->note_on(routed->press, velocity, key_contact_);
}

void OrganPlugin::release_note(std::uint8_t note) noexcept {
  // Empty when the note held no key or another note still holds the same one; the sound then keeps
  // playing.
  if (const auto lift = note_routes_.release(note, note_queue_->held())) {
    sound_->note_off(*lift, key_contact_);
  }
}

void OrganPlugin::press_gui_note(std::uint8_t note, float velocity) noexcept {
  press_note(note, velocity);
}

// These notes go directly to routing and not through performance_.handle_event, so its pedal
// handling does not delay their release.
void OrganPlugin::drain_gui_notes() noexcept {
  note_queue_->try_drain([this](GuiNoteEvent event) {
    if (!event.is_release()) {
      press_gui_note(event.note(), event.velocity());
    } else if (event.note() < 128) {
      release_note(event.note());
    }
  });
}

// Both halves are needed: free_all forgets the routes without telling the sound, and
// release_all_keys lifts the keys without touching the routes.
void OrganPlugin::release_everything() noexcept {
  note_routes_.free_all(note_queue_->held());
  sound_->release_all_keys(key_contact_);
}

void OrganPlugin::apply_actions(NoteActionIter actions) noexcept {
  for (NoteAction action = actions.next(); action.kind() != NoteActionKind::End;
       action = actions.next()) {
    switch (action.kind()) {
      case NoteActionKind::NoteOn:
        press_note(action.note(), action.velocity());
        break;
      case NoteActionKind::Release:
      // Treated like a release: the key is lifted with the normal contact settings.
      case NoteActionKind::SoundOff:
        release_note(action.note());
        break;
      // No key moves here; the engine gets the pedal's position from performance_ when it renders.
      case NoteActionKind::PedalState:
      case NoteActionKind::End:
        break;
    }
  }
}

std::unique_ptr<plugkit::Editor> OrganPlugin::editor() {
  // The window state belongs to the plug-in, so each new editor receives the same object as the
  // one before.
  return std::make_unique<editor::OrganEditor>(editor_shared(), refresh_, editor_state_);
}

}  // namespace quarvent
