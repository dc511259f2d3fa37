// quarvent-render: plays a Standard MIDI File (or a built-in demo phrase)
// through the built Quarvent.clap and writes the result to a WAV file.

#include "clap_host.hpp"
#include "render_options.hpp"
#include "score.hpp"
#include "sound_lists.hpp"
#include "sound_setup.hpp"
#include "wav_writer.hpp"

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace render {
namespace {

constexpr int k_exit_usage = 2;
constexpr int k_exit_failure = 1;

int fail(const std::string& message, int status) {
  std::fprintf(stderr, "quarvent-render: %s\n", message.c_str());
  return status;
}

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

double to_dbfs(double level) {
  return level > 0.0 ? 20.0 * std::log10(level) : -INFINITY;
}

void show_progress(std::uint64_t done, std::uint64_t total) {
  constexpr int k_width = 40;
  const int filled = static_cast<int>(k_width * done / std::max<std::uint64_t>(total, 1));
  std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "########################################",
               k_width - filled, "",
               static_cast<int>(100 * done / std::max<std::uint64_t>(total, 1)));
  if (done == total) std::fputc('\n', stderr);
}

int run(const RenderOptions& options) {
  // Everything the user named is checked before the plug-in runs a sample.
  Score score;
  if (options.midi_path) {
    auto midi = read_midi_file(*options.midi_path, options.sample_rate);
    if (auto* error = std::get_if<std::string>(&midi)) return fail(*error, k_exit_usage);
    score = std::move(std::get<Score>(midi));
  } else {
    score = demo_phrase(options.demo_model(), options.sample_rate);
  }
  std::optional<std::string> state;
  if (options.state_path) {
    state = read_file(*options.state_path);
    if (!state) return fail("cannot read state file " + *options.state_path, k_exit_usage);
  }

  ClapHost host;
  if (auto error = host.load(options.plugin_path)) return fail(*error, k_exit_failure);
  if (auto error = apply_sound(host, options, state)) return fail(*error, k_exit_usage);
  if (auto error = host.activate(options.sample_rate, options.block_size)) {
    return fail(*error, k_exit_failure);
  }

  const auto total = static_cast<std::uint64_t>(
      score.length + std::llround(options.tail_seconds * options.sample_rate));
  std::vector<float> left(total);
  std::vector<float> right(total);
  const bool progress =
      isatty(STDERR_FILENO) && total > static_cast<std::uint64_t>(5.0 * options.sample_rate);
  const auto started = std::chrono::steady_clock::now();
  std::size_t next_event = 0;
  for (std::uint64_t start = 0; start < total; start += options.block_size) {
    const auto frames =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(options.block_size, total - start));
    host.process(left.data() + start, right.data() + start, frames, start, score.events, next_event,
                 score.tempo_at(start));
    if (progress && (start / options.block_size) % 64 == 0) show_progress(start, total);
  }
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (progress) show_progress(total, total);

  double peak = 0.0;
  double sum_squares = 0.0;
  bool finite = true;
  for (std::uint64_t i = 0; i < total; ++i) {
    for (float sample : {left[i], right[i]}) {
      finite = finite && std::isfinite(sample);
      peak = std::max(peak, static_cast<double>(std::fabs(sample)));
      sum_squares += static_cast<double>(sample) * sample;
    }
  }
  if (!finite) return fail("the plug-in produced non-finite samples", k_exit_failure);
  if (auto error = write_wav(options.output_path, left, right,
                             static_cast<int>(options.sample_rate), options.format)) {
    return fail(*error, k_exit_failure);
  }
  const double seconds = static_cast<double>(total) / options.sample_rate;
  const double rms = total ? std::sqrt(sum_squares / (2.0 * static_cast<double>(total))) : 0.0;
  std::printf("%s: %.2f s, peak %.1f dBFS, RMS %.1f dBFS, %.1fx real time\n",
              options.output_path.c_str(), seconds, to_dbfs(peak), to_dbfs(rms),
              elapsed > 0.0 ? seconds / elapsed : INFINITY);
  return 0;
}

}  // namespace
}  // namespace render

int main(int argc, char** argv) {
  auto options = render::parse_render_options(argc, argv);
  if (auto* error = std::get_if<std::string>(&options)) {
    std::fprintf(stderr, "quarvent-render: %s (see --help)\n", error->c_str());
    return 2;
  }
  if (const auto* list = std::get_if<render::ListRequest>(&options)) {
    if (list->presets) std::fputs(render::preset_list().c_str(), stdout);
    if (list->params) std::fputs(render::param_list().c_str(), stdout);
    return 0;
  }
  if (std::holds_alternative<render::HelpRequest>(options)) {
    std::fputs(render::k_usage, stdout);
    return 0;
  }
  return render::run(std::get<render::RenderOptions>(options));
}
