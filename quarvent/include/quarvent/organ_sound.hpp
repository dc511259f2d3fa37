#pragma once
// What the plug-in object drives to make sound: the organ engine's keyboards and its render
// in short runs of samples, and the effects chain. Audio thread, except rebuild.

#include <array>
#include <cstddef>
#include <span>

#include "quarvent/note_routing.hpp"
#include "quarvent/performance_state.hpp"
#include "quarvent/shared_values.hpp"
#include "sigwork/dsp/smoothing.hpp"
#include "sigwork/dsp/stereo_sample.hpp"
#include "sigwork/osc_buffer.hpp"
#include "sigwork/synthesis/busbar/key_contact.hpp"

namespace sigwork {
class FxParams;
}

namespace quarvent {

class OrganParams;

// The plug-in state that one render step reads and updates: the render copies the
// expression into swell_input, moves the pedal smoother, fills the working arrays that
// the plug-in publishes after the block and feeds the oscilloscope.
struct RenderState {
  OrganParams& params;
  const PerformanceState& performance;
  float tempo;  // beats per minute: the host's, else 120
  float& swell_input;
  sigwork::PairSmoother& pedal_smoother;  // first: pedal, second: pedal latch
  std::array<float, k_mod_source_values>& sources_work;
  std::array<float, k_mod_offsets>& offsets_work;
  sigwork::OscBuffer& scope;  // the master stage pushes the mono output here
};

class OrganSound {
 public:
  // Most samples one render call takes.
  static constexpr std::size_t k_max_run = 32;

  virtual ~OrganSound() = default;

  // Builds the engine and the chain anew for the rate, replacing the old ones whole.
  // Main thread while not processing; may allocate.
  virtual void rebuild(float sample_rate) = 0;

  // Silences every voice and effect tail; keys stay as the caller released them.
  virtual void reset() noexcept = 0;
  // Presses or lifts one key; a press of a key that is down and a release of a key
  // that is up change nothing.
  virtual void note_on(KeyAddress key, float velocity,
                       const sigwork::KeyContactSettings& settings) noexcept = 0;
  virtual void note_off(KeyAddress key, const sigwork::KeyContactSettings& settings) noexcept = 0;
  // Lifts every key that is down on all three keyboards.
  virtual void release_all_keys(const sigwork::KeyContactSettings& settings) noexcept = 0;
  // Once per block before the first sample: chain order, enables, pre-delay.
  virtual void update_chain(sigwork::FxParams& fx) noexcept = 0;
  // The next out.size() output samples (at most k_max_run; no event falls inside them) of
  // the organ through the effects chain and the output gain, before the output limiter.
  virtual void render(RenderState& state, std::span<sigwork::StereoSample> out) noexcept = 0;
};

}  // namespace quarvent
