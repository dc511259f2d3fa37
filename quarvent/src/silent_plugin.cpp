// A silent plug-in object with a few parameters of every kind: it takes every host event and
// writes zeros. Audio thread for process; main thread otherwise.

#include "quarvent/create_plugin.hpp"

#include "plugkit/bool_param.hpp"
#include "plugkit/enum_param.hpp"
#include "plugkit/float_param.hpp"
#include "plugkit/formatters.hpp"
#include "plugkit/int_param.hpp"

#include <algorithm>
#include <memory>

namespace quarvent {

namespace {

// Declares its parameters as members with their defaults in place, so a new object is complete
// without a constructor. The text and range settings show the different kinds a host has to
// handle: choices, switches, whole numbers, and floats with linear and skewed ranges.
class SilentParams final : public plugkit::Params {
 public:
  plugkit::EnumParam model =
      plugkit::EnumParam("Model", 0, {{"Continental", "continental"}, {"Compact", "compact"}})
          .non_automatable();
  plugkit::FloatParam slider =
      plugkit::FloatParam("Slider 8'", 8.0f, plugkit::FloatRange::linear(0.0f, 8.0f))
          .with_value_to_string([](float v) { return plugkit::format_rounded(v, 1); });
  plugkit::BoolParam vib_on = plugkit::BoolParam("Vibrato", false);
  plugkit::FloatParam vib_rate =
      plugkit::FloatParam("Vibrato Rate", 4.5f, plugkit::FloatRange::linear(0.5f, 12.0f))
          .with_unit(" Hz")
          .with_value_to_string([](float v) { return plugkit::format_rounded(v, 1); });
  plugkit::IntParam octave =
      plugkit::IntParam("Octave", 0, plugkit::IntRange::linear(-2, 2)).non_automatable();
  plugkit::FloatParam click =
      plugkit::FloatParam("Key Click", 0.4f, plugkit::FloatRange::linear(0.0f, 1.0f))
          .with_smoother(plugkit::SmoothingStyle::linear(20.0f))
          .with_value_to_string([](float v) { return plugkit::format_rounded(v, 2); });
  // Shown in Hz or kHz by the formatter, so it needs a matching parser for typed text; the other
  // floats here print a bare number and set none.
  plugkit::FloatParam filter_cutoff =
      plugkit::FloatParam("Filter Cutoff", 2000.0f,
                          plugkit::FloatRange::skewed(20.0f, 20000.0f, 0.25f))
          .with_smoother(plugkit::SmoothingStyle::linear(20.0f))
          .with_value_to_string(plugkit::format_hz_then_khz)
          .with_string_to_value(plugkit::parse_frequency);
  plugkit::EnumParam filter_mode = plugkit::EnumParam(
      "Filter Mode", 0,
      {{"Lowpass", "lp"}, {"Highpass", "hp"}, {"Bandpass", "bp"}, {"Notch", "notch"}});
  // Marked hidden, yet still listed in the map below under its own id and group.
  plugkit::IntParam fx_slot =
      plugkit::IntParam("FX Slot 1", 1, plugkit::IntRange::linear(0, 15)).hidden();
  plugkit::BoolParam pedal_hold = plugkit::BoolParam("Pedal Holds Notes", false);

  // The ids and group paths are written out in full here, including nested ones such as
  // "Effects/Filter", instead of being composed from templates. The entries refer to the members,
  // so the map must not outlive this object.
  plugkit::ParamMap param_map() override {
    return {
        {"model", model, ""},
        {"slider_2", slider, "Continental sliders 2"},
        {"vib_on", vib_on, ""},
        {"vib_rate", vib_rate, ""},
        {"octave", octave, ""},
        {"click", click, ""},
        {"fx_filter_mode", filter_mode, "Effects/Filter"},
        {"fx_filter_cutoff", filter_cutoff, "Effects/Filter"},
        {"fx_kind_1", fx_slot, "Effects/FX order 1"},
        {"pedal_hold", pedal_hold, ""},
    };
  }
};

// Owns one parameter object for its whole life and shares it through params; apart from that it
// holds no audio state, which is why reset has nothing to do.
class SilentPlugin final : public plugkit::Plugin {
 public:
  std::shared_ptr<plugkit::Params> params() override { return params_; }

  // Accepts every buffer configuration, as no memory depends on the sample rate or block size.
  bool initialize(const plugkit::BufferConfig&) override { return true; }
  void reset() noexcept override {}

  // Goes through the block frame by frame for events and smoothing, then writes the output in one
  // pass per channel. A block with no frames takes no events and writes nothing.
  plugkit::ProcessStatus process(const plugkit::AudioBuffer& buffer,
                                 plugkit::ProcessContext& context) noexcept override {
    for (std::uint32_t i = 0; i < buffer.frames; ++i) {
      // The body is empty because the call itself takes the next event due at this frame; the loop
      // ends when it returns null, so several events on one frame are all consumed.
      while (context.next_event_at(i) != nullptr) {
      }
      // The smoothers move one step per frame even though the results are dropped, so a block of
      // 64 frames advances each by 64 steps, as it would if the values were heard.
      params_->click.smoothed_next();
      params_->filter_cutoff.smoothed_next();
    }
    for (std::uint32_t c = 0; c < buffer.channel_count; ++c) {
      // Every channel is overwritten, since the host's buffers may hold old samples on entry.
      std::fill_n(buffer.channels[c], buffer.frames, 0.0f);
    }
    return plugkit::ProcessStatus::keep_alive;
  }

 private:
  // Created with the plug-in, so params never returns null and process can use it without a check.
  std::shared_ptr<SilentParams> params_ = std::make_shared<SilentParams>();
};

}  // namespace

// Each call gives the caller a new, separate instance with its own parameters; plugin_definition
// stores this function's address.
std::unique_ptr<plugkit::Plugin> create_plugin() {
  return std::make_unique<SilentPlugin>();
}

}  // namespace quarvent
