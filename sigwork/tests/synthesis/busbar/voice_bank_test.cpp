/*
 * Presses and releases rows of a contact bank, advances the contacts sample by sample and checks
 * their levels, their random draws and the sums they put on the busbars. A press or release arms a
 * key's contacts with a delay and a glide, advance_contacts moves them, and busbar_sums weights
 * the generator outputs by the levels reached so far. The random state starts from the layout's
 * tag and moves on with key events, so equal event sequences must give equal bits. Two tests copy
 * an armed bank to replay it while the original stays as it was.
 */
#include "sigwork/synthesis/busbar/voice_bank.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "sigwork/synthesis/busbar/tone_generator.hpp"

namespace sigwork {
namespace {

// The sample counts in these tests follow from this rate: 441 samples are 10 ms, and one sample is
// about 0.0227 ms.
constexpr float k_fs = 44100.0f;
const float k_dt = 1.0f / k_fs;

// Test wiring: contact i of key r taps the generator output of MIDI note r + 24 + 12 i on
// busbar i, so every (busbar, generator) cell belongs to one contact.
std::vector<std::vector<ContactFeed>> octave_wiring(const VoiceBankLayout& layout) {
  std::vector<std::vector<ContactFeed>> feeds(layout.keys * layout.contacts_per_key);
  for (std::size_t r = 0; r < layout.keys; ++r) {
    for (std::size_t i = 0; i < layout.contacts_per_key; ++i) {
      const auto g = key_divider_octave(k_organ_tone_config, static_cast<int>(r + 24 + 12 * i));
      // A note without a generator leaves the contact's feed list empty, so a caller must check
      // before reading its first feed. Key 12, contact 1 asks for note 12 + 24 + 12 = 48 on busbar
      // 1.
      if (!g) continue;
      feeds[r * layout.contacts_per_key + i].push_back(
          {1.0f, static_cast<std::uint8_t>(*g), static_cast<std::uint8_t>(i % layout.busbars)});
    }
  }
  return feeds;
}

VoiceBank continental_bank() {
  return VoiceBank(k_continental_manual_layout, octave_wiring(k_continental_manual_layout));
}

// The level of one contact, observed through its busbar with a one-hot tone input.
float observed_level(const VoiceBank& bank, std::size_t c) {
  std::array<float, 112> tone{};
  // Needs a contact with at least one feed. The sum equals the contact's level because the feed
  // gain is 1 and no other contact shares the cell in the octave wiring, as long as the contact's
  // own gain is 1 too.
  const ContactFeed feed = bank.feeds(c)[0];
  tone[feed.generator] = 1.0f;
  return bank.busbar_sums(tone)[feed.busbar];
}

// With every generator at 1, a busbar sum is the plain sum of its cell levels, so a level left
// above zero in any cell shows up.
std::array<float, 112> all_ones() {
  std::array<float, 112> tone;
  tone.fill(1.0f);
  return tone;
}

TEST(VoiceBank, KeyboardSeedsAndPositions) {
  struct Case {
    VoiceBankLayout layout;
    std::uint32_t seed;
  };
  const Case cases[] = {{k_continental_manual_layout, 0x77E151CA},
                        {k_compact_manual_layout, 0x850F525E},
                        {k_manual_bass_layout, 0x47D0F8E7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout.tag);
    EXPECT_EQ(bank_rng_seed(c.layout.tag), c.seed);
    VoiceBank bank(c.layout, octave_wiring(c.layout));
    // Building the bank must take no draw from the random state. The positions depend on the tag
    // and the contact index alone, as the comparison in the loop below requires.
    EXPECT_EQ(bank.rng_state(), c.seed);
    double sum = 0.0;
    for (std::size_t k = 0; k < bank.contact_count(); ++k) {
      const float p = bank.contact(k).position;
      EXPECT_GE(p, 0.0f);
      EXPECT_LE(p, 1.0f);
      EXPECT_EQ(p, contact_position(c.layout.tag, static_cast<std::uint32_t>(k)));
      sum += p;
    }
    // The mean of a few positions can stray far from 0.5, so only banks with more than 100
    // contacts are held to it.
    if (bank.contact_count() > 100) {
      EXPECT_NEAR(sum / bank.contact_count(), 0.5, 0.1);
    }
  }
}

TEST(VoiceBank, ClosingDelayFollowsVelocityAndTravel) {
  struct Case {
    bool press;
    float velocity;
    double travel;  // seconds
  };
  // Travel falls linearly from 4 ms at velocity 0 to 0.5 ms at velocity 1, with the velocity
  // clamped to that range: 0.5 gives 4 - 0.5 * 3.5 = 2.25 ms. A release takes half of that middle
  // value, 1.125 ms, even after a press at velocity 1.
  const Case cases[] = {{true, 1.0f, 0.0005}, {true, 0.0f, 0.004},   {true, 2.0f, 0.0005},
                        {true, -1.0f, 0.004}, {true, 0.5f, 0.00225}, {false, 0.5f, 0.001125}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "press " << c.press << " velocity " << c.velocity);
    VoiceBank bank = continental_bank();
    KeyContactSettings settings;
    settings.click_amount = 0.0f;
    const std::size_t row = 30;
    if (c.press) {
      bank.press_key(row, c.velocity, settings);
    } else {
      bank.press_key(row, 1.0f, settings);
      // 4000 samples, about 91 ms, bring the contacts to rest, so the release starts from a fully
      // pressed key.
      for (int n = 0; n < 4000; ++n) bank.advance_contacts(k_dt);
      bank.release_key(row, settings);
    }
    for (std::size_t i = 0; i < 4; ++i) {
      const KeyContact& contact = bank.contact(row * 4 + i);
      // The delay is the travel scaled by the contact's position and by a random factor within 10
      // percent. Position 0.4 with 2.25 ms is nominally 0.9 ms, so 0.81 to 0.99 ms passes.
      const double nominal = c.travel * contact.position;
      EXPECT_GE(contact.closing_delay, nominal * 0.9 - 1e-9);
      EXPECT_LE(contact.closing_delay, nominal * 1.1 + 1e-9);
      EXPECT_EQ(contact.bounces, 0);
    }
  }
}

TEST(VoiceBank, VelocityOneWithoutClickRisesExponentiallyAndSnapsAfter1219Samples) {
  VoiceBank bank = continental_bank();
  KeyContactSettings settings;
  settings.click_amount = 0.0f;
  const std::size_t row = 12;
  bank.press_key(row, 1.0f, settings);
  // With a time constant of 3 ms, the gap to 1 after m samples is exp(-m / 132.3). It is 1.004e-4
  // at m = 1218 and 0.996e-4 at m = 1219, so a snap within 1e-4 of the target lands on the 1,219th
  // sample.
  const double coef = -std::expm1(-static_cast<double>(k_dt) / 0.003);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const std::size_t c = row * 4 + i;
    VoiceBank probe = bank;  // every contact of the key runs the same course
    std::vector<float> levels;
    for (int n = 0; n < 1500; ++n) {
      probe.advance_contacts(k_dt);
      levels.push_back(observed_level(probe, c));
    }
    std::size_t onset = 0;
    while (onset < levels.size() && levels[onset] == 0.0f) ++onset;
    // The contact starts to move in the sample where its closing delay has passed.
    const double delay_samples = probe.contact(c).closing_delay * static_cast<double>(k_fs);
    // onset counts from 0, so onset + 1 is the number of advances up to the first movement. One
    // sample of slack covers rounding at the boundary.
    EXPECT_NEAR(static_cast<double>(onset + 1), std::ceil(delay_samples), 1.0);
    for (std::size_t m = 1; m <= 1218; ++m) {
      const double expected = 1.0 - std::pow(1.0 - coef, static_cast<double>(m));
      ASSERT_NEAR(levels[onset + m - 1], expected, 2e-5) << "sample " << m << " after arrival";
      ASSERT_LT(levels[onset + m - 1], 1.0f);
    }
    EXPECT_EQ(levels[onset + 1218], 1.0f);  // the 1,219th sample after arrival
  }
}

// The contact's course from its own parameters: the closed form of the envelope, with the
// dips inside the bounce windows.
std::vector<float> reference_envelope(const KeyContact& armed, float start_level, int samples) {
  std::vector<float> out;
  // The floor of 0.000045 s equals the slew at full click. One sample then covers 1 - exp(-0.504)
  // = 0.396 of the distance to the target.
  const double coef =
      -std::expm1(-static_cast<double>(k_dt) / std::max(static_cast<double>(armed.slew), 0.000045));
  float elapsed = 0.0f;
  double level = start_level;
  bool arrived = false;
  for (int n = 0; n < samples; ++n) {
    // Time is summed in float, like the delay and window bounds it is compared with. Other
    // rounding could move an arrival or a window edge by one sample, an error far larger than the
    // 2e-5 the caller allows.
    elapsed += k_dt;
    if (!arrived && armed.closing_delay > elapsed) {
      out.push_back(static_cast<float>(level));
      continue;
    }
    arrived = true;
    const float t = elapsed - armed.closing_delay;
    bool dip = false;
    // Windows count from the arrival and are half open. Overlapping windows make one dip, not a
    // deeper one.
    for (int k = 0; k < armed.bounces; ++k) {
      dip |= armed.bounce_windows[k].start <= t && t < armed.bounce_windows[k].end;
    }
    const double final_level = armed.pressed ? 1.0 : 0.0;
    // A dip moves the target, not the level, so the course has no jump. On a press with depth 0.6
    // the target falls to 0.4; at full click a level of 1 then drops to 1 - 0.396 * 0.6 = 0.762 in
    // one sample. On a release the target rises to 0.6 instead.
    const double target =
        dip ? (armed.pressed ? 1.0 - armed.bounce_depth : armed.bounce_depth) : final_level;
    level += coef * (target - level);
    out.push_back(static_cast<float>(level));
  }
  return out;
}

TEST(VoiceBank, ClickBouncesDipInsideTheirWindows) {
  VoiceBank bank = continental_bank();
  KeyContactSettings settings;
  settings.click_amount = 1.0f;
  int with_bounces = 0;
  int dipping = 0;
  for (std::size_t row = 0; row < 61; row += 3) bank.press_key(row, 0.8f, settings);
  std::vector<std::vector<float>> rendered(bank.contact_count());
  // Only the copy is advanced. The original keeps each contact as it was armed, which gives the
  // reference envelope its delay and windows.
  VoiceBank run = bank;
  for (int n = 0; n < 400; ++n) {
    run.advance_contacts(k_dt);
    for (std::size_t row = 0; row < 61; row += 3) {
      for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t c = row * 4 + i;
        if (!bank.feeds(c).empty()) rendered[c].push_back(observed_level(run, c));
      }
    }
  }
  for (std::size_t row = 0; row < 61; row += 3) {
    for (std::size_t i = 0; i < 4; ++i) {
      const std::size_t c = row * 4 + i;
      if (bank.feeds(c).empty()) continue;
      SCOPED_TRACE(c);
      const KeyContact& armed = bank.contact(c);
      EXPECT_GE(armed.bounce_depth, 0.5f);
      EXPECT_LE(armed.bounce_depth, 1.0f);
      for (int k = 0; k < armed.bounces; ++k) {
        const BounceWindow w = armed.bounce_windows[k];
        EXPECT_GE(w.start, 0.0f);
        EXPECT_LE(w.start, 0.0011f);
        // The length is the difference of two rounded float times, so 1 percent of slack is
        // allowed at both limits.
        EXPECT_GE(w.end - w.start, 0.00003f * 0.99f);
        EXPECT_LE(w.end - w.start, 0.0004f * 1.01f);
      }
      const std::vector<float> expected = reference_envelope(armed, 0.0f, 400);
      for (int n = 0; n < 400; ++n) {
        // The reference has no snap: it is still just under 1 when the bank has already jumped to
        // exactly 1. That gap can reach 1e-4, more than the tolerance below, so it is accepted
        // here.
        if (expected[n] > 0.9999f && rendered[c][n] == 1.0f) continue;  // settled
        ASSERT_NEAR(rendered[c][n], expected[n], 2e-5) << "sample " << n;
      }
      with_bounces += armed.bounces > 0;
      bool risen = false;
      for (int n = 1; n < 400; ++n) {
        risen |= rendered[c][n - 1] > 0.9f;
        // Counts a contact once if it falls by more than 0.05 in one sample after passing 0.9. A
        // window that ends before the level has risen leaves no such fall, so fewer contacts may
        // dip than have bounces.
        if (risen && rendered[c][n] < rendered[c][n - 1] - 0.05f) {
          ++dipping;
          break;
        }
      }
    }
  }
  EXPECT_GT(with_bounces, 20);
  EXPECT_GT(dipping, 5);
}

TEST(VoiceBank, ClickAtOneHundredthDrawsNoBounces) {
  struct Case {
    float click;
    bool bounces;
  };
  // Bounces need a click strictly above 0.01. The slew shrinks linearly with the click in any
  // case: 0.5 gives 0.003 - 0.0014775 = 0.0015225 s.
  const Case cases[] = {{0.0f, false}, {0.01f, false}, {0.0101f, true}, {0.5f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.click);
    VoiceBank bank = continental_bank();
    KeyContactSettings settings;
    settings.click_amount = c.click;
    // Every row is pressed because a single contact may draw no bounces; the sum over the whole
    // bank must show whether there are any.
    for (std::size_t row = 0; row < 61; ++row) bank.press_key(row, 1.0f, settings);
    int with_bounces = 0;
    for (std::size_t k = 0; k < bank.contact_count(); ++k) with_bounces += bank.contact(k).bounces;
    EXPECT_EQ(with_bounces > 0, c.bounces);
    EXPECT_NEAR(bank.contact(0).slew, 0.003f - 0.002955f * c.click, 1e-9f);
  }
}

// A session of presses and releases with the generator running; returns the busbar sums of
// every sample.
std::vector<VoiceBank::BusbarSums> play(VoiceBank& bank, bool extra_presses) {
  ToneGenerator gen(k_fs, k_organ_tone_config, k_organ_tone_seed);
  KeyContactSettings settings;
  settings.click_amount = 0.7f;
  std::vector<VoiceBank::BusbarSums> out;
  for (int n = 0; n < 6000; ++n) {
    if (n == 10) bank.press_key(20, 0.9f, settings);
    if (n == 300) bank.press_key(27, 0.4f, settings);
    if (extra_presses && n == 900) bank.press_key(20, 0.1f, settings);  // held: ignored
    if (extra_presses && n == 950) bank.release_key(40, settings);      // up: ignored
    if (n == 1500) bank.release_key(20, settings);
    if (n == 1600) bank.press_key(33, 1.0f, settings);
    if (n == 3000) bank.release_all_keys(settings);
    // Key events come before the tick and the advance of the same sample, so a press at n = 10
    // already has its first time step in sample 10. Another order would shift the contacts against
    // the generator.
    gen.tick(0.0f);
    bank.advance_contacts(k_dt);
    out.push_back(bank.busbar_sums(gen.outputs()));
  }
  return out;
}

TEST(VoiceBank, RendersAreBitReproducibleAcrossInstances) {
  VoiceBank a = continental_bank();
  VoiceBank b = continental_bank();
  const auto ra = play(a, false);
  const auto rb = play(b, false);
  ASSERT_EQ(ra.size(), rb.size());
  bool sounded = false;
  for (std::size_t n = 0; n < ra.size(); ++n) {
    ASSERT_EQ(ra[n], rb[n]) << "sample " << n;
    // Keeps two silent renders from passing as equal.
    sounded |= ra[n][1] != 0.0f;
  }
  EXPECT_TRUE(sounded);
  // The random state is compared as well, since a differing draw need not have changed any sample.
  EXPECT_EQ(a.rng_state(), b.rng_state());
}

// An ignored event must not draw from the random state either. One extra draw at sample 900 would
// alter what the release at 1500 and the later events receive, so the renders would part there.
TEST(VoiceBank, PressingAHeldRowOrReleasingAnUpRowChangesNothing) {
  VoiceBank plain = continental_bank();
  VoiceBank repressed = continental_bank();
  const auto ra = play(plain, false);
  const auto rb = play(repressed, true);
  for (std::size_t n = 0; n < ra.size(); ++n) ASSERT_EQ(ra[n], rb[n]) << "sample " << n;
  EXPECT_EQ(plain.rng_state(), repressed.rng_state());
}

TEST(VoiceBank, AfterReleaseTheBusbarsAreExactlyZeroOnceContactsSettle) {
  VoiceBank bank = continental_bank();
  KeyContactSettings settings;
  settings.click_amount = 1.0f;
  for (std::size_t row : {3u, 17u, 18u, 40u, 60u}) bank.press_key(row, 0.6f, settings);
  for (int n = 0; n < 2000; ++n) bank.advance_contacts(k_dt);
  EXPECT_NE(bank.busbar_sums(all_ones())[0], 0.0f);
  bank.release_all_keys(settings);
  // Keys count as up at once, while their contacts are still moving. active_count reaches zero
  // only after the contacts have come to rest.
  EXPECT_EQ(bank.held_count(), 0u);
  int settled_after = -1;
  for (int n = 0; n < 4410; ++n) {
    bank.advance_contacts(k_dt);
    if (bank.active_count() == 0) {
      settled_after = n;
      break;
    }
  }
  ASSERT_GE(settled_after, 0);
  const auto tone = all_ones();
  for (int n = 0; n < 100; ++n) {
    bank.advance_contacts(k_dt);
    // The sums must be exactly zero, not just small: a rounding residue from adding and
    // subtracting contributions would fail here.
    for (const float s : bank.busbar_sums(tone)) ASSERT_EQ(s, 0.0f);
  }
  for (std::size_t k = 0; k < bank.busbars(); ++k) {
    for (std::size_t g = 0; g < 112; ++g) EXPECT_EQ(bank.busbar_level(k, g), 0.0f);
  }
}

TEST(VoiceBank, BusbarSumsMatchThePlainSumOfEveryCell) {
  // Irregular wiring (up to four feeds per contact, shared cells, gains) on 1..12 busbars, keys
  // caught mid-glide: each busbar is the sum over generators, ascending, of its cells' levels
  // (the taps' contact levels times gains, contacts ascending) times the tone.
  const std::size_t busbar_counts[] = {1, 3, 5, 7, 8, 12};
  for (const std::size_t busbars : busbar_counts) {
    SCOPED_TRACE(busbars);
    const VoiceBankLayout layout{0x5157, 24, 3, busbars};
    std::uint32_t rng = 0x2545F491;
    const auto next = [&rng](std::uint32_t n) {
      // Unsigned arithmetic wraps modulo 2^32, so the fixed seed gives the same wiring on each
      // run. The lowest bits of such a generator repeat after short periods, hence the shift.
      rng = rng * 1664525u + 1013904223u;
      return (rng >> 8) % n;
    };
    std::vector<std::vector<ContactFeed>> wiring(layout.keys * layout.contacts_per_key);
    for (std::vector<ContactFeed>& feeds : wiring) {
      for (std::uint32_t f = next(5); f > 0; --f) {
        // Braced initialisers are evaluated left to right, so the three draws keep a fixed order.
        // Gains run from 0.25 to 1.125 in steps of 0.125, all exact in float.
        feeds.push_back({0.25f + 0.125f * static_cast<float>(next(8)),
                         static_cast<std::uint8_t>(1 + next(108)),
                         static_cast<std::uint8_t>(next(static_cast<std::uint32_t>(busbars)))});
      }
    }
    VoiceBank bank(layout, wiring);
    KeyContactSettings settings;
    settings.click_amount = 0.0f;
    for (std::size_t row = 0; row < layout.keys; row += 2) bank.press_key(row, 0.8f, settings);
    // 120 samples are 2.7 ms, less than one time constant of 3 ms, so even a contact without delay
    // has only reached about 0.6.
    for (int n = 0; n < 120; ++n) bank.advance_contacts(k_dt);

    ToneGenerator gen(k_fs, k_organ_tone_config, k_organ_tone_seed);
    for (int n = 0; n < 37; ++n) gen.tick(0.0f);
    const auto& tone = gen.outputs();

    std::vector<float> levels(busbars * VoiceBank::k_generators, 0.0f);
    for (std::size_t c = 0; c < bank.contact_count(); ++c) {
      const KeyContact& contact = bank.contact(c);
      for (const ContactFeed& feed : bank.feeds(c)) {
        // Float addition depends on its order and the check below demands equality, so contacts
        // must be added in ascending order and each product formed as level, contact gain, feed
        // gain.
        levels[feed.busbar * VoiceBank::k_generators + feed.generator] +=
            contact.level * contact.contact_gain * feed.gain;
      }
    }
    const VoiceBank::BusbarSums sums = bank.busbar_sums(tone);
    for (std::size_t b = 0; b < VoiceBank::k_max_busbars; ++b) {
      float expected = 0.0f;
      // Busbars beyond the layout skip this loop, so their sums must be exactly 0.
      for (std::size_t g = 0; b < busbars && g < VoiceBank::k_generators; ++g) {
        expected += levels[b * VoiceBank::k_generators + g] * tone[g];
      }
      EXPECT_EQ(sums[b], expected) << "busbar " << b;
    }
  }
}

TEST(VoiceBank, RunSumsMatchTheSumsOfEachSampleBitForBit) {
  // Octave wiring with contact 0 of every key also on busbar 1: busbars of different cell
  // counts, a later busbar with more cells than an earlier one and the reverse.
  std::vector<std::vector<ContactFeed>> wiring = octave_wiring(k_continental_manual_layout);
  for (std::size_t r = 0; r < k_continental_manual_layout.keys; ++r) {
    std::vector<ContactFeed>& first = wiring[r * k_continental_manual_layout.contacts_per_key];
    // The extra feed also creates shared cells: contact 0 of row 12 and contact 1 of row 0 both
    // tap note 36 on busbar 1, and both rows are pressed below.
    if (!first.empty()) first.push_back({0.5f, first[0].generator, 1});
  }
  VoiceBank bank(k_continental_manual_layout, wiring);
  const KeyContactSettings settings{0.0f, 0.0005f, 0.004f};
  // Some keys down, the others up: their cells have level 0 and are left out of a run.
  for (const std::size_t row : {0u, 5u, 12u, 30u, 47u, 60u}) bank.press_key(row, 0.8f, settings);
  while (bank.active_count() != 0) bank.advance_contacts(k_dt);

  // Outputs of every sign and size, different at every sample.
  std::uint32_t state = 12345;
  std::vector<std::array<float, 112>> tone(VoiceBank::k_max_run);
  std::vector<float> lanes(112 * VoiceBank::k_max_run);
  for (std::size_t i = 0; i < tone.size(); ++i) {
    for (std::size_t g = 0; g < 112; ++g) {
      state = state * 1664525u + 1013904223u;
      // The upper 24 bits fit a float exactly and give a value from -1 up to but not including 1.
      // The factor on the next line runs from 1/16 to 16.
      const float unit = static_cast<float>(state >> 8) * 0x1p-24f * 2.0f - 1.0f;
      tone[i][g] = unit * std::exp2(static_cast<float>(static_cast<int>(state % 9)) - 4.0f);
      // The lanes are the transpose of tone, with the samples of one generator side by side. The
      // stride stays k_max_run for shorter runs too: generator 2, sample 5 lies at 2 * k_max_run +
      // 5.
      lanes[g * VoiceBank::k_max_run + i] = tone[i][g];
    }
  }
  const std::span<const float, 112 * VoiceBank::k_max_run> lane_span(lanes.data(), lanes.size());
  for (const std::size_t frames : {1u, 3u, 4u, 5u, 17u, 32u}) {
    SCOPED_TRACE(frames);
    std::vector<VoiceBank::BusbarSums> out(frames);
    bank.busbar_sums_run(lane_span, out);
    for (std::size_t i = 0; i < frames; ++i) {
      const VoiceBank::BusbarSums expected = bank.busbar_sums(tone[i]);
      // Bytes are compared because == takes -0 and +0 for equal.
      EXPECT_EQ(std::memcmp(out[i].data(), expected.data(), sizeof expected), 0) << "sample " << i;
    }
  }

  // Unread busbars are written as -0 (which no sum is); the others keep their sums, whether
  // an even or an odd count of busbars is read.
  for (const std::uint32_t unread_mask : {0b1010010u, 0b0100001u}) {
    SCOPED_TRACE(unread_mask);
    // One bit stands for one busbar: the first mask leaves out 1, 4 and 6, the second 0 and 5. The
    // mask stays in the bank after the call, so it is set back to 0 behind the loop.
    bank.set_unread_busbars(unread_mask);
    std::vector<VoiceBank::BusbarSums> partial(VoiceBank::k_max_run);
    bank.busbar_sums_run(lane_span, partial);
    for (std::size_t i = 0; i < partial.size(); ++i) {
      const VoiceBank::BusbarSums expected = bank.busbar_sums(tone[i]);
      for (std::size_t b = 0; b < VoiceBank::k_max_busbars; ++b) {
        const bool unread = ((unread_mask >> b) & 1u) != 0;
        const float want = unread ? -0.0f : expected[b];
        EXPECT_EQ(std::memcmp(&partial[i][b], &want, sizeof want), 0)
            << "sample " << i << " busbar " << b;
        if (!unread) {
          EXPECT_FALSE(expected[b] == 0.0f && std::signbit(expected[b]));
        }
      }
    }
  }
  bank.set_unread_busbars(0);

  // A contact in motion: the levels would change within the run, so nothing is written.
  bank.press_key(20, 0.8f, settings);
  bank.advance_contacts(k_dt);
  std::vector<VoiceBank::BusbarSums> untouched(4);
  // The 7 is a marker: a run that wrote its sums, even zeros, would replace it.
  for (auto& sums : untouched) sums.fill(7.0f);
  bank.busbar_sums_run(lane_span, untouched);
  for (const auto& sums : untouched) EXPECT_EQ(sums[0], 7.0f);
}

TEST(VoiceBank, KeysSharingACellKeepEachOthersContribution) {
  // Two keys of one contact each, both tapping generator 50 on busbar 0 (gains 1 and 0.25).
  const VoiceBankLayout layout{0x1234, 2, 1, 1};
  VoiceBank bank(layout, {{{1.0f, 50, 0}}, {{0.25f, 50, 0}}});
  KeyContactSettings settings;
  settings.click_amount = 0.0f;
  std::array<float, 112> tone{};
  tone[50] = 1.0f;
  bank.press_key(0, 1.0f, settings);
  bank.press_key(1, 1.0f, settings);
  // 3000 samples outlast the delay and the 1219 samples of glide, so the levels are exactly 1.
  // Both gains and their sum are exact in binary, which allows plain equality.
  for (int n = 0; n < 3000; ++n) bank.advance_contacts(k_dt);
  EXPECT_EQ(bank.busbar_sums(tone)[0], 1.25f);
  bank.release_key(0, settings);
  for (int n = 0; n < 3000; ++n) bank.advance_contacts(k_dt);
  EXPECT_EQ(bank.busbar_sums(tone)[0], 0.25f);
}

TEST(VoiceBank, RepressDuringReleaseContinuesFromTheCurrentLevel) {
  VoiceBank bank = continental_bank();
  KeyContactSettings settings;
  settings.click_amount = 0.0f;
  bank.press_key(5, 1.0f, settings);
  for (int n = 0; n < 3000; ++n) bank.advance_contacts(k_dt);
  bank.release_key(5, settings);
  // The release delay is at most 1.125 ms * 1.1, about 55 samples. That leaves 95 to 150 samples
  // of glide and a level between exp(-150 / 132.3) = 0.32 and exp(-95 / 132.3) = 0.49.
  for (int n = 0; n < 150; ++n) bank.advance_contacts(k_dt);
  const std::size_t c = 5 * 4 + 1;
  const float before = observed_level(bank, c);
  ASSERT_GT(before, 0.1f);
  ASSERT_LT(before, 0.9f);
  bank.press_key(5, 1.0f, settings);
  // The key's four contacts are already in motion, and arming them again must not count them
  // twice.
  EXPECT_EQ(bank.active_count(), 4u);
  float previous = before;
  for (int n = 0; n < 2000; ++n) {
    bank.advance_contacts(k_dt);
    const float now = observed_level(bank, c);
    // At 3 ms one sample covers 0.0075 of the distance to the target, and that distance is at most
    // 1, so a regular step stays under 0.01.
    EXPECT_LE(std::fabs(now - previous), 0.01f);  // no jump, in either direction
    previous = now;
    EXPECT_LE(bank.active_count(), 4u);
  }
  EXPECT_EQ(previous, 1.0f);
}

TEST(VoiceBank, ClearSilencesAndKeepsTheRandomState) {
  VoiceBank bank = continental_bank();
  KeyContactSettings settings;
  for (std::size_t row = 0; row < 10; ++row) bank.press_key(row, 1.0f, settings);
  for (int n = 0; n < 100; ++n) bank.advance_contacts(k_dt);
  const std::uint32_t rng = bank.rng_state();
  bank.clear();
  // Clearing does not restart the random sequence; later presses carry on from where it stood.
  EXPECT_EQ(bank.rng_state(), rng);
  EXPECT_EQ(bank.held_count(), 0u);
  EXPECT_EQ(bank.active_count(), 0u);
  EXPECT_FALSE(bank.is_held(3));
  for (const float s : bank.busbar_sums(all_ones())) EXPECT_EQ(s, 0.0f);
  for (std::size_t k = 0; k < bank.contact_count(); ++k) EXPECT_EQ(bank.contact(k).level, 0.0f);
  // The held mark has to go along with the levels, or this press would be ignored like one on a
  // held row.
  bank.press_key(3, 1.0f, settings);  // a cleared key can be pressed again
  EXPECT_TRUE(bank.is_held(3));
}

TEST(VoiceBank, FeedsOutsideTheWiringAreDropped) {
  const VoiceBankLayout layout{0x99, 1, 1, 2};
  const float nan = std::nanf("");
  // A dropped feed takes up no slot. Generator 112, busbar 2 and the NaN gain go first, then the
  // first four of the remaining five stay in their order, 12 to 15.
  VoiceBank bank(layout, {{{1.0f, 112, 0},
                           {1.0f, 10, 2},
                           {nan, 11, 0},
                           {0.5f, 12, 0},
                           {0.5f, 13, 1},
                           {0.5f, 14, 0},
                           {0.5f, 15, 1},
                           {0.5f, 16, 0}}});
  ASSERT_EQ(bank.feeds(0).size(), 4u);
  EXPECT_EQ(bank.feeds(0)[0].generator, 12);
  EXPECT_EQ(bank.feeds(0)[3].generator, 15);
}

TEST(VoiceBank, HostileSettingsAndRowsStayInBounds) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::nanf("");
  const float values[] = {nan, inf, -inf, 1e30f, -1e30f, 0.0f};
  VoiceBank bank = continental_bank();
  for (const float a : values) {
    for (const float b : values) {
      KeyContactSettings settings{a, b, a};
      bank.press_key(7, b, settings);
      bank.press_key(std::numeric_limits<std::size_t>::max(), a, settings);
      bank.key_down(std::numeric_limits<std::size_t>::max(), 3, true, a, settings);
      // The row and the second index each need their own range check: 2 * 4 plus the largest
      // size_t wraps to 7, which is a valid contact. In the next call row 60 exists, but 5 is past
      // its four contacts.
      bank.key_down(2, std::numeric_limits<std::size_t>::max(), false, b, settings);
      bank.key_down(60, 5, true, b, settings);
      // The same values serve as time steps, with NaN, infinite and negative ones among them. An
      // ordinary step follows each, so a spoiled time or level would carry on into the checks at
      // the end.
      bank.advance_contacts(a);
      bank.advance_contacts(k_dt);
      bank.release_key(7, settings);
      bank.release_key(1000, settings);
      bank.advance_contacts(b);
      bank.advance_contacts(k_dt);
    }
  }
  for (int n = 0; n < 1000; ++n) bank.advance_contacts(k_dt);
  for (std::size_t k = 0; k < bank.contact_count(); ++k) {
    EXPECT_TRUE(std::isfinite(bank.contact(k).level));
  }
  for (const float s : bank.busbar_sums(all_ones())) EXPECT_TRUE(std::isfinite(s));
  EXPECT_LE(bank.active_count(), bank.contact_count());

  // Out-of-range layouts are bounded rather than trusted.
  VoiceBank odd({0, 70000, 0, 99}, {});
  EXPECT_EQ(odd.busbars(), 12u);
  EXPECT_LE(odd.contact_count(), 65536u);
  odd.press_key(65535, 1.0f, KeyContactSettings{});
  odd.advance_contacts(k_dt);
}

}  // namespace
}  // namespace sigwork
