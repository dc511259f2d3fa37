// Many instances of the built plug-in in one process, as a host with a big session runs them:
// 32 instances (half CLAP, half VST3), each processing 256-sample blocks at 48 kHz on a host
// audio thread of its own, fed notes and parameter changes by one control thread at about
// 1 kHz, while four instances (two of each format) have their editor open under a virtual X
// server, run by the host's timer and driven by scripted pointer, wheel and key input through
// XTest. Every block of every instance must pass the block checks (finite output, no
// allocation, ...) and every call its thread rules. Runs QUARVENT_STRESS_SECONDS seconds (10
// when unset) and prints each instance's longest process call against the block's duration.

// GoogleTest before Xlib, whose macros (None, ...) clash with its names.
#include <gtest/gtest.h>

#include "audio_thread.hpp"
#include "block_checks.hpp"
#include "hosted_editor.hpp"
#include "plugin_driver.hpp"
#include "random_host_input.hpp"
#include "thread_recorder.hpp"
#include "virtual_display.hpp"
#include "x11_host_window.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace integration {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t k_instances = 32;
constexpr std::size_t k_editors = 4;
constexpr std::uint32_t k_block = 256;
constexpr double k_rate = 48000.0;
constexpr std::chrono::nanoseconds k_block_time{1'000'000'000LL * k_block /
                                                static_cast<long long>(k_rate)};
constexpr std::chrono::microseconds k_control_period{1000};
constexpr std::chrono::milliseconds k_frame{15};
// The editors sit side by side on the virtual screen (1920 x 1200), 900 x 580 each.
constexpr int k_editor_width = 900;
constexpr int k_editor_height = 580;

double stress_seconds() {
  const char* text = std::getenv("QUARVENT_STRESS_SECONDS");
  const double seconds = text != nullptr ? std::atof(text) : 0.0;
  return seconds > 0.0 ? seconds : 10.0;
}

// Sleeps until `next` moved on by `period`; when that time has passed already, the next turn
// starts at once and from now, without a burst of turns to catch up.
void wait_for_next(Clock::time_point& next, Clock::duration period) {
  next += period;
  const Clock::time_point now = Clock::now();
  if (next < now) {
    next = now;
  } else {
    std::this_thread::sleep_until(next);
  }
}

// What the control thread hands one instance's host audio thread: the events of the next
// block, stamped in arrival order across it.
class EventInbox {
 public:
  EventInbox() { pending_.reserve(k_capacity); }

  // Control thread; an event beyond the capacity is dropped (the audio side stalled).
  void push(const HostEvent& event) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (pending_.size() < k_capacity) pending_.push_back(event);
  }
  // Host audio thread: the pending events into `out` (emptied first, kept at capacity).
  void take(std::vector<HostEvent>& out, std::uint32_t frames) {
    out.clear();
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      out.swap(pending_);
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
      out[i].time = static_cast<std::uint32_t>(i * frames / out.size());
    }
  }

 private:
  static constexpr std::size_t k_capacity = 1024;
  std::mutex mutex_;
  std::vector<HostEvent> pending_;
};

struct Instance {
  Instance(Format f, bool with_editor)
      : format(f), driver(make_driver(format, recorder, audio)), editor(with_editor) {
    for (const ParamInfo& info : driver->params()) {
      if (info.automatable && !info.hidden) params.push_back(info);
    }
  }

  Format format;
  ThreadRecorder recorder;
  AudioThread audio{recorder};
  std::unique_ptr<PluginDriver> driver;
  bool editor = false;
  std::vector<ParamInfo> params;
  EventInbox inbox;
  // Written by the instance's host audio thread, read after it has ended.
  std::uint64_t blocks = 0;
  std::chrono::nanoseconds longest{0};
  std::chrono::nanoseconds longest_cpu{0};
  std::chrono::nanoseconds total_cpu{0};
  // The CPU time of every block, room made before the run.
  std::vector<std::chrono::nanoseconds> cpu_times;
  std::optional<std::string> fault;
};

// One instance's host audio thread: a block every 256 samples of wall time; a late block is
// followed at once, without a burst to catch up.
void play(Instance& instance, const std::atomic<bool>& stop) {
  std::vector<HostEvent> events;
  events.reserve(1024);
  TransportInfo transport;
  transport.tempo = 100.0;
  Clock::time_point next = Clock::now();
  while (!stop.load(std::memory_order_relaxed)) {
    instance.inbox.take(events, k_block);
    const BlockReport report = instance.driver->process(k_block, events, &transport);
    ++instance.blocks;
    instance.longest = std::max(instance.longest, report.duration);
    instance.longest_cpu = std::max(instance.longest_cpu, report.cpu_time);
    instance.total_cpu += report.cpu_time;
    if (instance.cpu_times.size() < instance.cpu_times.capacity()) {
      instance.cpu_times.push_back(report.cpu_time);
    }
    if (std::optional<std::string> fault = block_fault(*instance.driver, report)) {
      instance.fault = "block " + std::to_string(instance.blocks) + ": " + *fault;
      return;
    }
    const double seconds = static_cast<double>(k_block) / k_rate;
    transport.song_seconds += seconds;
    transport.song_beats += seconds * transport.tempo / 60.0;
    wait_for_next(next, k_block_time);
  }
}

// The control thread: every millisecond one event per instance, a note (on, or off when the
// key is held) or a parameter value within the parameter's range.
void control(std::vector<std::unique_ptr<Instance>>& instances, const std::atomic<bool>& stop) {
  RandomHostInput random(24);
  std::vector<std::bitset<128>> held(instances.size());
  Clock::time_point next = Clock::now();
  while (!stop.load(std::memory_order_relaxed)) {
    for (std::size_t i = 0; i < instances.size(); ++i) {
      Instance& instance = *instances[i];
      if (random.chance(0.5) || instance.params.empty()) {
        const auto key = static_cast<std::int16_t>(random.uniform(36, 96));
        instance.inbox.push(held[i][key] ? note_off(0, key)
                                         : note_on(0, key, random.uniform(20, 127) / 127.0));
        held[i].flip(key);
        continue;
      }
      const ParamInfo& info = instance.params[random.uniform(0, instance.params.size() - 1)];
      const double span = info.max_value - info.min_value;
      double value = info.min_value + span * random.uniform(0, 1000) / 1000.0;
      if (info.steps > 0) {
        const double step = span / info.steps;
        value = info.min_value + std::round((value - info.min_value) / step) * step;
      }
      instance.inbox.push(param_value(0, info.id, value));
    }
    wait_for_next(next, k_control_period);
  }
}

// An instance's editor open in a host window of its own, at its place on the screen; the
// host's timer runs it.
class OpenEditor {
 public:
  OpenEditor(Instance& instance, int x, int y)
      : window_(x, y, k_editor_width, k_editor_height),
        editor_(hosted_editor(instance.format, *instance.driver)),
        x_(x),
        y_(y) {}

  bool open() { return window_.ok() && editor_->open(window_.id(), 1.0); }
  // One frame of the host's timer.
  void tick() { editor_->timer(); }
  Display* display() const { return window_.display(); }
  int x() const { return x_; }
  int y() const { return y_; }

 private:
  // The host window outlives the editor in it.
  X11HostWindow window_;
  std::unique_ptr<HostedEditor> editor_;
  int x_ = 0;
  int y_ = 0;
};

// Scripted input for the editors, one step per frame, whatever the editor shows: the pointer
// visits a grid of points over each editor in turn and at each presses, drags up and down,
// releases, turns the wheel both ways and types a key.
class InputScript {
 public:
  explicit InputScript(Display* display) : display_(display) {}

  void step(const std::vector<std::unique_ptr<OpenEditor>>& editors) {
    constexpr int k_steps = 8;
    constexpr int k_columns = 12;
    constexpr int k_rows = 8;
    const int gesture = step_ / k_steps;
    const OpenEditor& editor = *editors[static_cast<std::size_t>(gesture) % editors.size()];
    const int point = gesture / static_cast<int>(editors.size());
    const int x = editor.x() + (point % k_columns * 2 + 1) * k_editor_width / (2 * k_columns);
    const int y =
        editor.y() + (point / k_columns % k_rows * 2 + 1) * k_editor_height / (2 * k_rows);
    switch (step_ % k_steps) {
      case 0:
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        break;
      case 1:
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        break;
      case 2:
        XTestFakeMotionEvent(display_, -1, x, y - 40, CurrentTime);
        break;
      case 3:
        XTestFakeMotionEvent(display_, -1, x, y + 30, CurrentTime);
        break;
      case 4:
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        break;
      case 5:
        click(4);
        break;
      case 6:
        click(5);
        break;
      default: {
        const KeyCode key = XKeysymToKeycode(display_, point % 2 == 0 ? XK_a : XK_Tab);
        XTestFakeKeyEvent(display_, key, True, CurrentTime);
        XTestFakeKeyEvent(display_, key, False, CurrentTime);
        break;
      }
    }
    XFlush(display_);
    ++step_;
  }

 private:
  void click(unsigned button) {
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
  }

  Display* display_;
  int step_ = 0;
};

TEST(Stress, ThirtyTwoInstancesWithFourEditorsRunCleanly) {
  if (!guikit::testing::VirtualDisplay::get().available()) {
    GTEST_SKIP() << "no X server could be started";
  }
  std::vector<std::unique_ptr<Instance>> instances;
  // The first instances, alternately CLAP and VST3, have the editors.
  for (std::size_t i = 0; i < k_instances; ++i) {
    const Format format = i % 2 == 0 ? Format::clap : Format::vst3;
    instances.push_back(std::make_unique<Instance>(format, i < k_editors));
    Instance& instance = *instances.back();
    ASSERT_TRUE(instance.driver->activate(k_rate, 1, k_block));
    ASSERT_TRUE(instance.driver->start_processing());
  }
  std::vector<std::unique_ptr<OpenEditor>> editors;
  for (const std::unique_ptr<Instance>& instance : instances) {
    if (!instance->editor) continue;
    const int place = static_cast<int>(editors.size());
    editors.push_back(std::make_unique<OpenEditor>(*instance, place % 2 * 960, place / 2 * 600));
    ASSERT_TRUE(editors.back()->open());
  }
  ASSERT_EQ(editors.size(), k_editors);
  int xtest_event = 0, xtest_error = 0, xtest_major = 0, xtest_minor = 0;
  ASSERT_TRUE(XTestQueryExtension(editors.front()->display(), &xtest_event, &xtest_error,
                                  &xtest_major, &xtest_minor));

  const double seconds = stress_seconds();
  std::atomic<bool> stop{false};
  std::vector<std::thread> audio_threads;
  for (const std::unique_ptr<Instance>& instance : instances) {
    instance->cpu_times.reserve(static_cast<std::size_t>(seconds * k_rate / k_block) + 1000);
    audio_threads.emplace_back(play, std::ref(*instance), std::cref(stop));
  }
  std::thread control_thread(control, std::ref(instances), std::cref(stop));

  // A frame every 15 ms until the end, counted in wall time: the run lasts its length however
  // slow the editors' frames are (a sanitizer build).
  InputScript script(editors.front()->display());
  const Clock::time_point end =
      Clock::now() + std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0));
  for (Clock::time_point next = Clock::now(); next < end;) {
    for (const std::unique_ptr<OpenEditor>& editor : editors) editor->tick();
    script.step(editors);
    wait_for_next(next, k_frame);
  }

  stop.store(true);
  control_thread.join();
  for (std::thread& thread : audio_threads) thread.join();
  editors.clear();

  // Wall time includes every wait of a machine busier than the instances; the CPU time of the
  // call is what it costs on a core of its own, though a shared virtual machine also counts
  // the time its core was taken away, which the 99.9th percentile mostly leaves out.
  const auto percent = [](std::chrono::nanoseconds time) {
    return 100.0 * static_cast<double>(time.count()) / static_cast<double>(k_block_time.count());
  };
  std::printf(
      "block: %u samples at %.0f Hz = %.0f us; process calls of each instance in %% of "
      "the block\n",
      k_block, k_rate, std::chrono::duration<double, std::micro>(k_block_time).count());
  std::printf("instance format editor   blocks  longest wall  longest cpu  99.9%% cpu  mean cpu\n");
  std::chrono::nanoseconds longest{0}, longest_cpu{0}, worst_p999{0};
  for (std::size_t i = 0; i < instances.size(); ++i) {
    Instance& instance = *instances[i];
    const std::uint64_t blocks = std::max<std::uint64_t>(instance.blocks, 1);
    std::vector<std::chrono::nanoseconds>& times = instance.cpu_times;
    std::chrono::nanoseconds p999{0};
    if (!times.empty()) {
      const auto at = times.begin() + static_cast<std::ptrdiff_t>(times.size() * 999 / 1000);
      std::nth_element(times.begin(), at, times.end());
      p999 = *at;
    }
    std::printf("%8zu %-6s %-6s %8llu  %12.1f  %11.1f  %9.1f  %8.2f\n", i,
                format_name(instance.format), instance.editor ? "open" : "-",
                static_cast<unsigned long long>(instance.blocks), percent(instance.longest),
                percent(instance.longest_cpu), percent(p999),
                percent(instance.total_cpu / static_cast<std::int64_t>(blocks)));
    longest = std::max(longest, instance.longest);
    longest_cpu = std::max(longest_cpu, instance.longest_cpu);
    worst_p999 = std::max(worst_p999, p999);
  }
  std::printf(
      "any instance: longest call %.1f %% of the block in CPU time (%.1f %% wall), "
      "99.9th percentile %.1f %%\n",
      percent(longest_cpu), percent(longest), percent(worst_p999));

  for (std::size_t i = 0; i < instances.size(); ++i) {
    SCOPED_TRACE("instance " + std::to_string(i));
    Instance& instance = *instances[i];
    EXPECT_EQ(instance.fault, std::nullopt);
    EXPECT_GT(instance.blocks, 0u);
    instance.driver->stop_processing();
    instance.driver->deactivate();
    for (const std::string& violation : instance.recorder.violations()) ADD_FAILURE() << violation;
  }
}

}  // namespace
}  // namespace integration
