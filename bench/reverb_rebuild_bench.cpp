// Time of one rebuild of the reverb view's decay envelope (2 s of the full reverb at 24 kHz),
// which the UI thread runs at each key step of a size drag, per reverb type.
#include <benchmark/benchmark.h>

#include "faceplate/widgets/reverb_envelope.hpp"

namespace faceplate::bench {
namespace {

void reverb_rebuild(benchmark::State& state) {
  const auto type = static_cast<std::uint8_t>(state.range(0));
  float size = 0.5f;
  for (auto _ : state) {
    // A new size step each time, as a drag produces.
    size = size < 0.9f ? size + 0.005f : 0.3f;
    const ReverbEnvelopeKey key = ReverbEnvelopeKey::of(size, 0.4f, 0.8f, 0.02f, type);
    benchmark::DoNotOptimize(simulate_reverb_envelope(key, 0.02f));
  }
}

BENCHMARK(reverb_rebuild)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace faceplate::bench

BENCHMARK_MAIN();
