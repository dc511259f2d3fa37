/*
 * Holds what both formats' drivers share: builders for host events, the output buffers of a block
 * and lookups built on the virtual parameter calls. Buffers are sized by allocate_buffers, then
 * filled and pointed to by prepare_buffers before each block, and read through output()
 * afterwards. A 64-bit block needs collect_64bit in between, because output() then reads the
 * converted copy.
 */
#include "plugin_driver.hpp"

#include "clap_driver.hpp"
#include "vst3_driver.hpp"

#include <limits>

namespace integration {

namespace {

// A sample that the plug-in leaves unwritten stays NaN and so shows up in the output.
constexpr float k_nan = std::numeric_limits<float>::quiet_NaN();

}  // namespace

const char* format_name(Format format) noexcept {
  return format == Format::clap ? "clap" : "vst3";
}

HostEvent note_on(std::uint32_t time, std::int16_t key, double velocity, std::int16_t channel) {
  HostEvent e;
  e.kind = HostEvent::Kind::note_on;
  e.time = time;
  e.key = key;
  e.channel = channel;
  e.value = velocity;
  return e;
}

HostEvent note_off(std::uint32_t time, std::int16_t key, std::int16_t channel) {
  HostEvent e = note_on(time, key, 0.0, channel);
  e.kind = HostEvent::Kind::note_off;
  return e;
}

HostEvent midi(std::uint32_t time, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
  HostEvent e;
  e.kind = HostEvent::Kind::midi;
  e.time = time;
  e.midi = {status, data1, data2};
  return e;
}

HostEvent param_value(std::uint32_t time, std::uint32_t param, double value) {
  HostEvent e;
  e.kind = HostEvent::Kind::param_value;
  e.time = time;
  e.param = param;
  e.value = value;
  return e;
}

void PluginDriver::set_output_channels(std::uint32_t channels) {
  channels_ = channels;
  // With no block size known yet, only the channel count is stored.
  if (max_frames_ > 0) allocate_buffers(max_frames_);
}

// Sizes the storage for both sample sizes and all layouts at once, so that switching between
// blocks needs no allocation. Earlier output is lost and old channel pointers become invalid.
void PluginDriver::allocate_buffers(std::uint32_t max_frames) {
  separate_.assign(channels_, std::vector<float>(max_frames, 0.0f));
  contiguous_.assign(static_cast<std::size_t>(channels_) * max_frames, 0.0f);
  separate64_.assign(channels_, std::vector<double>(max_frames, 0.0));
  converted_.assign(channels_, std::vector<float>(max_frames, 0.0f));
  channels32_.assign(channels_, nullptr);
  channels64_.assign(channels_, nullptr);
}

void PluginDriver::prepare_buffers(std::uint32_t frames) {
  frames_ = frames;
  for (std::uint32_t c = 0; c < channels_; ++c) {
    // 64-bit blocks ignore the layout and use separate, NaN-filled buffers.
    if (use_64bit_) {
      std::fill(separate64_[c].begin(), separate64_[c].end(),
                std::numeric_limits<double>::quiet_NaN());
      channels64_[c] = separate64_[c].data();
      continue;
    }
    switch (layout_) {
      case BufferLayout::separate:
        std::fill(separate_[c].begin(), separate_[c].end(), k_nan);
        channels32_[c] = separate_[c].data();
        break;
      case BufferLayout::contiguous:
        // Channels are max_frames_ apart, not frames: with a maximum of 512, channel 1 starts at
        // sample 512 even in a block of 64.
        channels32_[c] = contiguous_.data() + static_cast<std::size_t>(c) * max_frames_;
        std::fill(channels32_[c], channels32_[c] + max_frames_, k_nan);
        break;
      case BufferLayout::reused:
        // Shares storage with the separate layout but skips the fill, so old samples remain.
        channels32_[c] = separate_[c].data();
        break;
    }
  }
}

void PluginDriver::collect_64bit(std::uint32_t frames) {
  for (std::uint32_t c = 0; c < channels_; ++c) {
    for (std::uint32_t i = 0; i < frames; ++i) {
      // NaN survives the conversion to float, so unwritten samples stay visible.
      converted_[c][i] = static_cast<float>(separate64_[c][i]);
    }
  }
}

// The span points into the driver's buffers, so the next block may overwrite it. Read it before
// switching the sample size, as the flag picks the source.
std::span<const float> PluginDriver::output(std::uint32_t channel) const {
  if (channel >= channels_) return {};
  const float* data = use_64bit_ ? converted_[channel].data() : channels32_[channel];
  return {data, frames_};
}

std::vector<double> PluginDriver::values() const {
  std::vector<double> all;
  for (const ParamInfo& info : params()) all.push_back(value(info.id));
  return all;
}

std::optional<ParamInfo> PluginDriver::param_named(const std::string& name) const {
  for (const ParamInfo& info : params()) {
    // If names repeat, the first match wins.
    if (info.name == name) return info;
  }
  return std::nullopt;
}

std::unique_ptr<PluginDriver> make_driver(Format format, ThreadRecorder& recorder,
                                          AudioThread& audio) {
  if (format == Format::clap) return std::make_unique<ClapDriver>(recorder, audio);
  return std::make_unique<Vst3Driver>(recorder, audio);
}

}  // namespace integration
