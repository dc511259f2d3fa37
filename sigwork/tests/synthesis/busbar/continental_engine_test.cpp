#include "sigwork/synthesis/busbar/continental_engine.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "sigwork/synthesis/busbar/key_load.hpp"
#include "sigwork/synthesis/busbar/tone_generator.hpp"
#include "synthesis/busbar/organ_probe.hpp"

namespace sigwork {
namespace {

using test::amplitude_at;
using test::continental_voicing;
using test::midi_hz;
using test::OrganProbe;
using test::to_db;

constexpr std::size_t k_settle = 8192;   // contacts settled, gains glided
constexpr std::size_t k_window = 16384;  // analysis length

// Renders one held note with a voicing and returns the analysis window.
std::vector<float> play(int note, const ContinentalVoicing& voicing) {
  OrganProbe probe;
  probe.voicing = voicing;
  probe.press_note(note);
  probe.skip(k_settle);
  return probe.render(k_window);
}

TEST(ContinentalEngine, Note69SoundsAt440HzOnThe8FootSlider) {
  OrganProbe probe;
  probe.voicing = continental_voicing({{1, 8.0f}, {5, 8.0f}});
  probe.press_note(69);
  probe.skip(k_settle);
  test::ZeroCrossingFrequency zc;
  for (const float x : probe.render(44100)) zc.push(x);
  EXPECT_NEAR(zc.cycles_per_sample() * test::k_probe_rate, 440.0, 0.005);
}

TEST(ContinentalEngine, EachFootageSoundsItsOwnHarmonics) {
  // Note 57 (220 Hz on the 8'). Each slider alone; the reed voice at tilt 0 passes the mix.
  struct Case {
    int slider;
    std::vector<double> present;  // semitones above the 8' that sound
    std::vector<double> absent;
  };
  const Case cases[] = {
      {0, {-12}, {0, 12, 19}},
      {1, {0}, {-12, 12}},  // its 3rd harmonic lies within a bin of +19
      {2, {12}, {-12, 0, 19}},
      {3, {19, 24, 28, 36}, {-12, 0, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slider);
    const std::vector<float> out = play(57, continental_voicing({{c.slider, 8.0f}, {5, 8.0f}}));
    const double reference = amplitude_at(out, midi_hz(57 + c.present.front()));
    EXPECT_GT(reference, 1e-3);
    for (const double s : c.present) {
      // Each footage's fundamental at the same level (the mixture's four at 0.35 each).
      EXPECT_NEAR(to_db(amplitude_at(out, midi_hz(57 + s)) / reference), 0.0, 0.2) << s;
    }
    for (const double s : c.absent)
      EXPECT_LT(amplitude_at(out, midi_hz(57 + s)), reference * 1e-4) << s;
  }
}

TEST(ContinentalEngine, MixtureSoundsAtThirtyFivePercentOfTheFootageLevel) {
  const double eight = amplitude_at(play(57, continental_voicing({{1, 8.0f}, {5, 8.0f}})), 220.0);
  const double mixture =
      amplitude_at(play(57, continental_voicing({{3, 8.0f}, {5, 8.0f}})), midi_hz(57 + 24));
  EXPECT_NEAR(mixture / eight, 0.35, 0.35 * 0.01);
}

TEST(ContinentalEngine, SliderLevelFollowsTheCurve) {
  const double full = amplitude_at(play(57, continental_voicing({{1, 8.0f}, {5, 8.0f}})), 220.0);
  struct Case {
    float slider;
    double db;
  };
  const Case cases[] = {{8.0f, 0.0}, {4.0f, -6.0206}, {2.0f, -12.0412}, {12.0f, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slider);
    const double level =
        amplitude_at(play(57, continental_voicing({{1, c.slider}, {5, 8.0f}})), 220.0);
    EXPECT_NEAR(to_db(level / full), c.db, 0.01);
  }
  for (const float silent : {0.0f, -1.0f, std::nanf("")}) {
    SCOPED_TRACE(silent);
    const std::vector<float> out = play(57, continental_voicing({{1, silent}, {5, 8.0f}}));
    EXPECT_EQ(test::peak_abs(out), 0.0);
  }
  // Either voice level at 0 silences the registration it carries.
  EXPECT_EQ(test::peak_abs(play(57, continental_voicing({{1, 8.0f}}))), 0.0);
}

TEST(ContinentalEngine, FluteVoiceIsThreeDecibelsDownAtItsCorner) {
  // The flute voice over the reed voice (tilt 0: the unfiltered mix) at a harmonic of note 69,
  // less the flute's 19 dB make-up, is the flute ladder's response there.
  struct Case {
    float flute_hz;
    double harmonic_hz;
    double expected_db;
    double tolerance_db;
  };
  const Case cases[] = {
      {1320.0f, 1320.0, -3.01, 0.05},  // 3rd harmonic at the corner
      {2200.0f, 2200.0, -3.01, 0.05},  // 5th harmonic at the corner
      {8000.0f, 440.0, 0.0, 0.05},     // far below the corner: flat
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flute_hz);
    ContinentalVoicing flute = continental_voicing({{1, 8.0f}, {4, 8.0f}});
    flute.flute_hz = c.flute_hz;
    ContinentalVoicing reed = continental_voicing({{1, 8.0f}, {5, 8.0f}});
    reed.flute_hz = c.flute_hz;
    const double ratio =
        amplitude_at(play(69, flute), c.harmonic_hz) / amplitude_at(play(69, reed), c.harmonic_hz);
    EXPECT_NEAR(to_db(ratio) - 19.0, c.expected_db, c.tolerance_db);
  }
}

TEST(ContinentalEngine, KeyLoadLowersTheLevelByKeysHeld) {
  // Note 57's fundamental with extra keys from note 60 upwards (no partial at 220 Hz).
  const std::vector<int> extras = {61, 63, 66, 68, 70, 73, 75, 78, 80, 82, 85};
  struct Case {
    std::size_t keys;
    double db;
  };
  const Case cases[] = {{1, 0.0}, {2, -0.46392}, {3, -0.81164}, {10, -1.99992}, {12, -1.99992}};
  double alone = 0.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    OrganProbe probe;
    probe.voicing = continental_voicing({{1, 8.0f}, {5, 8.0f}});
    probe.press_note(57);
    for (std::size_t k = 1; k < c.keys; ++k) probe.press_note(extras[k - 1]);
    probe.skip(k_settle);
    EXPECT_NEAR(to_db(probe.engine.continental().key_load()), c.db, 1e-4);
    // The level drop is seen on the first key's fundamental, next to eleven others.
    const double level = amplitude_at(probe.render(k_window), 220.0);
    if (c.keys == 1) alone = level;
    EXPECT_NEAR(to_db(level / alone), c.db, 0.01);
  }
}

TEST(ContinentalEngine, KeyLoadGlidesWithTenMilliseconds) {
  OrganProbe probe;
  probe.voicing = continental_voicing({{1, 8.0f}, {5, 8.0f}});
  probe.press_note(57);
  probe.skip(k_settle);
  for (int note = 60; note < 70; ++note) probe.press_note(note);
  const float target = key_load_gain(10, 0.4f);
  probe.skip(1);  // the key-count change reaches the gain in the next sample
  std::size_t n = 1;
  while ((1.0f - probe.engine.continental().key_load()) < (1.0f - target) * 0.6321f) {
    probe.step();
    ++n;
  }
  EXPECT_NEAR(static_cast<double>(n), 441.0, 3.0);  // one time constant, 10 ms at 44.1 kHz
  probe.skip(8192);
  EXPECT_EQ(probe.engine.continental().key_load(), target);
}

TEST(ContinentalEngine, LowCutEngagesFromTwentyHertz) {
  auto with_low_cut = [](float hz) {
    ContinentalVoicing v = continental_voicing({{1, 8.0f}, {5, 8.0f}});
    v.low_cut_hz = hz;
    return play(45, v);  // 110 Hz on the 8'
  };
  const std::vector<float> bypassed = with_low_cut(0.0f);
  EXPECT_EQ(with_low_cut(19.9f), bypassed);
  EXPECT_EQ(with_low_cut(std::nanf("")), bypassed);
  EXPECT_NE(with_low_cut(20.0f), bypassed);
  EXPECT_EQ(with_low_cut(5000.0f), with_low_cut(1000.0f));
  // A 12 dB/octave Butterworth high pass: -3 dB at its corner, about -12 dB an octave below.
  const double open = amplitude_at(bypassed, 110.0);
  EXPECT_NEAR(to_db(amplitude_at(with_low_cut(110.0f), 110.0) / open), -3.01, 0.05);
  EXPECT_NEAR(to_db(amplitude_at(with_low_cut(220.0f), 110.0) / open), -12.3, 0.3);
}

TEST(ContinentalEngine, TopKeyHasNoOneFootFeed) {
  EXPECT_EQ(voice_rank_table(60, 3).size(), 3u);
  EXPECT_EQ(voice_rank_table(59, 3).size(), 4u);
  for (std::size_t stop = 0; stop < 3; ++stop) EXPECT_EQ(voice_rank_table(60, stop).size(), 1u);
}

TEST(ContinentalEngine, ReleasedKeysDecayToExactSilence) {
  OrganProbe probe;
  ContinentalVoicing v =
      continental_voicing({{0, 8.0f}, {1, 8.0f}, {3, 8.0f}, {4, 8.0f}, {5, 8.0f}});
  v.low_cut_hz = 60.0f;
  v.reed_tilt = 1.0f;
  probe.voicing = v;
  probe.press_note(40);
  probe.press_note(64);
  probe.skip(k_settle);
  probe.release(4);
  probe.release(28);
  probe.skip(44100);
  const std::vector<float> tail = probe.render(4096);
  for (const float x : tail) ASSERT_EQ(x, 0.0f);
}

TEST(ContinentalEngine, RunSumsRenderAsTheSumsOfEachSample) {
  // Keys held while the registration changes: a run's sums leave out the busbars that stand
  // at a gain of 0, which are read again when their slider rises, also in a run that left
  // them out. Each run is rendered from the run's sums and, on a second engine, sample by
  // sample from the tone outputs; the voicing changes at the given sample of a run, after the
  // given rest.
  struct Change {
    std::size_t after;  // samples rendered before the change's run, in runs of 32
    std::size_t run;    // length of the change's run
    std::size_t at;     // sample of that run that takes the new voicing
    ContinentalVoicing to;
  };
  ContinentalVoicing full =
      continental_voicing({{0, 6.0f}, {1, 8.0f}, {2, 3.0f}, {3, 5.0f}, {4, 8.0f}, {5, 8.0f}});
  full.reed_tilt = 0.5f;
  full.low_cut_hz = 80.0f;
  const ContinentalVoicing eight = continental_voicing({{1, 8.0f}, {5, 8.0f}});
  const ContinentalVoicing four = continental_voicing({{2, 8.0f}, {4, 8.0f}, {5, 3.0f}});
  const ContinentalVoicing none = continental_voicing({});
  const Change changes[] = {
      {0, 32, 0, eight},     {9000, 32, 0, full},  {16000, 32, 0, eight}, {9000, 17, 5, four},
      {100, 32, 0, eight},   {9000, 5, 0, full},   {16000, 32, 31, none}, {9000, 32, 0, four},
      {9000, 32, 12, eight}, {9000, 32, 0, eight}, {9000, 32, 0, full},   {16000, 32, 0, full},
  };

  ContinentalEngine by_run(test::k_probe_rate);
  ContinentalEngine by_sample(test::k_probe_rate);
  ToneGenerator tone(test::k_probe_rate, k_organ_tone_config, k_organ_tone_seed);
  const KeyContactSettings contact{0.0f, 0.0005f, 0.004f};
  for (const std::size_t row : {0u, 7u, 12u, 19u, 26u, 31u, 40u, 47u, 55u, 60u}) {
    by_run.manual().press_key(row, 0.9f, contact);
    by_sample.manual().press_key(row, 0.9f, contact);
  }
  ContinentalVoicing voicing = eight;
  while (by_run.manual().active_count() != 0) {
    tone.tick(0.0f);
    ASSERT_EQ(by_run.render(voicing, tone.outputs()), by_sample.render(voicing, tone.outputs()));
  }

  std::vector<float> lanes(VoiceBank::k_generators * VoiceBank::k_max_run);
  std::vector<ToneGenerator::Outputs> outputs(VoiceBank::k_max_run);
  std::array<VoiceBank::BusbarSums, VoiceBank::k_max_run> sums{};
  std::size_t sample = 0;
  // One run of n samples; the voicing changes to `to` at sample `at` (none when at >= n).
  const auto run = [&](std::size_t n, std::size_t at, const ContinentalVoicing& to) {
    for (std::size_t i = 0; i < n; ++i) {
      tone.tick(0.0f);
      outputs[i] = tone.outputs();
      for (std::size_t g = 0; g < VoiceBank::k_generators; ++g)
        lanes[g * VoiceBank::k_max_run + i] = outputs[i][g];
    }
    by_run.manual().busbar_sums_run(
        std::span<const float, VoiceBank::k_generators * VoiceBank::k_max_run>(lanes),
        std::span(sums).first(n));
    // A run whose voicing stands throughout (or changes at its first sample) is rendered by
    // render_run, one that changes later sample by sample from the run's sums.
    std::array<float, VoiceBank::k_max_run> got{};
    if (at == 0) voicing = to;
    if (at == 0 || at >= n) {
      by_run.render_run(voicing, ContinentalEngine::ToneLanes(lanes), std::span(sums).first(n),
                        at != 0, std::span(got).first(n));
    }
    for (std::size_t i = 0; i < n; ++i, ++sample) {
      if (i == at) voicing = to;
      const float expected = by_sample.render(voicing, outputs[i], i != at);
      if (at != 0 && at < n) got[i] = by_run.render(voicing, outputs[i], i != at, &sums[i]);
      ASSERT_EQ(std::memcmp(&got[i], &expected, sizeof expected), 0) << "sample " << sample;
    }
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(sample);
    for (std::size_t done = 0; done < c.after; done += VoiceBank::k_max_run)
      run(std::min(VoiceBank::k_max_run, c.after - done), VoiceBank::k_max_run, voicing);
    run(c.run, c.at, c.to);
    if (HasFatalFailure()) return;
  }
  run(VoiceBank::k_max_run, VoiceBank::k_max_run, voicing);
}

}  // namespace
}  // namespace sigwork
