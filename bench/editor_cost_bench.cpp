// Cost of the open Quarvent editor at 900 x 580 and 1575 x 1015 (host scale 1): the time
// of a full repaint, of a refresh tick with and without the scope moving, and, in a real window
// under a virtual X server with the plug-in rendering blocks of 512 samples at 48 kHz on an audio
// thread (one key held, so the scope moves) and no input, the UI thread's CPU time per second. Any
// guikit Program can be measured: see `runtime_of`.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "editor/quarvent_gui.hpp"
#include "guikit/repainter.hpp"
#include "guikit/window_host.hpp"
#include "harness.hpp"
#include "presets/recording_gui_context.hpp"
#include "quarvent/organ_plugin.hpp"
#include "virtual_display.hpp"

namespace guikit::bench {
namespace {

// Builds the runtime of the program measured, for the window's platform and logical size.
using RuntimeMaker = std::function<std::unique_ptr<RuntimeCore>(const Platform&, Size)>;

template <class M>
RuntimeMaker runtime_of(Program<M>& program) {
  return [&program](const Platform& platform, Size logical) -> std::unique_ptr<RuntimeCore> {
    return std::make_unique<Runtime<M>>(program, logical, platform);
  };
}

constexpr Color k_ground = Color::rgb8(0x08, 0x09, 0x0A);
constexpr std::uint32_t k_frames = 512;

// The plug-in whose editor is measured, and its audio thread when running.
struct Organ {
  Organ() { plugin.initialize({48000.0f, 0, k_frames}); }
  ~Organ() { stop(); }
  // Renders blocks at their real-time pace with one key held (the plug-in sets the refresh
  // flag after each block).
  void start() {
    hold_key();
    running = true;
    audio = std::thread([this] {
      const auto block = std::chrono::microseconds(1000000LL * k_frames / 48000);
      auto next = std::chrono::steady_clock::now();
      while (running.load(std::memory_order_relaxed)) {
        render_block();
        next += block;
        std::this_thread::sleep_until(next);
      }
    });
  }
  void hold_key() {
    plugkit::NoteEvent on;
    on.kind = plugkit::NoteEvent::Kind::note_on;
    on.note = 60;
    on.velocity = 1.0f;
    events.try_push(on);
  }
  void render_block() {
    events.begin_block(k_frames);
    plugkit::ProcessContext context(events, transport);
    plugin.process(buffer, context);
    events.end_block();
  }
  void stop() {
    running = false;
    if (audio.joinable()) audio.join();
  }

  quarvent::OrganPlugin plugin;
  plugkit::EventQueue events{128};
  const plugkit::Transport transport;
  std::vector<float> left = std::vector<float>(k_frames);
  std::vector<float> right = std::vector<float>(k_frames);
  float* channels[2] = {left.data(), right.data()};
  const plugkit::AudioBuffer buffer{channels, 2, k_frames};
  std::atomic<bool> running{false};
  std::thread audio;
};

// The editor application with the runtime that drives it (the application outlives it).
struct EditorApp {
  std::unique_ptr<quarvent::editor::QuarventGui> gui;
};
class EditorRuntime final : private EditorApp, public Runtime<quarvent::editor::EditorMessage> {
 public:
  EditorRuntime(std::unique_ptr<quarvent::editor::QuarventGui> app, Size logical,
                const Platform& platform)
      : EditorApp{std::move(app)}, Runtime(*gui, logical, platform) {}
};

// The Quarvent editor on `organ`'s shared handles, as its window opens it.
RuntimeMaker open_editor(Organ& organ) {
  return [&organ](const Platform& platform, Size logical) -> std::unique_ptr<RuntimeCore> {
    using namespace quarvent::editor;
    auto context = std::make_shared<sigwork::testing::RecordingGuiContext>();
    auto gui = std::make_unique<QuarventGui>(
        editor_settings({std::make_shared<HandBackSlot>(), organ.plugin.editor_shared()},
                        {context, organ.plugin.editor_state(), [logical] { return logical; }}),
        platform);
    return std::make_unique<EditorRuntime>(std::move(gui), logical, platform);
  };
}

double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

Size size_of(const benchmark::State& state) {
  return {static_cast<float>(state.range(0)), static_cast<float>(state.range(1))};
}

struct Offscreen {
  explicit Offscreen(Size size)
      : runtime(open_editor(organ)(platform, size)),
        target(static_cast<int>(size.width), static_cast<int>(size.height)) {}
  const std::vector<PixelRect>& tick() {
    runtime->dispatch(Event::window_moved({0, 0}));
    return repainter.paint(*runtime, target, 1.0f, k_ground, clock.now());
  }
  Organ organ;
  SystemClock clock;
  MemoryClipboard clipboard;
  CountingCursor cursor;
  const Platform platform{&clipboard, &cursor, &clock};
  std::unique_ptr<RuntimeCore> runtime;
  Image target;
  Repainter repainter;
};

// A refresh tick painted whole (the scope moved; the whole window is drawn and painted).
void full_repaint(benchmark::State& state) {
  Offscreen o(size_of(state));
  for (auto _ : state) {
    o.repainter.invalidate();
    benchmark::DoNotOptimize(o.tick());
  }
}

// A refresh tick: the view rebuilt and drawn into a record, only what changed painted.
void refresh_tick(benchmark::State& state) {
  Offscreen o(size_of(state));
  o.tick();
  double pixels = 0;
  for (auto _ : state) {
    for (const PixelRect& r : o.tick()) pixels += static_cast<double>(r.width) * r.height;
  }
  state.counters["painted_px_per_tick"] =
      benchmark::Counter(pixels, benchmark::Counter::kAvgIterations);
}

// A refresh tick as the open window runs it while audio plays: the plug-in renders a block
// (one key held, outside the timing) before each tick, so the scope moves and is painted.
void live_tick(benchmark::State& state) {
  Offscreen o(size_of(state));
  o.organ.hold_key();
  o.organ.render_block();
  o.tick();
  double pixels = 0;
  for (auto _ : state) {
    state.PauseTiming();
    o.organ.render_block();
    state.ResumeTiming();
    for (const PixelRect& r : o.tick()) pixels += static_cast<double>(r.width) * r.height;
  }
  state.counters["painted_px_per_tick"] =
      benchmark::Counter(pixels, benchmark::Counter::kAvgIterations);
}

// The window open for one second per iteration: audio blocks of 512 samples at 48 kHz set
// the refresh flag, nothing else happens.
void open_window_idle(benchmark::State& state) {
  if (!testing::VirtualDisplay::get().available()) {
    state.SkipWithError("no X server could be started");
    return;
  }
  const Size size = size_of(state);
  Organ organ;
  WindowConfig config;
  config.logical_size = size;
  config.refresh_flag = organ.plugin.refresh_flag();
  config.background = k_ground;
  auto opened = WindowHost::open(config, open_editor(organ));
  if (!opened.ok()) {
    state.SkipWithError(opened.error().c_str());
    return;
  }
  std::unique_ptr<WindowHost> host = std::move(opened.value());
  organ.start();
  host->run_for(0.5);
  double cpu = 0, seconds = 0;
  int paints = 0, frames = 0;
  for (auto _ : state) {
    const int p0 = host->paint_count(), f0 = host->frame_count();
    const double c0 = thread_cpu_seconds();
    host->run_for(1.0);
    cpu += thread_cpu_seconds() - c0;
    seconds += 1.0;
    paints += host->paint_count() - p0;
    frames += host->frame_count() - f0;
  }
  organ.stop();
  state.counters["ui_cpu_ms_per_s"] = benchmark::Counter(1000 * cpu / seconds);
  state.counters["frames_per_s"] = benchmark::Counter(frames / seconds);
  state.counters["paints_per_s"] = benchmark::Counter(paints / seconds);
  // The box around the last painted frame's rectangles.
  int left = 1 << 30, top = 1 << 30, right = 0, bottom = 0;
  for (const PixelRect& r : host->last_damage()) {
    left = std::min(left, r.x), top = std::min(top, r.y);
    right = std::max(right, r.x + r.width), bottom = std::max(bottom, r.y + r.height);
  }
  state.counters["last_damage_x"] = right > left ? left : 0;
  state.counters["last_damage_y"] = bottom > top ? top : 0;
  state.counters["last_damage_w"] = std::max(right - left, 0);
  state.counters["last_damage_h"] = std::max(bottom - top, 0);
}

BENCHMARK(full_repaint)->Args({900, 580})->Args({1575, 1015})->Unit(benchmark::kMillisecond);
BENCHMARK(refresh_tick)->Args({900, 580})->Args({1575, 1015})->Unit(benchmark::kMillisecond);
BENCHMARK(live_tick)->Args({900, 580})->Args({1575, 1015})->Unit(benchmark::kMillisecond);
BENCHMARK(open_window_idle)
    ->Args({900, 580})
    ->Args({1575, 1015})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace guikit::bench

BENCHMARK_MAIN();
