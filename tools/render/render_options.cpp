#include "render_options.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace render {
namespace {

std::optional<double> parse_number(const std::string& text) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string default_plugin_path() {
  const char* home = std::getenv("HOME");
  return std::string(home ? home : ".") + "/.clap/Quarvent.clap";
}

}  // namespace

std::variant<RenderOptions, HelpRequest, std::string> parse_render_options(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") return HelpRequest{};
  }
  RenderOptions options;
  options.plugin_path = default_plugin_path();
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    if (arg == "--float") {
      options.format = SampleFormat::Float32;
      continue;
    }
    if (arg.rfind("--", 0) != 0) {
      positional.push_back(arg);
      continue;
    }
    const auto text = value();
    if (!text) return "missing value after " + arg;
    if (arg == "--plugin") {
      options.plugin_path = *text;
    } else if (arg == "--preset") {
      options.preset_id = *text;
    } else if (arg == "--state") {
      options.state_path = *text;
    } else if (arg == "--set") {
      const auto equals = text->find('=');
      if (equals == std::string::npos || equals == 0)
        return "expected ID=TEXT after --set: " + *text;
      options.settings.emplace_back(text->substr(0, equals), text->substr(equals + 1));
    } else if (arg == "--model") {
      if (*text == "continental") {
        options.demo_model = DemoModel::Continental;
      } else if (*text == "compact") {
        options.demo_model = DemoModel::Compact;
      } else {
        return "unknown model " + *text + " (continental or compact)";
      }
    } else if (arg == "--tail") {
      const auto seconds = parse_number(*text);
      if (!seconds || *seconds < 0.0 || *seconds > 600.0) return "unreadable tail length: " + *text;
      options.tail_seconds = *seconds;
    } else if (arg == "--rate") {
      const auto rate = parse_number(*text);
      if (!rate || *rate < 1000.0 || *rate > 768000.0) return "unreadable sample rate: " + *text;
      options.sample_rate = *rate;
    } else if (arg == "--block") {
      const auto block = parse_number(*text);
      if (!block || *block < 1.0 || *block > 16384.0 || std::floor(*block) != *block) {
        return "unreadable block size: " + *text;
      }
      options.block_size = static_cast<std::uint32_t>(*block);
    } else {
      return "unknown option " + arg;
    }
  }
  if (positional.empty() || positional.size() > 2) return "expected [song.mid] out.wav";
  options.output_path = positional.back();
  if (positional.size() == 2) options.midi_path = positional.front();
  return options;
}

}  // namespace render
