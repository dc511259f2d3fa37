// quarvent_editor_screenshot: opens the built plug-in's editor through CLAP in a host window on
// a virtual X server at its default size (900 x 580), holds a chord so that the keyboard and the
// scope show it, and writes the window as the X server shows it to a PNG file. SYNTH_PAGE picks
// the page, as in a host. scripts/screenshots.sh makes the README's pictures with it.
// Usage: quarvent_editor_screenshot OUT.png [--scale S] [--size WxH] [--set "Name=text"]...
//                                   [--click X,Y]...
//   --scale  the host's scale (physical pixels per logical pixel), 1 by default;
//   --size   the window size the host gives the editor after opening it (physical pixels);
//   --set    a parameter by the name the host shows, to a value text, in the first block;
//   --click  a left click through XTest at window pixels, after the editor has settled.

#include "audio_thread.hpp"
#include "hosted_editor.hpp"
#include "plugin_driver.hpp"
#include "thread_recorder.hpp"
#include "virtual_display.hpp"
#include "x11_host_window.hpp"

#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace integration {
namespace {

constexpr std::uint32_t k_block = 512;
constexpr int k_width = 900;
constexpr int k_height = 580;
// A minor, held from the first block on: about 1.5 s of frames until the picture.
constexpr std::int16_t k_chord[] = {57, 60, 64, 69};
constexpr int k_frames = 100;
// Frames after each click, for the editor to take it and redraw.
constexpr int k_click_frames = 8;

struct Options {
  std::string out;
  double scale = 1.0;
  std::optional<std::pair<int, int>> size;
  std::vector<std::pair<std::string, std::string>> settings;  // parameter name, value text
  std::vector<std::pair<int, int>> clicks;
};

int fail(const std::string& what) {
  std::fprintf(stderr, "quarvent_editor_screenshot: %s\n", what.c_str());
  return 1;
}

std::optional<Options> parse_options(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  Options options;
  options.out = argv[1];
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const std::string value = argv[i + 1];
    int a = 0, b = 0;
    if (flag == "--scale") {
      options.scale = std::atof(value.c_str());
      if (!(options.scale > 0) || !std::isfinite(options.scale)) return std::nullopt;
    } else if (flag == "--size" && std::sscanf(value.c_str(), "%dx%d", &a, &b) == 2) {
      options.size = {a, b};
    } else if (flag == "--click" && std::sscanf(value.c_str(), "%d,%d", &a, &b) == 2) {
      options.clicks.emplace_back(a, b);
    } else if (flag == "--set" && value.find('=') != std::string::npos) {
      const std::size_t eq = value.find('=');
      options.settings.emplace_back(value.substr(0, eq), value.substr(eq + 1));
    } else {
      return std::nullopt;
    }
  }
  if (argc % 2 != 0) return std::nullopt;
  return options;
}

int run(const Options& options) {
  if (!guikit::testing::VirtualDisplay::get().available()) return fail("no X server");
  ThreadRecorder recorder;
  AudioThread audio(recorder);
  const std::unique_ptr<PluginDriver> driver = make_driver(Format::clap, recorder, audio);
  if (!driver->activate(48000.0, 1, k_block) || !driver->start_processing())
    return fail("the plug-in does not start processing");
  std::vector<HostEvent> events;
  for (const auto& [name, text] : options.settings) {
    const std::optional<ParamInfo> param = driver->param_named(name);
    if (!param) return fail("no parameter named " + name);
    const std::optional<double> value = driver->parse(param->id, text);
    if (!value) return fail(name + " does not take " + text);
    events.push_back(param_value(0, param->id, *value));
  }

  const int width =
      options.size ? options.size->first : static_cast<int>(std::lround(k_width * options.scale));
  const int height =
      options.size ? options.size->second : static_cast<int>(std::lround(k_height * options.scale));
  X11HostWindow window(0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (!window.ok()) return fail("cannot open the X display");
  const std::unique_ptr<HostedEditor> editor = hosted_editor(Format::clap, *driver);
  if (!editor->open(window.id(), options.scale)) return fail("the editor does not open");
  if (options.size &&
      !editor->resize(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)))
    return fail("the editor does not take the size");

  // One frame of a host: an audio block, then the editor's timer, 15 ms apart.
  const auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      driver->process(k_block, events, nullptr);
      events.clear();
      editor->timer();
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
  };
  for (const std::int16_t key : k_chord) events.push_back(note_on(0, key, 0.9));
  frames(k_frames);
  for (const auto& [x, y] : options.clicks) {
    XTestFakeMotionEvent(window.display(), -1, x, y, 0);
    XFlush(window.display());
    frames(2);
    for (const bool down : {true, false}) {
      XTestFakeButtonEvent(window.display(), 1, down ? True : False, 0);
      XFlush(window.display());
      frames(2);
    }
    frames(k_click_frames);
  }
  const WindowCapture shown = window.capture(window.child());
  if (shown.width != width || shown.height != height)
    return fail("the editor is not shown at " + std::to_string(width) + " x " +
                std::to_string(height));
  if (access("/usr/bin/import", X_OK) != 0) return fail("/usr/bin/import (ImageMagick) is missing");
  const std::string command =
      "/usr/bin/import -window " + std::to_string(window.child()) + " '" + options.out + "'";
  if (std::system(command.c_str()) != 0) return fail("import could not write " + options.out);
  editor->close();
  return 0;
}

}  // namespace
}  // namespace integration

int main(int argc, char** argv) {
  const std::optional<integration::Options> options = integration::parse_options(argc, argv);
  if (!options) {
    std::fputs(
        "usage: quarvent_editor_screenshot OUT.png [--scale S] [--size WxH] "
        "[--set \"Name=text\"]... [--click X,Y]...\n",
        stderr);
    return 2;
  }
  return integration::run(*options);
}
