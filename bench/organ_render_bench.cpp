// Real-time cost of the plug-in's render at 48 kHz in blocks of 512 samples, per organ
// model: no key held with the effects off, eight keys, all 61 keys with the effects off,
// and all 61 keys through all eight effects at their heaviest settings.

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "quarvent/organ_plugin.hpp"

namespace {

constexpr std::uint32_t k_frames = 512;
constexpr float k_rate = 48000.0f;

enum class Effects { off, heavy };

void set_effects(quarvent::OrganParams& params, Effects effects) {
  sigwork::FxParams& fx = params.fx;
  const bool on = effects == Effects::heavy;
  for (plugkit::BoolParam* enable : {&fx.filter.on, &fx.dist.on, &fx.chorus.on, &fx.flanger.on,
                                     &fx.delay.on, &fx.reverb.on, &fx.eq.on, &fx.rotary.on}) {
    enable->set_value(on);
  }
  if (!on) return;
  fx.filter.mix.set_value(0.5f);
  fx.dist.mix.set_value(0.6f);
  fx.dist.drive.set_value(0.7f);
  fx.chorus.mix.set_value(0.5f);
  fx.chorus.voices.set_value(4);
  fx.flanger.mix.set_value(0.4f);
  fx.delay.mix.set_value(0.3f);
  fx.delay.type.set_index(3);  // BBD
  fx.reverb.mix.set_value(0.3f);
  fx.reverb.type.set_index(1);  // Hall
  fx.eq.mix.set_value(1.0f);
  fx.eq.mgain.set_value(6.0f);
  fx.rotary.mix.set_value(1.0f);
  fx.rotary.speed.set_index(2);  // Fast
}

void render(benchmark::State& state, int model, int keys, Effects effects) {
  quarvent::OrganPlugin plugin;
  plugin.initialize({k_rate, 0, k_frames});
  quarvent::OrganParams& params = *plugin.editor_shared().params;
  params.model.set_index(model);
  set_effects(params, effects);
  plugkit::EventQueue events{128};
  const plugkit::Transport transport;
  std::vector<float> left(k_frames), right(k_frames);
  float* channels[2] = {left.data(), right.data()};
  const plugkit::AudioBuffer buffer{channels, 2, k_frames};
  // The Continental's manual starts at 36 and the Compact's at 48 (its bass below).
  const int lowest = model == 0 ? 36 : 48;
  for (int i = 0; i < keys; ++i) {
    plugkit::NoteEvent on;
    on.kind = plugkit::NoteEvent::Kind::note_on;
    on.note = static_cast<std::int16_t>(lowest + (keys == 8 ? i * 3 : i));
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
  const double samples = static_cast<double>(state.iterations()) * k_frames;
  // Per-iteration rates: seconds of audio per second of one core, and its inverse per sample.
  state.counters["realtime_factor"] = benchmark::Counter(
      static_cast<double>(k_frames) / k_rate, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["ns_per_sample"] =
      benchmark::Counter(samples * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void register_scenarios() {
  struct Scenario {
    const char* name;
    int keys;
    Effects effects;
  };
  const Scenario scenarios[] = {{"idle_fx_off", 0, Effects::off},
                                {"8_keys", 8, Effects::off},
                                {"61_keys_fx_off", 61, Effects::off},
                                {"61_keys_all_fx", 61, Effects::heavy}};
  const std::pair<const char*, int> models[] = {{"continental", 0}, {"compact", 1}};
  for (const auto& [model_name, model] : models) {
    for (const Scenario& s : scenarios) {
      benchmark::RegisterBenchmark(
          (std::string(model_name) + "/" + s.name).c_str(),
          [model, s](benchmark::State& state) { render(state, model, s.keys, s.effects); });
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  register_scenarios();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
