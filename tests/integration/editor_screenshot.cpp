// quarvent_editor_screenshot: opens the built plug-in's editor through CLAP in a host window on
// a virtual X server at its default size (900 x 580), holds a chord so that the keyboard and the
// scope show it, and writes the window as the X server shows it to a PNG file. SYNTH_PAGE picks
// the page, as in a host. scripts/screenshots.sh makes the README's pictures with it.
// Usage: quarvent_editor_screenshot OUT.png

#include "audio_thread.hpp"
#include "hosted_editor.hpp"
#include "plugin_driver.hpp"
#include "thread_recorder.hpp"
#include "virtual_display.hpp"
#include "x11_host_window.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

int fail(const std::string& what) {
  std::fprintf(stderr, "quarvent_editor_screenshot: %s\n", what.c_str());
  return 1;
}

int run(const std::string& out) {
  if (!guikit::testing::VirtualDisplay::get().available()) return fail("no X server");
  ThreadRecorder recorder;
  AudioThread audio(recorder);
  const std::unique_ptr<PluginDriver> driver = make_driver(Format::clap, recorder, audio);
  if (!driver->activate(48000.0, 1, k_block) || !driver->start_processing())
    return fail("the plug-in does not start processing");
  X11HostWindow window(0, 0, k_width, k_height);
  if (!window.ok()) return fail("cannot open the X display");
  const std::unique_ptr<HostedEditor> editor = hosted_editor(Format::clap, *driver);
  if (!editor->open(window.id(), 1.0)) return fail("the editor does not open");

  // One frame of a host: an audio block, then the editor's timer, 15 ms apart.
  std::vector<HostEvent> events;
  for (const std::int16_t key : k_chord) events.push_back(note_on(0, key, 0.9));
  for (int i = 0; i < k_frames; ++i) {
    driver->process(k_block, events, nullptr);
    events.clear();
    editor->timer();
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
  const WindowCapture shown = window.capture(window.child());
  if (shown.width != k_width || shown.height != k_height)
    return fail("the editor is not shown at " + std::to_string(k_width) + " x " +
                std::to_string(k_height));
  if (access("/usr/bin/import", X_OK) != 0) return fail("/usr/bin/import (ImageMagick) is missing");
  const std::string command =
      "/usr/bin/import -window " + std::to_string(window.child()) + " '" + out + "'";
  if (std::system(command.c_str()) != 0) return fail("import could not write " + out);
  editor->close();
  return 0;
}

}  // namespace
}  // namespace integration

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: quarvent_editor_screenshot OUT.png\n", stderr);
    return 2;
  }
  return integration::run(argv[1]);
}
