#pragma once
// The sound the plug-in object plays: the organ engine and the effects chain, rebuilt for
// every sample rate. Audio thread, except rebuild (main thread, allocates).

#include <cstdint>
#include <optional>
#include <span>

#include "quarvent/organ_sound.hpp"
#include "sigwork/effects/chain.hpp"
#include "sigwork/synthesis/busbar/model_voicing.hpp"
#include "sigwork/synthesis/busbar/organ_engine.hpp"

namespace quarvent {

class EngineSound final : public OrganSound {
 public:
  void rebuild(float sample_rate) override;
  void reset() noexcept override;
  void note_on(KeyAddress key, float velocity,
               const sigwork::KeyContactSettings& settings) noexcept override;
  void note_off(KeyAddress key, const sigwork::KeyContactSettings& settings) noexcept override;
  void release_all_keys(const sigwork::KeyContactSettings& settings) noexcept override;
  void update_chain(sigwork::FxParams& fx) noexcept override;
  void render(RenderState& state, std::span<sigwork::StereoSample> out) noexcept override;

 private:
  std::optional<sigwork::OrganEngine> engine_;
  std::optional<sigwork::FxChain> chain_;
  // This run's tone settings and voicing, rebuilt only when what they are read from moved:
  // the parameters (their change count), the expression or the mod wheel (bit patterns).
  sigwork::ToneSettings tone_;
  sigwork::ModelVoicing voicing_;  // kept to rewrite only what can change
  struct BuiltFrom {
    std::uint32_t changes = 0;
    std::uint32_t expression_bits = 0;
    std::uint32_t mod_wheel_bits = 0;
    bool valid = false;
  };
  BuiltFrom built_from_;
};

}  // namespace quarvent
