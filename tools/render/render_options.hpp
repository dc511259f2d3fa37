#pragma once
// Command line of quarvent-render. Main thread.

#include "score.hpp"
#include "wav_writer.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace render {

inline constexpr const char* k_usage =
    "usage: quarvent-render [options] [song.mid] out.wav\n"
    "       quarvent-render --preset list | --set list\n"
    "  --plugin PATH      the Quarvent.clap to load (default ~/.clap/Quarvent.clap)\n"
    "  --preset ID        a factory preset, e.g. cont_garage; \"list\" lists them\n"
    "  --state FILE       a saved state (JSON) to restore; not with --preset\n"
    "  --set ID=TEXT      a parameter by id from its text, e.g. --set tuning=442, after\n"
    "                     the preset or state; \"list\" lists the ids\n"
    "  --model NAME       continental or compact: the organ model, and the demo phrase\n"
    "                     played without a MIDI file; a preset, state or --set model\n"
    "                     must then agree with it\n"
    "  --tail SECONDS     audio rendered after the song's end, 0 to 600 (default 2);\n"
    "                     a MIDI file ends at the latest end-of-track event of any track\n"
    "  --rate HZ          sample rate, a whole number, 1000 to 768000 (default 48000)\n"
    "  --block N          block size in samples, 1 to 16384 (default 512)\n"
    "  --float            write 32-bit float samples (default 24-bit PCM)\n"
    "  -h, --help         print this text and exit\n"
    "  --                 what follows are file names, even when they begin with -\n"
    "Each option is given at most once; --set once per parameter.\n";

struct ParamSetting {
  std::string id;
  std::string text;
};

struct RenderOptions {
  std::string plugin_path;
  std::optional<std::string> preset_id;
  std::optional<std::string> state_path;
  std::vector<ParamSetting> settings;  // in command-line order, one per parameter
  std::optional<std::string> midi_path;
  std::string output_path;
  std::optional<DemoModel> model;
  double tail_seconds = 2.0;
  double sample_rate = 48000.0;  // a whole number of Hz
  std::uint32_t block_size = 512;
  SampleFormat format = SampleFormat::Pcm24;

  // The phrase played without a MIDI file: --model's, else the Continental's.
  DemoModel demo_model() const { return model.value_or(DemoModel::Continental); }
};

// --help or -h anywhere among the options: the usage goes to standard output.
struct HelpRequest {};

// --preset list and/or --set list: the lists go to standard output, nothing is rendered.
struct ListRequest {
  bool presets = false;
  bool params = false;
};

// The options, a request, or the reason the command line cannot be used (one line).
std::variant<RenderOptions, HelpRequest, ListRequest, std::string> parse_render_options(
    int argc, char** argv);

// The model's id, as --model and the "model" parameter read it.
std::string_view model_name(DemoModel model);

}  // namespace render
