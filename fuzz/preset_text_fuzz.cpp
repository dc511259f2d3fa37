// libFuzzer target: clipboard text pasted into the organ's parameter set as the editor pastes
// it (read, parse, turn into writes, apply). A refused paste has a message; an accepted one
// leaves every parameter finite and within its range, and the sound it made copies into a
// text that pastes again.

#include "fuzz_fault.hpp"

#include <quarvent/params/organ_params.hpp>
#include <sigwork/presets/preset.hpp>
#include <sigwork/presets/preset_text.hpp>
#include <sigwork/presets/preset_writes.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr const char* k_target = "preset_text";

// A clipboard holding the fuzz input.
class InputClipboard final : public sigwork::Clipboard {
 public:
  explicit InputClipboard(std::string text) : text_(std::move(text)) {}
  sigwork::TextResult<std::string> read_text() override {
    return sigwork::TextResult<std::string>::success(text_);
  }
  sigwork::TextResult<sigwork::Done> write_text(std::string_view) override {
    return sigwork::TextResult<sigwork::Done>::failure("read only");
  }

 private:
  std::string text_;
};

// Applies each gesture at once, as the framework's context does, without a host.
class ApplyingContext final : public plugkit::GuiContext {
 public:
  std::uint32_t host_api() const override { return plugkit::k_host_api_clap; }
  void begin_set_parameter(plugkit::ParamRef) override {}
  void set_parameter_normalized(plugkit::ParamRef param, double normalized) override {
    if (std::isfinite(normalized)) param->set_normalized_value(normalized);
  }
  void end_set_parameter(plugkit::ParamRef) override {}
};

struct Organ {
  quarvent::OrganParams params;
  plugkit::ParamMap map = params.param_map();
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Organ organ;
  InputClipboard clipboard(std::string(reinterpret_cast<const char*>(data), size));
  const sigwork::TextResult<sigwork::PresetSound> pasted =
      sigwork::read_preset_from_clipboard(clipboard);
  if (!pasted.ok()) {
    if (pasted.error().empty()) fuzz::fault(k_target, "a refused paste without a message");
    return 0;
  }
  const sigwork::SoundParams sound_params = organ.params.sound_params();
  ApplyingContext context;
  sigwork::apply_param_writes(
      context, sigwork::param_writes(pasted.value(), sound_params, sigwork::k_no_preset));
  for (const plugkit::ParamMapEntry& entry : organ.map) {
    const double value = entry.param->normalized_value();
    if (!(value >= 0.0 && value <= 1.0)) {
      fuzz::fault(k_target, "the paste left " + entry.id + " at " + std::to_string(value));
    }
  }
  const std::string copied = sigwork::format_preset_text(sigwork::current_sound(sound_params));
  const sigwork::TextResult<sigwork::PresetSound> again = sigwork::parse_preset_text(copied);
  if (!again.ok()) fuzz::fault(k_target, "the copy of a pasted sound is refused: " + again.error());
  for (const plugkit::ParamMapEntry& entry : organ.map) entry.param->reset_to_default();
  return 0;
}
