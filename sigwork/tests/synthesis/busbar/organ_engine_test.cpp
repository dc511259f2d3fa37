/*
 * Checks the organ engine through a probe that carries the voicing, tone settings and swell input
 * and hands them over as samples are rendered. The kind of voicing selects the model, so assigning
 * a different one switches models on the next render and not at the assignment. Key presses go in
 * between renders, and the tests then look at the output, the held-key counts or the swell level.
 * Engine state carries over between calls, so each test skips samples to let contacts, filters and
 * glides settle before it measures.
 */
#include "sigwork/synthesis/busbar/organ_engine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "synthesis/busbar/organ_probe.hpp"

namespace sigwork {
namespace {

using test::compact_voicing;
using test::continental_voicing;
using test::OrganProbe;

// Adopting a model for the first time must not count as a switch, because a switch silences held
// keys and would swallow a note played before audio starts.
TEST(OrganEngine, FirstRenderAdoptsTheModelWithoutSilencing) {
  OrganProbe probe;
  EXPECT_FALSE(probe.engine.model().has_value());
  probe.voicing = compact_voicing({3});
  probe.press_note(69);  // pressed before the first render
  probe.skip(4096);
  EXPECT_EQ(probe.engine.model(), OrganModel::Compact);
  EXPECT_GT(test::peak_abs(probe.render(1024)), 1e-3);
}

// Covers both directions and a key on the bass section, since each keyboard has to be cleared when
// its model is left.
TEST(OrganEngine, ModelSwitchSilencesTheHeldKeysAtOnce) {
  struct Case {
    ModelVoicing from, to;
    int note;
  };
  const Case cases[] = {
      {continental_voicing({{1, 8.0f}, {4, 8.0f}, {5, 8.0f}}), compact_voicing({1, 2, 3, 4, 5}),
       60},
      {compact_voicing({1, 2, 3, 4, 5, 6, 7}), continental_voicing({{1, 8.0f}, {5, 8.0f}}), 60},
      {compact_voicing({2}), continental_voicing({{1, 8.0f}, {5, 8.0f}}), 40},  // a bass key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    OrganProbe probe;
    probe.voicing = c.from;
    probe.press_note(c.note);
    probe.press_note(c.note + 7);
    probe.skip(8192);
    // Proves that the keys were sounding, without which the silence below would show nothing.
    ASSERT_GT(test::peak_abs(probe.render(1024)), 1e-3);
    probe.voicing = c.to;
    // Exactly zero from the first sample on: there is no release tail and no leftover filter
    // ringing.
    for (const float x : probe.render(8192)) ASSERT_EQ(x, 0.0f);
    // Back again: the keys held before the first switch stay silent.
    probe.voicing = c.from;
    for (const float x : probe.render(8192)) ASSERT_EQ(x, 0.0f);
  }
}

TEST(OrganEngine, SwellFollowsExpressionWithFiveMilliseconds) {
  OrganProbe probe;
  probe.voicing = continental_voicing({{1, 8.0f}, {5, 8.0f}});
  probe.press_note(57);
  probe.skip(8192);
  const double open = test::amplitude_at(probe.render(16384), 220.0);
  probe.swell_input = 0.0f;
  std::size_t n = 0;
  // One time constant after the drop from 1 towards 0.01 (-40 dB), 63.21 % of the 0.99 step is
  // done, so the level is 1 - 0.99 * 0.6321 = 0.374.
  while (probe.engine.swell_level() > 1.0f - 0.99f * 0.6321f) {
    probe.step();
    ++n;
  }
  EXPECT_NEAR(static_cast<double>(n), 220.5, 1.0);  // 5 ms at 44.1 kHz
  // About 74 time constants, so the level has reached its floor.
  probe.skip(16384);
  EXPECT_NEAR(test::to_db(probe.engine.swell_level()), -40.0, 0.001);
  // Note 57 is 220 Hz. The output must fall by as much as the reported level, so the swell is
  // applied once and in full.
  EXPECT_NEAR(test::to_db(test::amplitude_at(probe.render(16384), 220.0) / open), -40.0, 0.01);

  struct Case {
    float expression;
    double db;
  };
  // The level is linear in decibels, -40 * (1 - expression), so 0.5 gives -20 dB. Input is limited
  // to 0..1, and NaN counts as fully open rather than closed.
  const Case cases[] = {
      {0.5f, -20.0}, {1.0f, 0.0}, {2.0f, 0.0}, {-1.0f, -40.0}, {std::nanf(""), 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    probe.swell_input = c.expression;
    probe.skip(16384);
    EXPECT_NEAR(test::to_db(probe.engine.swell_level()), c.db, 0.001);
  }
}

TEST(OrganEngine, CompactVibratoSettingsComeFromTheToneSettings) {
  // The vibrato bends the pitch by the settings' depth: measured as the spread of the
  // instantaneous period of note 69 over one vibrato cycle.
  auto pitch_range_cents = [](bool on) {
    OrganProbe probe;
    probe.voicing = compact_voicing({3});
    probe.tone.vib_on = on;
    probe.tone.vib_rate_hz = 5.9f;
    probe.tone.vib_depth_cents = 17.6f;
    probe.press_note(69);
    probe.skip(8192);
    // One second holds nearly six vibrato cycles at 5.9 Hz, so both pitch extremes occur.
    const std::vector<float> out = probe.render(44100);
    // A negative last means that no crossing has been seen yet, so the first one only starts a
    // period.
    double low = 1e9, high = 0.0, last = -1.0;
    for (std::size_t i = 1; i < out.size(); ++i) {
      if (out[i - 1] < 0.0f && out[i] >= 0.0f) {
        // Interpolates the rising zero crossing between two samples: -0.2 then 0.3 gives 0.4 of a
        // sample after i - 1. Whole-sample times would be too coarse, as a period is only about
        // 100 samples and one sample is some 17 cents.
        const double t = static_cast<double>(i - 1) + out[i - 1] / (out[i - 1] - out[i]);
        if (last >= 0.0) {
          low = std::min(low, t - last);
          high = std::max(high, t - last);
        }
        last = t;
      }
    }
    return 1200.0 * std::log2(high / low);
  };
  EXPECT_LT(pitch_range_cents(false), 0.5);
  // The depth is the swing to either side, so the extremes lie twice as far apart, 35.2 cents.
  EXPECT_NEAR(pitch_range_cents(true), 2.0 * 17.6, 3.0);
}

// Both a manual and a bass key are down, so each section has something to clear.
TEST(OrganEngine, ResetSilencesBothModelsAndKeepsTheModel) {
  OrganProbe probe;
  probe.voicing = compact_voicing({1, 3});
  probe.press_note(60);
  probe.press_note(40);
  probe.skip(4096);
  probe.engine.reset();
  EXPECT_EQ(probe.engine.compact().manual().held_count(), 0u);
  EXPECT_EQ(probe.engine.compact().bass().keys().held_count(), 0u);
  // With the model kept, the next render does not have to adopt one again.
  EXPECT_EQ(probe.engine.model(), OrganModel::Compact);
  for (const float x : probe.render(2048)) ASSERT_EQ(x, 0.0f);
}

// No sample is rendered, so the check rests on the key counts alone and the release must work
// before a model has been adopted.
TEST(OrganEngine, ReleaseAllKeysLiftsEveryKeyboard) {
  OrganProbe probe;
  probe.press(10);
  probe.engine.note_on(1, false, 5, 1.0f, probe.contact);
  probe.engine.note_on(1, true, 3, 1.0f, probe.contact);
  probe.engine.release_all_keys(probe.contact);
  EXPECT_EQ(probe.engine.continental().manual().held_count(), 0u);
  EXPECT_EQ(probe.engine.compact().manual().held_count(), 0u);
  EXPECT_EQ(probe.engine.compact().bass().keys().held_count(), 0u);
}

// One bad value that enters a recursive filter would stay in its state, so the output is checked
// on every sample and not just at the end.
TEST(OrganEngine, NonFiniteVoicingKeepsTheOutputFinite) {
  const float bad[] = {std::nanf(""), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
  for (const float x : bad) {
    SCOPED_TRACE(x);
    ContinentalVoicing cont =
        continental_voicing({{0, x}, {1, 8.0f}, {3, 8.0f}, {4, x}, {5, 8.0f}});
    cont.footage_trim_db = {x, x, x, x};
    // Valid levels sit beside the bad ones, so the mixture still has something to sound.
    cont.mixture_levels = {x, 0.35f, x, 0.35f};
    cont.level_curve = x;
    cont.flute_hz = x;
    cont.reed_tilt = x;
    cont.flute_gain_db = x;
    cont.low_cut_hz = x;
    cont.key_load_amount = x;
    CompactVoicing comp = compact_voicing({1, 2, 3, 4, 5, 6, 7});
    comp.knee_lever = x;
    comp.filter_gain_db = {x, x, x, x, x, x};
    comp.c_round = x;
    for (ReedBand& band : comp.reed_bands) band = {x, x, x};
    comp.c_sharp_shift = x;
    comp.c_mtb_sharp = x;
    comp.knee_depth = x;
    comp.bass_gain_db = {x, x, x};
    comp.bass_lowpass_hz = x;
    comp.output_gain_db = x;
    comp.flute_trim_db = x;
    comp.key_load_amount = x;
    for (const ModelVoicing& voicing : {ModelVoicing(cont), ModelVoicing(comp)}) {
      // A new engine for each voicing, so that state from one cannot hide or cause a failure in
      // the other.
      OrganProbe probe;
      probe.voicing = voicing;
      probe.tone.reference_hz = x;
      probe.tone.pulse = x;
      probe.tone.octave_tone = x;
      probe.tone.note_detune.fill(x);
      probe.tone.vib_on = true;
      probe.tone.vib_rate_hz = x;
      probe.tone.vib_depth_cents = x;
      probe.swell_input = x;
      // On the Compact, 40 is a bass key and 64 a manual key, so both signal paths run.
      probe.press_note(40);
      probe.press_note(64);
      for (const float y : probe.render(8192)) ASSERT_TRUE(std::isfinite(y));
    }
  }
}

// The full keyboard through every busbar, with the key-tracked tone filter and the vibrato on,
// pinned to the level and the sample sum that the plain per-busbar, per-output computation
// gives: the render's fast paths must not move what it computes.
TEST(OrganEngine, FullKeyboardRenderKeepsItsPinnedLevel) {
  struct Case {
    const char* name;
    ModelVoicing voicing;
    int lowest_note;
    int keys;
    double rms;
    double sum;
  };
  ContinentalVoicing cont =
      continental_voicing({{0, 6.0f}, {1, 8.0f}, {2, 5.0f}, {3, 7.0f}, {4, 8.0f}, {5, 4.0f}});
  cont.reed_tilt = 0.4f;
  cont.low_cut_hz = 60.0f;
  CompactVoicing comp = compact_voicing({1, 2, 3, 4, 5, 6, 7});
  // The level alone would miss a change in phase or sign, which the sample sum picks up. A
  // deliberate change to the sound needs both numbers taken again.
  const Case cases[] = {
      {"continental", cont, 36, 61, 0.759755344151, -59.6665070987},
      {"compact with bass", comp, 36, 61, 0.523937063771, -0.798768132168},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrganProbe probe;
    probe.voicing = c.voicing;
    probe.tone.octave_tone = 2.7f;
    probe.tone.vib_on = true;
    // Notes 36 to 96.
    for (int k = 0; k < c.keys; ++k) probe.press_note(c.lowest_note + k);
    const std::vector<float> out = probe.render(8192);
    // Accumulated in double, as float rounding over 8192 samples could use up the 1e-6 tolerance.
    double energy = 0.0, sum = 0.0;
    for (const float x : out) {
      energy += static_cast<double>(x) * x;
      sum += x;
    }
    const double rms = std::sqrt(energy / static_cast<double>(out.size()));
    // The level tolerance is relative, while the sum's is absolute, 0.0082 in total, because a sum
    // near zero has no useful relative scale.
    EXPECT_NEAR(rms, c.rms, 1e-6 * c.rms);
    // Within 1e-6 per sample.
    EXPECT_NEAR(sum, c.sum, 1e-6 * static_cast<double>(out.size()));
  }
}

TEST(OrganEngine, RestingModelsRenderAsEverySampleComputed) {
  // A model repeats its samples while at rest. The `computing` engine's voicing carries a
  // NaN that means the same as its plain value but never compares equal, so it computes every
  // sample: the resting engine must match it bit for bit through a rest, a voicing move while
  // resting and the next press. Once the move has glided in, that press also sounds exactly
  // as on an engine that had the moved voicing all along.
  struct Case {
    // Each case pairs a voicing with the edit that makes it unequal to itself and the edit applied
    // during the rest. The moves reach different parts of the signal path, since each needs its
    // own check that a resting model wakes up for it.
    const char* what;
    ModelVoicing voicing;
    void (*never_equal)(ModelVoicing&);
    void (*move)(ModelVoicing&);
  };
  ContinentalVoicing cont = continental_voicing({{1, 8.0f}, {4, 6.0f}, {5, 8.0f}});
  cont.low_cut_hz = 40.0f;
  auto nan_trim = [](ModelVoicing& v) {
    std::get<ContinentalVoicing>(v).footage_trim_db[0] = std::nanf("");  // 0 dB
  };
  auto nan_knee = [](ModelVoicing& v) {
    std::get<CompactVoicing>(v).knee_lever = std::nanf("");  // 0
  };
  const Case cases[] = {
      {"Continental, nothing moves", cont, nan_trim, [](ModelVoicing&) {}},
      {"Continental slider", cont, nan_trim,
       [](ModelVoicing& v) { std::get<ContinentalVoicing>(v).slider_levels[1] = 3.0f; }},
      {"Continental low cut", cont, nan_trim,
       [](ModelVoicing& v) { std::get<ContinentalVoicing>(v).low_cut_hz = 120.0f; }},
      {"Continental flute corner", cont, nan_trim,
       [](ModelVoicing& v) { std::get<ContinentalVoicing>(v).flute_hz = 900.0f; }},
      {"Continental reed tilt", cont, nan_trim,
       [](ModelVoicing& v) { std::get<ContinentalVoicing>(v).reed_tilt = 0.8f; }},
      {"Compact, nothing moves", compact_voicing({1, 3, 5}), nan_knee, [](ModelVoicing&) {}},
      {"Compact voice tab", compact_voicing({1, 3, 5}), nan_knee,
       [](ModelVoicing& v) { std::get<CompactVoicing>(v).voice_tabs[5] = true; }},
      {"Compact bass level", compact_voicing({1, 3, 5}), nan_knee,
       [](ModelVoicing& v) { std::get<CompactVoicing>(v).bass_level = BassLevel::F; }},
      {"Compact ladder round", compact_voicing({1, 3, 5}), nan_knee,
       [](ModelVoicing& v) { std::get<CompactVoicing>(v).c_round = 2.0f; }},
      {"Compact reed band", compact_voicing({1, 3, 5}), nan_knee,
       [](ModelVoicing& v) { std::get<CompactVoicing>(v).reed_bands[1].frequency_hz = 900.0f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OrganProbe resting;
    OrganProbe computing;
    OrganProbe moved;
    resting.voicing = c.voicing;
    computing.voicing = c.voicing;
    c.never_equal(computing.voicing);
    // Copied after the NaN went in, so this engine computes every sample too and differs from the
    // computing one only by the move.
    moved.voicing = computing.voicing;
    c.move(moved.voicing);
    // Applies the same action to all three engines and steps them together. The third is stepped
    // even when it is not compared, or its oscillators would fall behind. A failed assertion
    // leaves only this lambda and the later phases still run, so the first failure is the one to
    // read.
    auto play = [&](auto&& act, std::size_t samples, bool against_moved) {
      for (OrganProbe* p : {&resting, &computing, &moved}) act(*p);
      for (std::size_t n = 0; n < samples; ++n) {
        const float x = resting.step();
        ASSERT_EQ(x, computing.step()) << n;
        const float y = moved.step();
        if (against_moved) {
          ASSERT_EQ(x, y) << n;
        }
      }
    };
    // Notes 60 and 40: on the Compact a manual key and a bass key.
    play(
        [](OrganProbe& p) {
          p.press_note(60);
          p.press_note(40);
        },
        4000, false);
    // Three seconds let the released notes die away completely, so that the resting engine really
    // comes to rest.
    play(
        [](OrganProbe& p) {
          p.release_note(60);
          p.release_note(40);
        },
        3 * 44100, false);
    // The third engine has had the move from the start and is left out. 20000 samples, about 450
    // ms, let the change glide in on the other two.
    play(
        [&](OrganProbe& p) {
          if (&p != &moved) c.move(p.voicing);
        },
        20000, false);
    // Now all three are compared. A glide that had stood still during the rest, or an oscillator
    // that had stopped, would show up in this note.
    play([](OrganProbe& p) { p.press_note(67); }, 4000, true);
  }
}

}  // namespace
}  // namespace sigwork
