/*
 * Connects the plug-in's notes and parameters to the organ engine and the effects chain. rebuild
 * must run before the other methods, since they dereference the two optionals unchecked. Notes go
 * straight to the engine; render refreshes the cached tone and voicing when their inputs have
 * moved, then has the engine produce the organ run and pass it through the chain.
 */
#include "engine_sound.hpp"

#include <algorithm>
#include <bit>

#include "quarvent/organ_voicing.hpp"

namespace quarvent {

void EngineSound::rebuild(float sample_rate) {
  // Both old objects are destroyed before either new one is built, so the two generations never
  // exist side by side.
  engine_.reset();
  chain_.reset();
  engine_.emplace(sample_rate);
  chain_.emplace(sample_rate);
}

void EngineSound::reset() noexcept {
  engine_->reset();
  chain_->reset();
}

void EngineSound::note_on(KeyAddress key, float velocity,
                          const sigwork::KeyContactSettings& settings) noexcept {
  engine_->note_on(key.keyboard, key.bass, key.row, velocity, settings);
}

void EngineSound::note_off(KeyAddress key, const sigwork::KeyContactSettings& settings) noexcept {
  engine_->note_off(key.keyboard, key.bass, key.row, settings);
}

void EngineSound::release_all_keys(const sigwork::KeyContactSettings& settings) noexcept {
  engine_->release_all_keys(settings);
}

void EngineSound::update_chain(sigwork::FxParams& fx) noexcept {
  chain_->update_from_params(fx);
}

// Callers size their runs by k_max_run and the engine by k_max_block, so the two limits have to
// agree.
static_assert(OrganSound::k_max_run == sigwork::OrganEngine::k_max_block);

void EngineSound::render(RenderState& state, std::span<sigwork::StereoSample> out) noexcept {
  // Samples beyond k_max_run are left unwritten; the caller has to split longer blocks.
  const std::span<sigwork::StereoSample> run = out.first(std::min(out.size(), k_max_run));
  // The settings are read once for the run.
  OrganParams& params = state.params;
  const PerformanceState& performance = state.performance;
  state.swell_input = performance.expression;
  // Loaded before the values are read: a change counted during the rebuild below differs from the
  // stored count, so the next run rebuilds again.
  const std::uint32_t changes = params.changes.load(std::memory_order_acquire);
  const BuiltFrom now{changes, std::bit_cast<std::uint32_t>(performance.expression),
                      std::bit_cast<std::uint32_t>(performance.mod_wheel), true};
  // Comparing bit patterns lets a NaN equal itself, where a float comparison would force a rebuild
  // on every run.
  const bool stand = built_from_.valid && now.changes == built_from_.changes &&
                     now.expression_bits == built_from_.expression_bits &&
                     now.mod_wheel_bits == built_from_.mod_wheel_bits;
  if (!stand) {
    tone_ = build_tone_settings(params, performance.expression);
    update_model_voicing(params, performance.mod_wheel, voicing_);
    built_from_ = now;
  }
  sigwork::OrganRenderIo io{
      tone_,
      voicing_,
      state.swell_input,
      {performance.mod_wheel, performance.pedal_down, performance.pedal_latch},
      state.tempo,
      params.fx,
      params.mod,
      state.pedal_smoother,
      state.sources_work,
      state.offsets_work,
      changes,
      stand};
  engine_->render_organ_run(io, run.size());
  engine_->render_effects(*chain_, params.gain, state.scope, run);
}

}  // namespace quarvent
