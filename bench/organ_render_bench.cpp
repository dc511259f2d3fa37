// Real-time cost of the plug-in's render in blocks of 512 samples, per organ model: no key
// held with the effects off, eight keys, all 61 keys with the effects off, all 61 keys through
// all eight effects at their heaviest settings (at 48 and 96 kHz), and the Init sound idle
// after a chord's release once its tails have died.
//
// `organ_render_bench --dump=DIR` runs no benchmark: it writes what each scenario renders
// (its set-up blocks and one second of the blocks the benchmark times) to DIR/<name>.f32, as
// interleaved stereo 32-bit floats, so that two builds' renders can be compared sample by
// sample (bench/compare_renders.py).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "quarvent/organ_plugin.hpp"

namespace {

constexpr std::uint32_t k_frames = 512;

enum class Effects { off, heavy, init };

struct Scenario {
  std::string name;
  int model = 0;  // 0 Continental, 1 Compact
  int keys = 0;
  Effects effects = Effects::off;
  float rate = 48000.0f;
  bool released = false;  // keys pressed, held, released and their tails left to die
};

// Keys of a released scenario are held this long, then their tails get this long to die.
constexpr float k_hold_seconds = 0.5f;
constexpr float k_tail_seconds = 30.0f;

void set_effects(quarvent::OrganParams& params, Effects effects) {
  if (effects == Effects::init) return;  // the parameters' defaults are the Init sound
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

// One plug-in playing a scenario, block by block.
class Session {
 public:
  explicit Session(const Scenario& scenario) : scenario_(scenario) {
    plugin_.initialize({scenario.rate, 0, k_frames});
    quarvent::OrganParams& params = *plugin_.editor_shared().params;
    params.model.set_index(scenario.model);
    set_effects(params, scenario.effects);
    for (int i = 0; i < scenario.keys; ++i) push(plugkit::NoteEvent::Kind::note_on, key(i));
  }

  // Blocks the benchmark does not time: a released scenario's hold and tail.
  std::size_t setup_blocks() const {
    if (!scenario_.released) return 0;
    return blocks_for(k_hold_seconds) + blocks_for(k_tail_seconds);
  }
  std::size_t blocks_for(float seconds) const {
    return static_cast<std::size_t>(seconds * scenario_.rate) / k_frames;
  }

  // Renders the set-up blocks, each handed to `block` (a released scenario's keys are lifted
  // after its hold).
  template <typename Block>
  void set_up(Block&& block) {
    if (!scenario_.released) return;
    for (std::size_t b = 0; b < blocks_for(k_hold_seconds); ++b) block(render());
    for (int i = 0; i < scenario_.keys; ++i) push(plugkit::NoteEvent::Kind::note_off, key(i));
    for (std::size_t b = 0; b < blocks_for(k_tail_seconds); ++b) block(render());
  }

  // One block; returns it interleaved.
  const std::vector<float>& render() {
    events_.begin_block(k_frames);
    plugkit::ProcessContext context(events_, transport_);
    plugin_.process(buffer_, context);
    events_.end_block();
    for (std::uint32_t i = 0; i < k_frames; ++i) {
      interleaved_[2 * i] = left_[i];
      interleaved_[2 * i + 1] = right_[i];
    }
    return interleaved_;
  }

  // The block loop the benchmark times, without the interleaving.
  void process() {
    events_.begin_block(k_frames);
    plugkit::ProcessContext context(events_, transport_);
    plugin_.process(buffer_, context);
    events_.end_block();
    benchmark::DoNotOptimize(left_.data());
  }

 private:
  // The Continental's manual starts at 36 and the Compact's at 48 (its bass below).
  std::int16_t key(int i) const {
    const int lowest = scenario_.model == 0 ? 36 : 48;
    return static_cast<std::int16_t>(lowest + (scenario_.keys == 8 ? i * 3 : i));
  }
  void push(plugkit::NoteEvent::Kind kind, std::int16_t note) {
    plugkit::NoteEvent event;
    event.kind = kind;
    event.note = note;
    event.velocity = 1.0f;
    events_.try_push(event);
  }

  Scenario scenario_;
  quarvent::OrganPlugin plugin_;
  plugkit::EventQueue events_{128};
  const plugkit::Transport transport_;
  std::vector<float> left_ = std::vector<float>(k_frames);
  std::vector<float> right_ = std::vector<float>(k_frames);
  std::vector<float> interleaved_ = std::vector<float>(2 * k_frames);
  float* channels_[2] = {left_.data(), right_.data()};
  const plugkit::AudioBuffer buffer_{channels_, 2, k_frames};
};

std::vector<Scenario> scenarios() {
  const Scenario shapes[] = {{"idle_fx_off", 0, 0, Effects::off},
                             {"8_keys", 0, 8, Effects::off},
                             {"61_keys_fx_off", 0, 61, Effects::off},
                             {"61_keys_all_fx", 0, 61, Effects::heavy},
                             {"61_keys_all_fx_96k", 0, 61, Effects::heavy, 96000.0f},
                             {"idle_after_release", 0, 8, Effects::init, 48000.0f, true}};
  std::vector<Scenario> out;
  for (const auto& [model_name, model] : {std::pair{"continental", 0}, std::pair{"compact", 1}}) {
    for (Scenario s : shapes) {
      s.name = std::string(model_name) + "/" + s.name;
      s.model = model;
      out.push_back(s);
    }
  }
  return out;
}

void render(benchmark::State& state, const Scenario& scenario) {
  Session session(scenario);
  session.set_up([](const std::vector<float>&) {});
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) session.process();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double samples = static_cast<double>(state.iterations()) * k_frames;
  // Plain numbers, as rate counters would print "/s" or "s" after them: seconds of audio per
  // second of one core, and the nanoseconds one sample takes.
  state.counters["realtime_factor"] = samples / scenario.rate / seconds;
  state.counters["ns_per_sample"] = seconds * 1e9 / samples;
}

// Writes every scenario's render; false (with a message) when a file cannot be written.
bool dump(const std::string& dir) {
  for (const Scenario& scenario : scenarios()) {
    std::string file = scenario.name;
    for (char& c : file) c = c == '/' ? '_' : c;
    const std::string path = dir + "/" + file + ".f32";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return false;
    }
    Session session(scenario);
    bool written = true;
    auto write = [&](const std::vector<float>& block) {
      written =
          written && std::fwrite(block.data(), sizeof(float), block.size(), out) == block.size();
    };
    session.set_up(write);
    for (std::size_t b = 0; b < session.blocks_for(1.0f); ++b) write(session.render());
    if (std::fclose(out) != 0 || !written) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr std::string_view k_dump = "--dump=";
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]).starts_with(k_dump)) {
      return dump(std::string(argv[i] + k_dump.size())) ? 0 : 1;
    }
  }
  for (const Scenario& scenario : scenarios()) {
    benchmark::RegisterBenchmark(scenario.name.c_str(),
                                 [scenario](benchmark::State& state) { render(state, scenario); });
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
