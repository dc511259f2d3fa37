#pragma once
// The sound source the plug-in object starts with until the organ engine and the
// effects chain are built in: every key and block update is accepted, every sample is
// silence. Audio thread, except rebuild.

#include "quarvent/organ_sound.hpp"

namespace quarvent {

class SilentOrganSound final : public OrganSound {
 public:
  void rebuild(float) override {}
  void reset() noexcept override {}
  void note_on(KeyAddress, float, const sigwork::KeyContactSettings&) noexcept override {}
  void note_off(KeyAddress, const sigwork::KeyContactSettings&) noexcept override {}
  void release_all_keys(const sigwork::KeyContactSettings&) noexcept override {}
  void update_chain(sigwork::FxParams&) noexcept override {}
  sigwork::StereoSample render_sample(RenderState&) noexcept override { return {}; }
};

}  // namespace quarvent
