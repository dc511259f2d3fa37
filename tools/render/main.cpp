// quarvent-render: plays a Standard MIDI File (or a built-in demo phrase)
// through the built Quarvent.clap and writes the result to a WAV file.

#include "clap_host.hpp"
#include "file_identity.hpp"
#include "input_file.hpp"
#include "interrupt_cleanup.hpp"
#include "level_meter.hpp"
#include "out_of_memory.hpp"
#include "output_file.hpp"
#include "progress_bar.hpp"
#include "render_options.hpp"
#include "score.hpp"
#include "shown_name.hpp"
#include "sound_lists.hpp"
#include "sound_setup.hpp"
#include "wav_writer.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

namespace render {
namespace {

constexpr int k_exit_usage = 2;
constexpr int k_exit_failure = 1;

// A day: far past any song, and 33 GB of float at 48 kHz.
constexpr double k_max_render_seconds = 24.0 * 3600.0;

// Why a run stops, with the exit status that tells it.
struct Failure {
  std::string message;
  int exit_status = k_exit_failure;
};

// Allocates nothing, for a shortage's message too.
int fail(const std::string& message, int status) {
  yield_to_interrupt();
  std::fprintf(stderr, "quarvent-render: %s\n", message.c_str());
  return status;
}

double to_dbfs(double level) {
  return level > 0.0 ? 20.0 * std::log10(level) : -INFINITY;
}

std::string as_clock_time(double seconds) {
  const auto whole = static_cast<long long>(std::ceil(seconds));
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  return text;
}

// A closed descriptor 0, 1 or 2 would be the next file opened, the output among them, and what
// the tool or the plug-in prints there would land in the WAV: each one reads and writes
// /dev/null instead. False when /dev/null cannot be opened.
bool open_closed_standard_streams() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    // The lowest free descriptor is taken, which is `fd` once those below it are open.
    if (::fcntl(fd, F_GETFD) == -1 && ::open("/dev/null", O_RDWR) != fd) return false;
  }
  return true;
}

// The tool's own output (a list, the usage, the summary) written whole, or the system's reason
// it could not be (No space left on device, Broken pipe).
std::optional<std::string> print(std::FILE* stream, const std::string& text) {
  errno = 0;
  if (std::fputs(text.c_str(), stream) < 0 || std::fflush(stream) != 0) {
    return std::strerror(errno != 0 ? errno : EIO);
  }
  return std::nullopt;
}

// What the render plays and restores, read before anything is written.
struct Inputs {
  Score score;
  std::optional<std::string> state;
  std::vector<NamedInput> files;  // every file the output must not overwrite
};

std::variant<Inputs, std::string> read_inputs(const RenderOptions& options) {
  Inputs inputs;
  if (options.midi_path) {
    const std::string midi_name = shown_name(*options.midi_path);
    auto file =
        holding("the MIDI file " + midi_name, [&] { return read_input_file(*options.midi_path); });
    if (const auto* error = std::get_if<std::string>(&file)) {
      return "cannot read MIDI file " + midi_name + ": " + *error;
    }
    const InputFile& midi = std::get<InputFile>(file);
    auto score = holding("the events of the MIDI file " + midi_name, [&] {
      return read_midi_bytes(
          {reinterpret_cast<const std::uint8_t*>(midi.bytes.data()), midi.bytes.size()},
          options.sample_rate);
    });
    if (const auto* error = std::get_if<std::string>(&score)) {
      return "cannot read MIDI file " + midi_name + ": " + *error;
    }
    inputs.score = std::move(std::get<Score>(score));
    inputs.files.push_back({"the MIDI file " + midi_name, midi.identity});
  } else {
    inputs.score = demo_phrase(options.demo_model(), options.sample_rate);
  }
  if (options.state_path) {
    const std::string state_name = shown_name(*options.state_path);
    auto file = holding("the state file " + state_name,
                        [&] { return read_input_file(*options.state_path); });
    if (const auto* error = std::get_if<std::string>(&file)) {
      return "cannot read state file " + state_name + ": " + *error;
    }
    inputs.state = std::move(std::get<InputFile>(file).bytes);
    inputs.files.push_back({"the state file " + state_name, std::get<InputFile>(file).identity});
  }
  if (auto plugin = identity_of(options.plugin_path)) {
    inputs.files.push_back({"the plug-in " + shown_name(options.plugin_path), *plugin});
  }
  return inputs;
}

// The frames to render: the score and its tail, refused past the maximum.
std::variant<std::uint64_t, std::string> render_length(const Score& score,
                                                       const RenderOptions& options) {
  const double seconds =
      static_cast<double>(score.length) / options.sample_rate + options.tail_seconds;
  if (seconds > k_max_render_seconds) {
    return "the render would last " + as_clock_time(seconds) + " (h:mm:ss), longer than the " +
           as_clock_time(k_max_render_seconds) + " a render may last";
  }
  return static_cast<std::uint64_t>(score.length +
                                    std::llround(options.tail_seconds * options.sample_rate));
}

// Loads the plug-in, gives it the chosen sound while it is inactive and activates it. A file
// that is no plug-in is refused like any other input; one that fails once it runs is a failure.
std::optional<Failure> prepare_plugin(ClapHost& host, const RenderOptions& options,
                                      const std::optional<std::string>& state) {
  if (auto error = host.open(options.plugin_path)) return Failure{*error, k_exit_usage};
  if (auto error = host.create()) return Failure{*error, k_exit_failure};
  if (auto error = apply_sound(host, options, state)) return Failure{*error, k_exit_usage};
  if (auto error = host.activate(options.sample_rate, options.block_size)) {
    return Failure{*error, k_exit_failure};
  }
  return std::nullopt;
}

struct Rendered {
  LevelMeter levels;
  double elapsed_seconds = 0.0;
};

// Plays the events block by block, writing each block as it is made.
std::variant<Rendered, std::string> stream_render(ClapHost& host, const RenderOptions& options,
                                                  const Score& score, std::uint64_t total,
                                                  WavWriter& writer) {
  std::vector<float> left(options.block_size);
  std::vector<float> right(options.block_size);
  std::vector<float> interleaved(2 * std::size_t{options.block_size});
  ProgressBar progress(isatty(STDERR_FILENO) &&
                       total > static_cast<std::uint64_t>(5.0 * options.sample_rate));
  Rendered rendered;
  const auto started = std::chrono::steady_clock::now();
  std::size_t next_event = 0;
  std::size_t next_tempo = 0;
  for (std::uint64_t start = 0; start < total; start += options.block_size) {
    const auto frames =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(options.block_size, total - start));
    host.process(left.data(), right.data(), frames, start, score.events, next_event,
                 score.tempo_at(start, next_tempo));
    for (std::uint32_t i = 0; i < frames; ++i) {
      interleaved[2 * i] = left[i];
      interleaved[2 * i + 1] = right[i];
    }
    const std::span<const float> block(interleaved.data(), 2 * std::size_t{frames});
    rendered.levels.add(block);
    if (!rendered.levels.all_finite()) {
      return "the plug-in produced non-finite samples at " +
             std::to_string(static_cast<double>(start) / options.sample_rate) + " s";
    }
    if (auto error = writer.write(block)) return *error;
    if ((start / options.block_size) % 64 == 0) progress.show(start, total);
  }
  rendered.elapsed_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  progress.show(total, total);
  return rendered;
}

// The one line that tells what was written.
std::string summary(const RenderOptions& options, const Rendered& rendered, std::uint64_t total) {
  const double seconds = static_cast<double>(total) / options.sample_rate;
  const LevelMeter& levels = rendered.levels;
  std::string clipping;
  if (options.format == SampleFormat::Pcm24 && levels.clipped() > 0) {
    clipping = ", " + std::to_string(levels.clipped()) +
               " samples clipped at full scale (--float keeps them)";
  }
  // Room for the longest figures: a day's render, 20-digit counts, -inf levels.
  char figures[256];
  std::snprintf(figures, sizeof figures,
                ": %.2f s, peak %.1f dBFS, RMS %.1f dBFS%s, %.1fx real time\n", seconds,
                to_dbfs(levels.peak()), to_dbfs(levels.rms()), clipping.c_str(),
                rendered.elapsed_seconds > 0.0 ? seconds / rendered.elapsed_seconds : INFINITY);
  return shown_name(options.output_path) + figures;
}

int run(const RenderOptions& options) {
  // Everything the user named is checked before the plug-in runs a sample.
  auto read = read_inputs(options);
  if (const auto* error = std::get_if<std::string>(&read)) return fail(*error, k_exit_usage);
  const Inputs& inputs = std::get<Inputs>(read);
  auto length = render_length(inputs.score, options);
  if (const auto* error = std::get_if<std::string>(&length)) return fail(*error, k_exit_usage);
  const std::uint64_t total = std::get<std::uint64_t>(length);

  // A WAV written to standard output keeps the summary out of it.
  const auto existing_output = identity_of(options.output_path);
  const bool output_is_stdout = existing_output && existing_output == identity_of("/dev/stdout");
  // Before the plug-in is loaded: the temporary is made and registered while the tool has a
  // single thread, which InterruptsHeld holds the signals in.
  auto output = OutputFile::open(options.output_path, inputs.files);
  if (const auto* error = std::get_if<std::string>(&output)) return fail(*error, k_exit_usage);
  auto opened = WavWriter::open(std::move(std::get<OutputFile>(output)),
                                static_cast<int>(options.sample_rate), options.format, total);
  if (const auto* error = std::get_if<std::string>(&opened)) return fail(*error, k_exit_failure);
  WavWriter& writer = std::get<WavWriter>(opened);

  ClapHost host;
  if (const auto failure = prepare_plugin(host, options, inputs.state)) {
    return fail(failure->message, failure->exit_status);
  }

  // The plug-in's process allocates nothing, the writer throws nothing: what can run out is
  // the host's copy of the events that one block plays.
  auto rendered = holding("the events of one block", [&] {
    return stream_render(host, options, inputs.score, total, writer);
  });
  if (const auto* error = std::get_if<std::string>(&rendered)) return fail(*error, k_exit_failure);
  if (auto error = writer.finish()) return fail(*error, k_exit_failure);
  // The render stays in place whether or not its summary can be told.
  const auto [stream, stream_name] =
      output_is_stdout ? std::pair(stderr, "standard error") : std::pair(stdout, "standard output");
  if (auto error = print(stream, summary(options, std::get<Rendered>(rendered), total))) {
    return fail("cannot write the summary to " + std::string(stream_name) + " (" +
                    shown_name(options.output_path) + " is written): " + *error,
                k_exit_failure);
  }
  return 0;
}

// The whole run, to its exit status.
int run_tool(int argc, char** argv) {
  if (!open_closed_standard_streams()) {
    return fail("cannot open /dev/null in place of a closed standard stream", k_exit_failure);
  }
  // A write past the file-size limit or into a pipe that nobody reads fails with its reason
  // (File too large, Broken pipe) instead of ending the tool, which then removes its temporary
  // and says why.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  clean_up_on_interrupt();
  try {
    auto options = parse_render_options(argc, argv);
    if (auto* error = std::get_if<std::string>(&options)) {
      std::fprintf(stderr, "quarvent-render: %s (see --help)\n", error->c_str());
      return 2;
    }
    if (const auto* list = std::get_if<ListRequest>(&options)) {
      const std::string text = (list->presets ? preset_list() : std::string()) +
                               (list->params ? param_list() : std::string());
      if (auto error = print(stdout, text)) {
        return fail("cannot write the list to standard output: " + *error, k_exit_failure);
      }
      return 0;
    }
    if (std::holds_alternative<HelpRequest>(options)) {
      if (auto error = print(stdout, k_usage)) {
        return fail("cannot write the usage to standard output: " + *error, k_exit_failure);
      }
      return 0;
    }
    return run(std::get<RenderOptions>(options));
  } catch (const OutOfMemory& error) {
    return fail(error.message, k_exit_failure);
  } catch (const std::bad_alloc&) {
    return fail("not enough memory to hold what the render needs", k_exit_failure);
  } catch (const std::exception& error) {
    return fail(error.what(), k_exit_failure);
  } catch (...) {
    return fail("unexpected failure", k_exit_failure);
  }
}

}  // namespace
}  // namespace render

int main(int argc, char** argv) {
  const int status = render::run_tool(argc, argv);
  // A signal's cleanup under way on a plug-in's thread ends the tool by that signal instead.
  render::yield_to_interrupt();
  return status;
}
