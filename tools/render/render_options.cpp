/*
 * Turns the command line into one result: filled options, a help or list request, or a one-line
 * error. A first pass looks only for help; the second walks the arguments in order, collecting
 * file names and passing each value to a reader that fills the options or the list request. The
 * first problem met ends the second pass, and checks on how options combine and on the file count
 * wait until everything is read.
 */
#include "render_options.hpp"

#include "shown_name.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <set>

namespace render {
namespace {

constexpr std::string_view k_end_of_options = "--";
constexpr std::string_view k_list = "list";

struct ModelName {
  std::string_view name;
  DemoModel model;
};
// Searched both ways: by name for --model, by model in model_name(), which falls back to the first
// row. The --model error spells the names out, so a new row needs a change there too.
constexpr ModelName k_models[] = {
    {"continental", DemoModel::Continental},
    {"compact", DemoModel::Compact},
};

// How a numeric option is read and what its messages say.
struct NumberRule {
  std::string_view option;
  bool whole = false;
  double min = 0.0;
  double max = 0.0;
  std::string_view unit;      // after numbers: "s"
  std::string_view quantity;  // what to give: "a number of seconds"
  std::string_view example;   // a value that works
};
constexpr NumberRule k_tail{"--tail", false, 0.0, 600.0, "s", "a number of seconds", "2.5"};
constexpr NumberRule k_rate{"--rate", true, 1000.0, 768000.0, "Hz", "a whole number of Hz",
                            "44100"};
constexpr NumberRule k_block{"--block", true, 1.0, 16384.0, "samples", "a whole number of samples",
                             "512"};

// The whole text must be the number, so "500ms" is refused because "ms" is left over. from_chars
// ignores the locale but does accept "inf" and "nan", hence the finite check.
std::optional<double> parse_decimal(std::string_view text) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// "44100.0" is refused at its point, and a number too long for long long comes back as an error
// instead of wrapping.
std::optional<double> parse_whole(std::string_view text) {
  long long value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return static_cast<double>(value);
}

std::variant<double, std::string> read_number(const NumberRule& rule, std::string_view text) {
  const std::optional<double> value = rule.whole ? parse_whole(text) : parse_decimal(text);
  const std::string option(rule.option);
  if (!value) {
    return option + ": cannot read " + quoted_value(text) + "; give " + std::string(rule.quantity) +
           ", such as " + option + " " + std::string(rule.example);
  }
  // Both bounds are allowed. "--tail -5" gives "--tail: -5 s is outside 0 to 600 s", with the
  // user's own text but the rule's bounds in their shortest form.
  if (*value < rule.min || *value > rule.max) {
    const std::string unit(rule.unit);
    auto number = [](double n) {
      char buffer[32];
      const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, n);
      return std::string(buffer, end);
    };
    return option + ": " + shown_name(text) + " " + unit + " is outside " + number(rule.min) +
           " to " + number(rule.max) + " " + unit;
  }
  return *value;
}

// Without HOME the path starts at the current directory: "./.clap/Quarvent.clap".
std::string default_plugin_path() {
  const char* home = std::getenv("HOME");
  return std::string(home ? home : ".") + "/.clap/Quarvent.clap";
}

bool is_help(std::string_view arg) {
  return arg == "--help" || arg == "-h";
}

// The options that take the next argument as their value.
constexpr std::string_view k_value_options[] = {"--plugin", "--preset", "--state", "--set",
                                                "--model",  "--tail",   "--rate",  "--block"};

// Reads the option `name` with its value `text`; returns the reason it cannot be used.
std::optional<std::string> read_option(std::string_view name, const std::string& text,
                                       RenderOptions& options, ListRequest& list) {
  if (name == "--plugin") {
    options.plugin_path = text;
  } else if (name == "--preset") {
    if (text == k_list) {
      list.presets = true;
    } else {
      options.preset_id = text;
    }
  } else if (name == "--state") {
    options.state_path = text;
  } else if (name == "--set") {
    if (text == k_list) {
      list.params = true;
      return std::nullopt;
    }
    // Split at the first '=', so the text may hold more of them or be empty; only an empty ID is
    // refused here. Whether the ID exists is not known yet.
    const auto equals = text.find('=');
    if (equals == std::string::npos || equals == 0) {
      return "--set takes ID=TEXT, such as --set tuning=442, not " + quoted_value(text);
    }
    const std::string id = text.substr(0, equals);
    for (const ParamSetting& setting : options.settings) {
      if (setting.id == id) return "--set " + shown_name(id) + " is given twice";
    }
    options.settings.push_back({id, text.substr(equals + 1)});
  } else if (name == "--model") {
    const auto found = std::find_if(std::begin(k_models), std::end(k_models),
                                    [&](const ModelName& m) { return m.name == text; });
    if (found == std::end(k_models)) {
      return "--model: unknown model " + quoted_value(text) + "; choose continental or compact";
    }
    options.model = found->model;
  } else {
    // Only --tail, --rate and --block get here, as the caller lets through just the names in
    // k_value_options. A name added there without its own branch above would be read as a block
    // size.
    const NumberRule& rule = name == "--tail" ? k_tail : name == "--rate" ? k_rate : k_block;
    const auto value = read_number(rule, text);
    if (const auto* error = std::get_if<std::string>(&value)) return *error;
    const double number = std::get<double>(value);
    if (name == "--tail") {
      options.tail_seconds = number;
    } else if (name == "--rate") {
      options.sample_rate = number;
    } else {
      options.block_size = static_cast<std::uint32_t>(number);
    }
  }
  return std::nullopt;
}

}  // namespace

std::string_view model_name(DemoModel model) {
  for (const ModelName& m : k_models) {
    if (m.model == model) return m.name;
  }
  return k_models[0].name;
}

std::variant<RenderOptions, HelpRequest, ListRequest, std::string> parse_render_options(
    int argc, char** argv) {
  // Help wins over any mistake elsewhere, so "--bogus --help" still gives the usage. The scan
  // stops at "--", after which "-h" is a file name.
  for (int i = 1; i < argc && argv[i] != k_end_of_options; ++i) {
    if (is_help(argv[i])) return HelpRequest{};
  }
  RenderOptions options;
  options.plugin_path = default_plugin_path();
  ListRequest list;
  std::set<std::string_view> given;
  std::vector<std::string> files;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // An empty argument counts as a file name, which also keeps front() from being called on an
    // empty view. A lone "-" is treated as an option and refused as unknown.
    if (options_ended || arg.empty() || arg.front() != '-') {
      files.emplace_back(arg);
      continue;
    }
    if (arg == k_end_of_options) {
      options_ended = true;
      continue;
    }
    const bool takes_value = std::find(std::begin(k_value_options), std::end(k_value_options),
                                       arg) != std::end(k_value_options);
    if (!takes_value && arg != "--float") return "unknown option " + shown_name(arg);
    // --set may repeat, so its duplicates are caught by ID in read_option() instead. The set's
    // views point into argv, which outlives them.
    if (arg != "--set" && !given.insert(arg).second) {
      return std::string(arg) + " is given twice";
    }
    if (arg == "--float") {
      options.format = SampleFormat::Float32;
      continue;
    }
    if (i + 1 >= argc) return std::string(arg) + " needs a value";
    // The next argument is taken whatever it looks like, so a value may begin with '-'; stepping i
    // keeps the loop from reading it again as an option.
    if (auto error = read_option(arg, argv[++i], options, list)) return *error;
  }
  // A list needs no output file, so it is returned before the checks below; errors in single
  // options have already been reported by now.
  if (list.presets || list.params) return list;
  if (options.preset_id && options.state_path) {
    return "--preset and --state each give a whole sound: choose one (and --set to change it)";
  }
  if (files.empty()) return "no output file given: expected [song.mid] out.wav";
  if (files.size() > 2) {
    return "too many file names (" + std::to_string(files.size()) +
           "): expected [song.mid] out.wav";
  }
  // The last name is always the output, so a single name means the demo phrase is played.
  options.output_path = files.back();
  if (files.size() == 2) options.midi_path = files.front();
  return options;
}

}  // namespace render
