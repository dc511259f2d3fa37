// Cost of an open editor at 900 x 580 and 1575 x 1015 (host scale 1): the time of a full
// repaint, of a refresh tick whose drawing equals the last one, and, in a real window
// under a virtual X server with an audio thread setting the refresh flag after every
// block and no input, the UI thread's CPU time per second. Any guikit Program can be
// measured: see `open_editor`.
#include <benchmark/benchmark.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "dense_view.hpp"
#include "guikit/repainter.hpp"
#include "guikit/window_host.hpp"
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

// The program measured; the editor of the product replaces it once it exists.
RuntimeMaker open_editor() {
  static DenseView program;
  return runtime_of(program);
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
      : runtime(open_editor()(platform, size)),
        target(static_cast<int>(size.width), static_cast<int>(size.height)) {}
  const std::vector<PixelRect>& tick() {
    runtime->dispatch(Event::window_moved({0, 0}));
    return repainter.paint(*runtime, target, 1.0f, k_panel, clock.now());
  }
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

// The window open for one second per iteration: audio blocks of 512 samples at 48 kHz set
// the refresh flag, nothing else happens.
void open_window_idle(benchmark::State& state) {
  if (!testing::VirtualDisplay::get().available()) {
    state.SkipWithError("no X server could be started");
    return;
  }
  const Size size = size_of(state);
  WindowConfig config;
  config.logical_size = size;
  config.refresh_flag = std::make_shared<std::atomic<bool>>(false);
  config.background = k_panel;
  auto opened = WindowHost::open(config, open_editor());
  if (!opened.ok()) {
    state.SkipWithError(opened.error().c_str());
    return;
  }
  std::unique_ptr<WindowHost> host = std::move(opened.value());
  std::atomic<bool> running{true};
  std::thread audio([&] {
    const auto block = std::chrono::microseconds(10667);
    auto next = std::chrono::steady_clock::now();
    while (running.load(std::memory_order_relaxed)) {
      config.refresh_flag->store(true, std::memory_order_relaxed);
      next += block;
      std::this_thread::sleep_until(next);
    }
  });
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
  running = false;
  audio.join();
  state.counters["ui_cpu_ms_per_s"] = benchmark::Counter(1000 * cpu / seconds);
  state.counters["frames_per_s"] = benchmark::Counter(frames / seconds);
  state.counters["paints_per_s"] = benchmark::Counter(paints / seconds);
  const PixelRect last = host->last_damage().empty() ? PixelRect{} : host->last_damage().front();
  state.counters["last_damage_w"] = last.width;
  state.counters["last_damage_h"] = last.height;
}

BENCHMARK(full_repaint)->Args({900, 580})->Args({1575, 1015})->Unit(benchmark::kMillisecond);
BENCHMARK(refresh_tick)->Args({900, 580})->Args({1575, 1015})->Unit(benchmark::kMillisecond);
BENCHMARK(open_window_idle)
    ->Args({900, 580})
    ->Args({1575, 1015})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace guikit::bench

BENCHMARK_MAIN();
