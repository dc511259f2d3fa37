#pragma once
// Command line of quarvent-render.

#include "score.hpp"
#include "wav_writer.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace render {

inline constexpr const char* k_usage =
    "usage: quarvent-render [options] [song.mid] out.wav\n"
    "  --plugin PATH      the Quarvent.clap to load (default ~/.clap/Quarvent.clap)\n"
    "  --preset ID        a factory preset, e.g. cont_garage\n"
    "  --state FILE       a saved state (JSON) to restore first\n"
    "  --set ID=TEXT      set a parameter by id from its text, e.g. --set tuning=442\n"
    "  --model NAME       demo phrase for continental or compact (without a MIDI file)\n"
    "  --tail SECONDS     audio rendered after the last event (default 2)\n"
    "  --rate HZ          sample rate (default 48000)\n"
    "  --block N          block size in samples (default 512)\n"
    "  --float            write 32-bit float samples (default 24-bit PCM)\n"
    "  -h, --help         print this text and exit\n";

struct RenderOptions {
  std::string plugin_path;
  std::optional<std::string> preset_id;
  std::optional<std::string> state_path;
  std::vector<std::pair<std::string, std::string>> settings;  // parameter id, value text
  std::optional<std::string> midi_path;
  std::string output_path;
  DemoModel demo_model = DemoModel::Continental;
  double tail_seconds = 2.0;
  double sample_rate = 48000.0;
  std::uint32_t block_size = 512;
  SampleFormat format = SampleFormat::Pcm24;
};

// --help or -h anywhere among the arguments: the usage goes to standard output.
struct HelpRequest {};

// The options, a help request, or the reason the command line cannot be used.
std::variant<RenderOptions, HelpRequest, std::string> parse_render_options(int argc, char** argv);

}  // namespace render
