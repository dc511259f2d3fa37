// Time of a full redraw of a dense view (about 150 controls) at 900 x 580 logical pixels,
// at device scales 1.0 and 1.75, into an offscreen image as the window host would.
#include <benchmark/benchmark.h>

#include "dense_view.hpp"
#include "guikit/renderer.hpp"

namespace guikit::bench {
namespace {

void full_redraw(benchmark::State& state) {
  const float scale = static_cast<float>(state.range(0)) / 100.0f;
  DenseView program;
  SystemClock clock;
  MemoryClipboard clipboard;
  CountingCursor cursor;
  const Platform platform{&clipboard, &cursor, &clock};
  Runtime<Tick> runtime(program, {900, 580}, platform);
  Image image(static_cast<int>(900 * scale), static_cast<int>(580 * scale));
  cairo_t* cr = create_context(image);
  for (auto _ : state) {
    Renderer renderer(cr, scale);
    renderer.clear(k_panel);
    runtime.draw(renderer, clock.now());
  }
  destroy_context(cr);
  if (const char* path = std::getenv("QUARVENT_BENCH_PNG")) image.write_png(path);
}

BENCHMARK(full_redraw)->Arg(100)->Arg(175)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace guikit::bench

BENCHMARK_MAIN();
