// Real-time cost of the plug-in's render: blocks of 512 samples at 48 kHz with eight keys
// held, on each organ model with the default effects.

#include <benchmark/benchmark.h>

#include <vector>

#include "quarvent/organ_plugin.hpp"

namespace {

void organ_render(benchmark::State& state) {
  constexpr std::uint32_t k_frames = 512;
  quarvent::OrganPlugin plugin;
  plugin.initialize({48000.0f, 0, k_frames});
  plugin.editor_shared().params->model.set_index(static_cast<int>(state.range(0)));
  plugkit::EventQueue events{64};
  const plugkit::Transport transport;
  std::vector<float> left(k_frames), right(k_frames);
  float* channels[2] = {left.data(), right.data()};
  const plugkit::AudioBuffer buffer{channels, 2, k_frames};
  for (const int note : {48, 52, 55, 60, 64, 67, 72, 76}) {
    plugkit::NoteEvent on;
    on.kind = plugkit::NoteEvent::Kind::note_on;
    on.note = static_cast<std::int16_t>(note);
    on.velocity = 1.0f;
    events.try_push(on);
  }
  for (auto _ : state) {
    events.begin_block(k_frames);
    plugkit::ProcessContext context(events, transport);
    plugin.process(buffer, context);
    events.end_block();
    benchmark::DoNotOptimize(left.data());
  }
  // Seconds of audio rendered per second of processing time.
  state.counters["realtime_factor"] = benchmark::Counter(
      static_cast<double>(k_frames) / 48000.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(organ_render)->Arg(0)->Arg(1)->ArgNames({"model"});

}  // namespace

BENCHMARK_MAIN();
