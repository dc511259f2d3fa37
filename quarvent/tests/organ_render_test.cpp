#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <numbers>
#include <optional>
#include <vector>

#include "quarvent/organ_plugin.hpp"
#include "quarvent/organ_voicing.hpp"
#include "support/note_events.hpp"
#include "support/organ_player.hpp"

namespace quarvent {
namespace {

using plugkit::NoteEvent;
using test_support::Player;

constexpr float k_rate = 44100.0f;

using test_support::cc;
using test_support::controller;
using test_support::note_off;
using test_support::note_on;

// Amplitude of the component at hz (Hann-windowed single-bin DFT; a sine of amplitude A reads
// about A).
double amplitude_at(const std::vector<float>& x, double hz) {
  double re = 0.0, im = 0.0, wsum = 0.0;
  const double n = static_cast<double>(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / n);
    const double ph = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / k_rate;
    re += w * x[i] * std::cos(ph);
    im -= w * x[i] * std::sin(ph);
    wsum += w;
  }
  return 2.0 * std::hypot(re, im) / wsum;
}

// Frequency from the rising zero crossings' times (linear interpolation), first to last.
double zero_crossing_hz(const std::vector<float>& x) {
  double first = -1.0, last = -1.0;
  int count = -1;
  for (std::size_t i = 1; i < x.size(); ++i) {
    if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
      const double t = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
      if (first < 0.0) first = t;
      last = t;
      ++count;
    }
  }
  return count > 0 ? count * k_rate / (last - first) : 0.0;
}

// An RBJ band pass (Q 8) at hz, run over the whole signal; the first 4096 samples (the filter
// settling) are dropped.
std::vector<float> band_passed(const std::vector<float>& x, double hz) {
  const double w = 2.0 * std::numbers::pi * hz / k_rate;
  const double alpha = std::sin(w) / (2.0 * 8.0);
  const double a0 = 1.0 + alpha;
  const double b0 = alpha / a0, b2 = -alpha / a0, a1 = -2.0 * std::cos(w) / a0,
               a2 = (1.0 - alpha) / a0;
  double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
  std::vector<float> y;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double out = b0 * x[i] + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x[i];
    y2 = y1;
    y1 = out;
    if (i >= 4096) y.push_back(static_cast<float>(out));
  }
  return y;
}

double to_db(double ratio) {
  return 20.0 * std::log10(ratio);
}

struct OrganRender : ::testing::Test, Player {};

TEST_F(OrganRender, Note69SoundsAt440HzOnBothModels) {
  struct Case {
    const char* what;
    bool compact;
    int tab;
  };
  const Case cases[] = {
      {"Continental 8'", false, 0}, {"Compact tab 3", true, 3}, {"Compact tab 4", true, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Player run;
    run.effects_off();
    run.params->tuning.set_value(440.0f);
    run.params->vib_on.set_value(false);
    if (c.compact) {
      run.compact({c.tab});
    } else {
      run.continental({{1, 8.0f}, {5, 8.0f}});
    }
    run.render(8192, {note_on(0, 69)});
    const std::vector<float> out = run.render(44100);
    // Two resonant band passes around 440 Hz keep the upper partials (the Compact's narrow
    // pulse and reed band give strong ones) from adding crossings; they do not move the pitch.
    EXPECT_NEAR(zero_crossing_hz(band_passed(band_passed(out, 440.0), 440.0)), 440.0, 0.005);
    EXPECT_EQ(out, run.last_right);  // effects off: the mono organ on both channels
  }
}

TEST_F(OrganRender, OutputDoesNotDependOnTheBlockSize) {
  // Default sound with its effects, notes, controllers and the sustain pedal at odd times; keys
  // stay held long enough for their contacts to settle, so that long runs work out the busbars
  // for several samples at once while blocks of one sample never do.
  const std::vector<NoteEvent> script = {
      note_on(10, 60),    note_on(77, 64, 0.6f),   cc(300, 1, 0.7f),     cc(1000, 64, 1.0f),
      note_off(2100, 60), note_on(2500, 43),       cc(3000, 11, 0.4f),   cc(5000, 64, 0.0f),
      note_off(7001, 64), note_on(9000, 72, 0.3f), cc(11000, 123, 1.0f),
  };
  for (const bool compact : {false, true}) {
    SCOPED_TRACE(compact ? "Compact" : "Continental");
    std::optional<std::vector<float>> reference;
    for (const std::uint32_t block_size : {4096u, 64u, 7u, 1u}) {
      SCOPED_TRACE(block_size);
      Player run;
      if (compact) run.compact({1, 3, 5});
      const std::vector<float> out = run.render(14000, script, block_size);
      if (!reference) {
        reference = out;
        double energy = 0.0;
        for (const float x : out) energy += x * x;
        EXPECT_GT(energy, 1.0);
      } else {
        EXPECT_EQ(out, *reference);
      }
    }
  }
}

TEST_F(OrganRender, RegistrationChangesWithKeysHeldDoNotDependOnTheBlockSize) {
  // Keys held until their contacts rest, then the registration moves: busbars that stood
  // silent (and that long runs left out of their sums) are read again, others fall silent.
  struct Case {
    const char* name;
    std::function<void(Player&)> first;
    std::function<void(Player&)> then;
  };
  const Case cases[] = {
      {"Continental sliders rise from 0",
       [](Player& p) { p.continental({{1, 8.0f}, {5, 8.0f}}); },
       [](Player& p) { p.continental({{0, 8.0f}, {1, 8.0f}, {2, 6.0f}, {5, 8.0f}}); }},
      {"Continental sliders fall to 0",
       [](Player& p) { p.continental({{0, 8.0f}, {1, 8.0f}, {2, 6.0f}, {5, 8.0f}}); },
       [](Player& p) { p.continental({{1, 8.0f}}); }},
      {"Compact tabs go down and up", [](Player& p) { p.compact({2, 4}); },
       [](Player& p) { p.compact({1, 3, 4, 6}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<std::vector<float>> reference;
    for (const std::uint32_t block_size : {1u, 64u, 4096u}) {
      SCOPED_TRACE(block_size);
      Player run;
      run.effects_off();
      c.first(run);
      std::vector<float> out = run.render(8000, {note_on(0, 60), note_on(0, 67)}, block_size);
      c.then(run);
      const std::vector<float> more = run.render(8000, {}, block_size);
      out.insert(out.end(), more.begin(), more.end());
      if (!reference) {
        reference = out;
      } else {
        const auto first_difference =
            std::mismatch(out.begin(), out.end(), reference->begin()).first - out.begin();
        EXPECT_EQ(first_difference, static_cast<std::ptrdiff_t>(out.size()));
      }
    }
  }
}

TEST_F(OrganRender, ProcessAllocatesNothing) {
  const std::vector<NoteEvent> script = {note_on(0, 60), note_on(5, 67), cc(9, 1, 1.0f),
                                         cc(20, 64, 1.0f), note_off(40, 60)};
  render(64);  // the first block adopts the model
  for (const int model : {0, 1, 0}) {
    SCOPED_TRACE(model);
    params->model.set_index(model);
    render(4096, script, 64);
    EXPECT_EQ(process_allocations, 0u);
  }
}

TEST_F(OrganRender, PitchBendPressureAndBreathLeaveTheOutputUnchanged) {
  const std::vector<NoteEvent> notes = {note_on(0, 57), note_on(100, 64)};
  std::vector<NoteEvent> bent = notes;
  bent.push_back(controller(500, NoteEvent::Kind::pitch_bend, 1.0f));
  bent.push_back(controller(900, NoteEvent::Kind::channel_pressure, 0.8f));
  bent.push_back(cc(1300, 2, 0.9f));
  bent.push_back(controller(2000, NoteEvent::Kind::pitch_bend, 0.1f));
  const std::vector<float> plain = render(8192, notes);
  Player run;
  EXPECT_EQ(run.render(8192, bent), plain);
}

TEST_F(OrganRender, ModelSwitchWithKeysHeldIsSilentFromTheNextSample) {
  effects_off();
  continental({{1, 8.0f}, {5, 8.0f}});
  render(8192, {note_on(0, 60), note_on(0, 67)});
  ASSERT_GT(amplitude_at(render(4096), 261.6), 1e-3);
  params->model.set_index(1);
  params->tab[0].tab.set_value(true);
  for (const float x : render(4096)) ASSERT_EQ(x, 0.0f);
  params->model.set_index(0);
  for (const float x : render(4096)) ASSERT_EQ(x, 0.0f);
  // Only a new press sounds again.
  render(4096, {note_on(0, 60)});
  EXPECT_GT(amplitude_at(render(4096), 261.6), 1e-3);
}

TEST_F(OrganRender, CompactNotesReachTheBassAndTheManual) {
  effects_off();
  compact({});  // no voice tab: only the bass sounds
  struct Case {
    int note;
    bool sounds;
  };
  const Case cases[] = {{35, false}, {36, true}, {47, true}, {48, false}, {60, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    render(4096, {note_on(0, c.note)});
    const double level = amplitude_at(render(8192), 440.0 * std::pow(2.0, (c.note - 69) / 12.0));
    if (c.sounds) {
      EXPECT_GT(level, 1e-3);
    } else {
      EXPECT_LT(level, 1e-7);
    }
    render(8192, {note_off(0, c.note)});
  }
  params->tab[2].tab.set_value(true);
  render(4096, {note_on(0, 48)});
  EXPECT_GT(amplitude_at(render(8192), 130.81), 1e-3);
}

TEST_F(OrganRender, BassLevelsStepByTheirDecibels) {
  effects_off();
  compact({});
  const double hz = 440.0 * std::pow(2.0, (40 - 69) / 12.0);
  render(4096, {note_on(0, 40)});
  struct Case {
    int level;
    double db_over_p;
  };
  const Case cases[] = {{0, 0.0}, {1, 3.2}, {2, 8.3}};
  double p = 0.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    params->bass_level.set_index(c.level);
    render(8192);
    const double level = amplitude_at(render(16384), hz);
    if (c.level == 0) p = level;
    EXPECT_NEAR(to_db(level / p), c.db_over_p, 0.02);
  }
}

TEST_F(OrganRender, ExpressionZeroSwellsDownFortyDecibels) {
  effects_off();
  continental({{1, 8.0f}, {5, 8.0f}});
  render(8192, {note_on(0, 57)});
  const double open = amplitude_at(render(16384), 220.0);
  render(8192, {cc(0, 11, 0.0f)});
  EXPECT_NEAR(to_db(amplitude_at(render(16384), 220.0) / open), -40.0, 0.02);
}

TEST_F(OrganRender, PublishesTheModulationSumsAndSources) {
  sigwork::ModSlotParams& slot = params->mod.slots[1];
  slot.dst.set_index(static_cast<int>(sigwork::ModDestination::FxFilterCutoff));
  slot.amt.set_value(0.5f);
  render(4096, {cc(0, 1, 0.8f), cc(0, 64, 1.0f)});
  const EditorShared shared = plugin.editor_shared();
  EXPECT_NEAR(shared_value_at(*shared.mod_offsets, 3), 0.4f, 1e-6f);
  EXPECT_NEAR(shared_value_at(*shared.mod_source_values, 6), 0.8f, 1e-6f);  // Mod wheel
  EXPECT_EQ(shared_value_at(*shared.mod_source_values, 11), 1.0f);          // Pedal
  EXPECT_EQ(shared_value_at(*shared.mod_source_values, 12), 1.0f);          // Pedal latch
  // The default slot 1 (Pedal latch on Rotary Speed at 1.0) sums there too.
  EXPECT_EQ(shared_value_at(*shared.mod_offsets, 1), 1.0f);
}

TEST_F(OrganRender, SyncedEffectsFollowTheHostTempoOr120Bpm) {
  auto with_tempo = [](std::optional<double> tempo) {
    Player run;
    run.effects_off();
    sigwork::FxParams& fx = run.params->fx;
    fx.delay.on.set_value(true);
    fx.delay.mix.set_value(0.5f);
    fx.delay.sync.set_index(static_cast<int>(sigwork::SyncDivision::Sixteenth));
    fx.chorus.on.set_value(true);
    fx.chorus.mix.set_value(0.5f);
    fx.chorus.sync.set_index(static_cast<int>(sigwork::SyncDivision::Eighth));
    run.transport.tempo = tempo;
    return run.render(16384, {note_on(0, 60), note_off(2000, 60)});
  };
  const std::vector<float> none = with_tempo(std::nullopt);
  EXPECT_EQ(with_tempo(120.0), none);
  EXPECT_NE(with_tempo(90.0), none);
}

// The render rebuilds what it reads from the parameters only when one of them changed, so a
// write of any kind, to a parameter of the organ, the effects or the modulation matrix, must
// reach the very next block.
TEST_F(OrganRender, EveryKindOfParameterWriteReachesTheNextBlock) {
  struct Case {
    const char* label;
    bool compact;
    void (*change)(OrganParams&);
  };
  const Case cases[] = {
      {"slider level", false, [](OrganParams& p) { p.slider[1].slider.set_value(3.0f); }},
      {"tuning", false, [](OrganParams& p) { p.tuning.set_value(452.0f); }},
      {"host modulation of the pulse", false,
       [](OrganParams& p) { p.pulse.set_modulation_offset(0.3f); }},
      {"vibrato switch", false, [](OrganParams& p) { p.vib_on.set_value(true); }},
      {"compact voice tab", true, [](OrganParams& p) { p.tab[2].tab.set_value(true); }},
      {"compact pulse", true, [](OrganParams& p) { p.c_pulse.set_value(0.3f); }},
      {"distortion shape", false,
       [](OrganParams& p) { p.fx.dist.shape.set_index((p.fx.dist.shape.index() + 1) % 2); }},
      {"modulation route destination", false,
       [](OrganParams& p) {
         p.mod.slots[1].dst.set_index(static_cast<int>(sigwork::ModDestination::FxDistDrive));
       }},
      {"modulation route source", false,
       [](OrganParams& p) {
         p.mod.slots[0].dst.set_index(static_cast<int>(sigwork::ModDestination::FxDistMix));
         p.mod.slots[0].src.set_index(static_cast<int>(sigwork::ModSource::ModWheel));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Player kept;
    Player changed;
    for (Player* run : {&kept, &changed}) {
      run->effects_off();
      if (c.compact) {
        run->compact({1, 4});
      } else {
        run->continental({{1, 8.0f}, {2, 6.0f}, {5, 8.0f}});
      }
      run->params->vib_on.set_value(false);
      // The distortion, half wet, for the effect and modulation cases; the mod wheel at 0.6
      // for the routes from it.
      run->params->fx.dist.on.set_value(true);
      run->params->fx.dist.mix.set_value(0.5f);
      run->params->mod.slots[1].src.set_index(static_cast<int>(sigwork::ModSource::ModWheel));
      run->params->mod.slots[1].amt.set_value(0.8f);
      run->render(4096, {note_on(0, 60), note_on(0, 67), cc(0, 1, 0.6f)});
    }
    c.change(*changed.params);
    const std::vector<float> before = kept.render(512);
    const std::vector<float> after = changed.render(512);
    EXPECT_NE(after, before);
  }
}

}  // namespace
}  // namespace quarvent
