#include "sigwork/synthesis/busbar/compact_engine.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "sigwork/dsp/one_pole.hpp"
#include "sigwork/synthesis/busbar/tone_generator.hpp"
#include "synthesis/busbar/organ_probe.hpp"

namespace sigwork {
namespace {

using test::amplitude_at;
using test::compact_voicing;
using test::midi_hz;
using test::OrganProbe;
using test::to_db;

constexpr std::size_t k_compact_settle = 8192;
constexpr std::size_t k_compact_window = 16384;
const KeyContactSettings k_contact{0.0f, 0.0005f, 0.004f};

std::vector<float> play(const std::vector<int>& notes, const CompactVoicing& voicing,
                        std::size_t window = k_compact_window) {
  OrganProbe probe;
  probe.voicing = voicing;
  for (const int note : notes) probe.press_note(note);
  probe.skip(k_compact_settle);
  return probe.render(window);
}

// The Compact fed a sine on one generator output instead of the tone generator.
struct SineFeed {
  CompactEngine engine{test::k_probe_rate};
  std::array<float, VoiceBank::k_generators> tone{};

  // Holds manual row `row` and feeds the sine to the generator of MIDI `note`.
  std::vector<float> render(const CompactVoicing& v, std::size_t row, int note, double hz,
                            std::size_t n) {
    engine.manual().press_key(row, 1.0f, k_contact);
    const std::size_t g = *key_divider_octave(k_organ_tone_config, note);
    std::vector<float> out;
    out.reserve(n);
    for (std::size_t i = 0; i < k_compact_settle + n; ++i) {
      tone[g] = static_cast<float>(
          std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / test::k_probe_rate));
      const float y = engine.render(v, tone);
      if (i >= k_compact_settle) out.push_back(y);
    }
    return out;
  }
};

TEST(CompactEngine, Note69SoundsAt440HzOnTheEightFootReedTabs) {
  for (const int tab : {3, 4}) {
    SCOPED_TRACE(tab);
    test::ZeroCrossingFrequency zc;
    for (const float x : play({69}, compact_voicing({tab}), 44100)) zc.push(x);
    EXPECT_NEAR(zc.cycles_per_sample() * test::k_probe_rate, 440.0, 0.005);
  }
}

TEST(CompactEngine, VoiceTabsRouteTheirFootages) {
  // Note 69: 16' at 220 Hz, 8' at 440 Hz, 4' at 880 Hz; each only from its own footage.
  struct Case {
    int tab;
    bool sixteen, eight, four;
  };
  const Case cases[] = {
      {1, true, false, false}, {2, true, true, false}, {3, false, true, false},
      {4, false, true, false}, {5, false, true, true}, {6, false, false, true},
      {7, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    const std::vector<float> out = play({69}, compact_voicing({c.tab}));
    const double levels[] = {amplitude_at(out, 220.0), amplitude_at(out, 440.0),
                             amplitude_at(out, 880.0)};
    const bool wanted[] = {c.sixteen, c.eight, c.four};
    double loudest = 0.0;
    for (const double level : levels) loudest = std::max(loudest, level);
    for (std::size_t k = 0; k < 3; ++k) {
      if (wanted[k]) {
        EXPECT_GT(levels[k], loudest * 1e-2) << k;
      } else {
        EXPECT_LT(levels[k], loudest * 1e-5) << k;
      }
    }
  }
}

TEST(CompactEngine, AllTabsUpLeavesOnlyTheManualBass) {
  CompactVoicing voicing = compact_voicing({});
  const std::vector<float> manual_only = play({60, 64, 67, 72}, voicing);
  EXPECT_EQ(test::peak_abs(manual_only), 0.0);
  const std::vector<float> bass_alone = play({40}, voicing);
  EXPECT_GT(test::peak_abs(bass_alone), 1e-3);
  // Ten manual keys change neither the silence of the manual nor the level of the bass.
  EXPECT_EQ(play({40, 50, 52, 55, 57, 60, 62, 64, 67, 69, 72}, voicing), bass_alone);
}

TEST(CompactEngine, BoosterModeIgnoresTheVoiceTabs) {
  CompactVoicing booster = compact_voicing({});
  booster.booster_tabs = {false, true, false, true, true};  // 8' flute, tab 5 down
  CompactVoicing with_tabs = booster;
  with_tabs.voice_tabs = {true, true, true, true, true, true, true};
  const std::vector<float> out = play({69}, booster);
  EXPECT_EQ(play({69}, with_tabs), out);
  EXPECT_GT(amplitude_at(out, 440.0), 1e-3);
  EXPECT_LT(amplitude_at(out, 220.0), amplitude_at(out, 440.0) * 1e-5);
  EXPECT_LT(amplitude_at(out, 880.0), amplitude_at(out, 440.0) * 1e-5);
}

TEST(CompactEngine, FullSharpnessLiftsTheFluteAboveOneAndAHalfKilohertzByTwelveDecibels) {
  // A sine on the 4' generator of the top key, booster tab 3 (4' flute) down.
  struct Case {
    double hz;
    double min_db, max_db;
  };
  // The lift approaches four times (+12 dB) well above the 1.5 kHz corner of the one pole that
  // splits off the highs; at 44.1 kHz that one pole still passes about a tenth at Nyquist.
  const Case cases[] = {
      {150.0, 0.0, 1.0}, {3000.0, 9.0, 12.0}, {6000.0, 11.0, 12.0}, {15000.0, 11.2, 12.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hz);
    CompactVoicing sharp = compact_voicing({});
    sharp.booster_tabs = {false, false, true, true, true};  // tab 4 down: full sharpness
    CompactVoicing plain = sharp;
    plain.booster_tabs[3] = false;  // tab 4 up: c_mtb_sharp 0, knee 0
    SineFeed a, b;
    const double lifted = amplitude_at(a.render(sharp, 48, 108, c.hz, k_compact_window), c.hz);
    const double flat = amplitude_at(b.render(plain, 48, 108, c.hz, k_compact_window), c.hz);
    EXPECT_EQ(a.engine.sharpness(), 1.0f);
    EXPECT_EQ(b.engine.sharpness(), 0.0f);
    EXPECT_GE(to_db(lifted / flat), c.min_db);
    EXPECT_LE(to_db(lifted / flat), c.max_db);
  }
}

TEST(CompactEngine, SharpnessFollowsMtbAndTheKneeLever) {
  struct Case {
    float mtb, knee;
    float expected;
  };
  const Case cases[] = {{0.25f, 0.0f, 0.25f}, {0.25f, 0.5f, 0.75f}, {0.8f, 0.8f, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    CompactVoicing v = compact_voicing({});
    v.booster_tabs = {true, false, false, false, true};
    v.c_mtb_sharp = c.mtb;
    v.knee_lever = c.knee;
    SineFeed feed;
    feed.render(v, 0, 48, 100.0, 1);
    EXPECT_FLOAT_EQ(feed.engine.sharpness(), c.expected);
  }
}

TEST(CompactEngine, ReedBandsPeakAtTheirCentresTimesTheShift) {
  struct Case {
    int tab;
    int note_offset;  // the footage the tab's reed reads: 0 for 8', 12 for 4'
    double centre;
  };
  const Case bands[] = {{3, 0, 689.0}, {4, 0, 420.0}, {7, 12, 450.0}};
  for (const Case& band : bands) {
    for (const float shift : {0.5f, 1.0f, 2.0f}) {
      SCOPED_TRACE(band.centre * shift);
      CompactVoicing v = compact_voicing({band.tab});
      v.c_sharp_shift = shift;
      const double f = band.centre * shift;
      auto level = [&](double hz) {
        SineFeed feed;
        return amplitude_at(feed.render(v, 12, 60 + band.note_offset, hz, 8192), hz);
      };
      const double peak = level(f);
      EXPECT_GT(peak, level(f * 0.97));
      EXPECT_GT(peak, level(f * 1.03));
    }
  }
}

TEST(CompactEngine, CRoundChangeMidNoteBendsWithoutAStep) {
  for (const auto& [from, to] : {std::pair{1.0f, 4.0f}, std::pair{4.0f, 0.25f}}) {
    SCOPED_TRACE(from);
    OrganProbe probe;
    CompactVoicing v = compact_voicing({1, 2, 5});
    v.c_round = from;
    probe.voicing = v;
    probe.press_note(60);
    probe.skip(k_compact_settle);
    std::vector<float> out = probe.render(2048);
    std::get<CompactVoicing>(probe.voicing).c_round = to;
    const std::vector<float> after = probe.render(2048);
    out.insert(out.end(), after.begin(), after.end());
    double largest_step = 0.0;  // anywhere but at the change
    for (std::size_t i = 1; i < out.size(); ++i) {
      if (i == 2048) continue;
      largest_step = std::max(largest_step, static_cast<double>(std::fabs(out[i] - out[i - 1])));
    }
    EXPECT_LE(std::fabs(out[2048] - out[2047]), largest_step);
  }
}

TEST(CompactEngine, BassPlaysNotes36To47AtItsLevels) {
  // A bass key alone: its fundamental at the level's gain, low passed at 600 Hz, times 0.02.
  struct Case {
    BassLevel level;
    double db;
  };
  const Case cases[] = {{BassLevel::P, 5.0}, {BassLevel::Mf, 8.2}, {BassLevel::F, 13.3}};
  for (const Case& c : cases) {
    for (const int note : {36, 47}) {
      SCOPED_TRACE(note);
      CompactVoicing v = compact_voicing({});
      v.bass_level = c.level;
      const double hz = midi_hz(note);
      const double square_fundamental = 4.0 / std::numbers::pi;
      const double lowpass = one_pole_response(600.0f, static_cast<float>(hz), test::k_probe_rate);
      const double expected = square_fundamental * lowpass * 0.02;
      EXPECT_NEAR(to_db(amplitude_at(play({note}, v), hz) / expected), c.db, 0.05);
    }
  }
}

TEST(CompactEngine, BassKeysDoNotLowerTheManual) {
  OrganProbe probe;
  probe.voicing = compact_voicing({3});
  for (int note = 36; note < 48; ++note) probe.press_note(note);
  probe.press_note(69);
  probe.skip(k_compact_settle);
  EXPECT_EQ(probe.engine.compact().key_load(), 1.0f);
  for (int note = 70; note < 80; ++note) probe.press_note(note);
  probe.skip(k_compact_settle);
  EXPECT_NEAR(to_db(probe.engine.compact().key_load()), -1.99992, 1e-4);
}

TEST(CompactEngine, BassLowPassCornerMovedMidNoteTakesEffect) {
  // The 21st harmonic of note 40 (1.7 kHz) through a corner moved from 600 Hz to 3 kHz while
  // the key is down, against the same note played at 3 kHz from the start.
  CompactVoicing moved = compact_voicing({});
  moved.bass_lowpass_hz = 3000.0f;
  const double harmonic = 21.0 * midi_hz(40);
  const double wanted = amplitude_at(play({40}, moved), harmonic);

  OrganProbe probe;
  probe.voicing = compact_voicing({});
  probe.press_note(40);
  probe.skip(k_compact_settle);
  const double at_600 = amplitude_at(probe.render(k_compact_window), harmonic);
  std::get<CompactVoicing>(probe.voicing).bass_lowpass_hz = 3000.0f;
  probe.skip(k_compact_settle);
  const double after = amplitude_at(probe.render(k_compact_window), harmonic);
  EXPECT_GT(to_db(after / at_600), 6.0);
  EXPECT_NEAR(to_db(after / wanted), 0.0, 0.05);
}

TEST(CompactEngine, ReadsOnlyItsToneOctaves) {
  // Every manual and bass key down, all voice tabs: the engine fed from a generator computing
  // only tone_octaves() renders the same samples as from a full one.
  CompactEngine full(test::k_probe_rate);
  CompactEngine part(test::k_probe_rate);
  const auto [first, end] = part.tone_octaves();
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(end, 8u);
  ToneGenerator all(test::k_probe_rate, k_organ_tone_config, k_organ_tone_seed);
  ToneGenerator some(test::k_probe_rate, k_organ_tone_config, k_organ_tone_seed);
  some.set_octave_range(first, end);
  for (CompactEngine* engine : {&full, &part}) {
    for (std::size_t row = 0; row < engine->manual().keys(); ++row) {
      engine->manual().press_key(row, 1.0f, k_contact);
    }
    for (std::size_t row = 0; row < ManualBass::k_keys; ++row) {
      engine->bass().keys().press_key(row, 1.0f, k_contact);
    }
  }
  const CompactVoicing v = compact_voicing({1, 2, 3, 4, 5, 6, 7});
  for (int n = 0; n < 4000; ++n) {
    all.tick(0.0f);
    some.tick(0.0f);
    ASSERT_EQ(part.render(v, some.outputs()), full.render(v, all.outputs())) << "sample " << n;
  }
}

TEST(CompactEngine, BassLevelChangeGlides) {
  OrganProbe probe;
  CompactVoicing v = compact_voicing({});
  probe.voicing = v;
  probe.press_note(40);
  probe.skip(k_compact_settle);
  const float p_gain = probe.engine.compact().bass().gain();
  std::get<CompactVoicing>(probe.voicing).bass_level = BassLevel::F;
  probe.skip(1);
  const float after_one = probe.engine.compact().bass().gain();
  EXPECT_GT(after_one, p_gain);
  EXPECT_LT(after_one - p_gain, 0.01f);
  probe.skip(441);
  const float f_gain = std::pow(10.0f, 13.3f / 20.0f);
  EXPECT_NEAR((probe.engine.compact().bass().gain() - p_gain) / (f_gain - p_gain), 0.632, 0.01);
}

TEST(CompactEngine, RunGivesWhatSampleBySampleGives) {
  // Runs of held keys against the same samples rendered one at a time, while the voicing
  // changes between runs (gains gliding, ladders and reeds re-tuned) and the bass plays or not.
  // The reed and booster voicings leave a footage unread, the booster one each reed band unfed.
  CompactVoicing flutes = compact_voicing({1, 2, 5, 6});
  flutes.c_round = 2.0f;
  CompactVoicing reeds = compact_voicing({3, 4, 7});
  reeds.c_sharp_shift = 1.5f;
  reeds.bass_level = BassLevel::F;
  CompactVoicing booster = compact_voicing({});
  booster.booster_tabs = {true, false, true, false, true};
  booster.c_mtb_sharp = 0.3f;
  booster.knee_lever = 0.5f;
  // Only the bass level changes, so it glides on after the busbar gains have settled.
  CompactVoicing booster_loud = booster;
  booster_loud.bass_level = BassLevel::F;
  struct Case {
    std::size_t run;
    bool bass;
  };
  const Case cases[] = {{32, false}, {32, true}, {4, true}, {13, false}};
  const CompactVoicing* voicings[] = {&flutes, &reeds, &booster, &booster_loud};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "run " << c.run << " bass " << c.bass);
    CompactEngine single(test::k_probe_rate);
    CompactEngine runs(test::k_probe_rate);
    ToneGenerator tone(test::k_probe_rate, k_organ_tone_config, k_organ_tone_seed);
    for (CompactEngine* engine : {&single, &runs}) {
      for (const std::size_t row : {0u, 7u, 12u, 19u, 24u, 31u, 40u, 48u}) {
        engine->manual().press_key(row, 1.0f, k_contact);
      }
      if (c.bass) engine->bass().keys().press_key(4, 1.0f, k_contact);
    }
    // The contacts settle sample by sample.
    while (runs.manual().active_count() != 0) {
      tone.tick(0.0f);
      ASSERT_EQ(runs.render(flutes, tone.outputs()), single.render(flutes, tone.outputs()));
    }
    std::vector<ToneGenerator::Outputs> outputs(c.run);
    std::vector<float> lanes(VoiceBank::k_generators * VoiceBank::k_max_run);
    std::vector<float> out(c.run);
    const CompactVoicing* previous = nullptr;
    for (std::size_t r = 0; r < 48000 / c.run; ++r) {
      const CompactVoicing& v = *voicings[(r * c.run / 12000) % std::size(voicings)];
      for (std::size_t i = 0; i < c.run; ++i) {
        tone.tick(0.0f);
        outputs[i] = tone.outputs();
        for (std::size_t g = 0; g < VoiceBank::k_generators; ++g) {
          lanes[g * VoiceBank::k_max_run + i] = outputs[i][g];
        }
      }
      runs.render_run(v, CompactEngine::ToneLanes(lanes.data(), lanes.size()), previous == &v, out);
      previous = &v;
      for (std::size_t i = 0; i < c.run; ++i) {
        ASSERT_EQ(std::bit_cast<std::uint32_t>(out[i]),
                  std::bit_cast<std::uint32_t>(single.render(v, outputs[i])))
            << "run " << r << " sample " << i;
      }
      // The bass level glides with no bass key down too.
      ASSERT_EQ(std::bit_cast<std::uint32_t>(runs.bass().gain()),
                std::bit_cast<std::uint32_t>(single.bass().gain()))
          << "run " << r;
    }
    EXPECT_EQ(runs.sharpness(), single.sharpness());
    EXPECT_EQ(runs.key_load(), single.key_load());
  }
}

}  // namespace
}  // namespace sigwork
