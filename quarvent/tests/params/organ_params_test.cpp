/*
 * Checks the organ's parameter set from its declaration to the text a host shows. A fixture builds
 * the parameters and their map, and the tests look entries up by id or walk the whole map against
 * a table of expected rows. Conversions are checked both ways between plain values, the normalised
 * 0 to 1 scale and text, including under a locale with a decimal comma. The last tests cover
 * clamping and the agreement of the defaults with preset 0.
 */
#include "quarvent/params/organ_params.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "quarvent/params/param_map.hpp"
#include "sigwork/presets/preset.hpp"
#include "support/decimal_comma_locale.hpp"
#include "support/organ_param_table.hpp"

namespace quarvent {
namespace {

// Builds a new parameter set and map for each test, so a value written in one test cannot reach
// another.
class OrganParamsTest : public ::testing::Test {
 protected:
  // A missing id records a failure but does not stop the test: the first entry stands in so that a
  // reference can be returned. Checks after that failure may therefore concern the wrong
  // parameter. The map must not be empty.
  const plugkit::ParamMapEntry& entry(std::string_view id) {
    for (const plugkit::ParamMapEntry& e : map) {
      if (e.id == id) return e;
    }
    ADD_FAILURE() << "no parameter " << id;
    return map.front();
  }
  // The formatter takes normalised values, so plain first goes through the range's mapping; the
  // text thus depends on that conversion as well as on the rounding. The marker for a parameter of
  // another kind turns a null pointer into a readable mismatch.
  std::string text_at_plain(std::string_view id, float plain, bool unit) {
    plugkit::FloatParam* p = entry(id).param.as_float();
    if (p == nullptr) return "<not a float>";
    return p->normalized_value_to_string(p->preview_normalized(plain), unit);
  }

  OrganParams params;
  // Has to stay below params: members are initialised in declaration order, and param_map() needs
  // a constructed object.
  plugkit::ParamMap map = params.param_map();
};

TEST_F(OrganParamsTest, EveryParameterInMapOrder) {
  using test_support::ParamRow;
  // Fatal, because the loop uses one index for both the map and the table, and unequal sizes would
  // read past the shorter one.
  ASSERT_EQ(map.size(), test_support::k_organ_param_rows.size());
  for (std::size_t i = 0; i < map.size(); ++i) {
    const ParamRow& row = test_support::k_organ_param_rows[i];
    const plugkit::ParamMapEntry& e = map[i];
    SCOPED_TRACE(row.id);
    EXPECT_EQ(e.id, row.id);
    EXPECT_EQ(e.group, row.group);
    const plugkit::ParamRef ref = e.param;
    ASSERT_FALSE(ref.is_null());
    EXPECT_EQ(ref->name(), row.name);
    EXPECT_EQ(ref->unit(), row.unit);
    // Both flags are checked against the one host column, so a row marked Hidden also demands that
    // the parameter is not automatable.
    EXPECT_EQ(ref->is_automatable(), row.host == ParamRow::Host::Automatable);
    EXPECT_EQ(ref->is_hidden(), row.host == ParamRow::Host::Hidden);
    switch (row.kind) {
      case ParamRow::Kind::Float: {
        // The kind is asserted before as_float() is dereferenced; the other cases keep the same
        // order.
        ASSERT_EQ(ref.kind(), plugkit::ParamKind::float_param);
        const plugkit::FloatParam& f = *ref.as_float();
        EXPECT_FLOAT_EQ(f.range().min(), static_cast<float>(row.min));
        EXPECT_FLOAT_EQ(f.range().max(), static_cast<float>(row.max));
        EXPECT_FLOAT_EQ(f.default_value(), static_cast<float>(row.default_plain));
        EXPECT_FLOAT_EQ(f.value(), static_cast<float>(row.default_plain));
        for (const double n : {0.25, 0.5, 0.9}) {
          // Inverse of the skew: the normalised value is raised to 1 / skew and then spread over
          // the range. With a skew of 0.5, 0.9 becomes 0.81 of the span. The tolerance grows with
          // the span, so wide and narrow ranges are held to the same relative precision.
          const double plain = row.min + std::pow(n, 1.0 / row.skew) * (row.max - row.min);
          EXPECT_NEAR(f.preview_plain(static_cast<float>(n)), plain, 1e-5 * (row.max - row.min))
              << "at normalised " << n;
        }
        break;
      }
      case ParamRow::Kind::Int:
        ASSERT_EQ(ref.kind(), plugkit::ParamKind::int_param);
        EXPECT_EQ(ref.as_int()->range().min(), row.min);
        EXPECT_EQ(ref.as_int()->range().max(), row.max);
        EXPECT_EQ(ref.as_int()->value(), row.default_plain);
        break;
      case ParamRow::Kind::Enum:
        ASSERT_EQ(ref.kind(), plugkit::ParamKind::enum_param);
        // For an enum the row's max is the last index, hence one more variant than max.
        EXPECT_EQ(ref.as_enum()->variant_count(), row.max + 1);
        EXPECT_EQ(ref.as_enum()->index(), row.default_plain);
        break;
      case ParamRow::Kind::Bool:
        ASSERT_EQ(ref.kind(), plugkit::ParamKind::bool_param);
        EXPECT_EQ(ref.as_bool()->value(), row.default_plain != 0);
        break;
    }
  }
}

TEST_F(OrganParamsTest, SkewedRangesPutTheirMidpointsWhereTheTextsSay) {
  struct Case {
    const char* id;
    float normalized;
    float plain;
  };
  const Case cases[] = {
      {"flute_hz", 0.5f, 2030.0f},  // 40 + 7960 × 0.25
      {"gain", 0.5f, 0.0630957f},   // -24 dB
      {"gain", 0.0f, 0.001f},       // -60 dB
      {"gain", 1.0f, 3.9810717f},   // +12 dB
      {"low_cut", 0.5f, 100.0f},    // 400 × 0.25
      {"oct_tone", 0.5f, 4.0f},     // 64 × 0.5^4
      {"c_round", 0.5f, 1.1875f},   // 0.25 + 3.75 × 0.25
      {"c_sharp_shift", 0.5f, 1.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " at " << c.normalized);
    // A relative tolerance, since the expected values run from 0.001 to 2030 and no absolute one
    // would suit both ends.
    EXPECT_NEAR(entry(c.id).param.as_float()->preview_plain(c.normalized), c.plain,
                c.plain * 1e-5f);
  }
  // The gain range is linear in amplitude, and its skew puts -24 dB, halfway between -60 and +12
  // dB, at 0.5: ln 0.5 / ln((0.0630957 - 0.001) / (3.9810717 - 0.001)) is about 0.1666.
  EXPECT_NEAR(params.gain.range().factor(), 0.16660678f, 1e-6f);
}

TEST_F(OrganParamsTest, ValueTexts) {
  struct Case {
    const char* id;
    float plain;
    bool unit;
    const char* text;
  };
  // The pairs straddle the off points: low_cut is off at 19.9 but not at 20, and oct_tone is off
  // at 0.04 while 0.05 already rounds up to 0.1x. Off takes no unit even when one is asked for.
  const Case cases[] = {
      {"low_cut", 19.9f, false, "Off"},      {"low_cut", 19.9f, true, "Off"},
      {"low_cut", 20.0f, false, "20"},       {"low_cut", 100.0f, true, "100 Hz"},
      {"low_cut", 25.0f, false, "25"},       {"low_cut", 400.0f, false, "400"},
      {"oct_tone", 0.04f, false, "Off"},     {"oct_tone", 2.7f, false, "2.7x"},
      {"oct_tone", 0.05f, false, "0.1x"},    {"gain", 1.0f, true, "0.00 dB"},
      {"gain", 0.0630957f, false, "-24.00"}, {"gain", 0.001f, false, "-60.00"},
      {"gain", 3.9810717f, false, "12.00"},  {"flute_hz", 2030.0f, true, "2030 Hz"},
      {"vib_rate", 4.5f, true, "4.5 Hz"},    {"vib_depth", 6.8f, true, "6.8 ct"},
      {"reed_tilt", 0.66f, false, "0.66"},   {"c_round", 0.52f, true, "0.52 x"},
      {"tuning", 440.0f, true, "440.0 Hz"},  {"click", 0.004f, false, "0.00"},
      {"slider_1", 7.96f, false, "8.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " = " << c.plain);
    EXPECT_EQ(text_at_plain(c.id, c.plain, c.unit), c.text);
  }
  const auto enum_text = [&](std::string_view id, int index) {
    const plugkit::EnumParam& e = *entry(id).param.as_enum();
    return e.normalized_value_to_string(e.preview_normalized(index), true);
  };
  EXPECT_EQ(enum_text("model", 1), "Compact");
  EXPECT_EQ(enum_text("bass_level", 1), "Mf");
  EXPECT_EQ(enum_text("preset", 0), "Init");
  EXPECT_EQ(enum_text("preset", 50), sigwork::k_preset_names[50]);
  const plugkit::IntParam& octave = *entry("octave").param.as_int();
  EXPECT_EQ(octave.normalized_value_to_string(octave.preview_normalized(-2), false), "-2");
}

// A GTK or Qt host sets the process locale from the environment. Under a decimal comma every
// parameter's text at nine points of its range is the C locale's and reads back to itself.
TEST_F(OrganParamsTest, TextsIgnoreTheProcessLocale) {
  constexpr int k_intervals = 8;
  // Works through the generic parameter interface, so switches, choices and integers are covered
  // along with the floats.
  const auto text_at = [](const plugkit::ParamMapEntry& e, int point) {
    return e.param->normalized_value_to_string(static_cast<double>(point) / k_intervals, true);
  };
  // These texts must be collected before the comma locale is set, while the program still runs in
  // the C locale it started with.
  std::vector<std::string> c_texts;
  for (const plugkit::ParamMapEntry& e : map) {
    for (int i = 0; i <= k_intervals; ++i) c_texts.push_back(text_at(e, i));
  }
  const ::test_support::DecimalCommaLocale comma_locale;
  ASSERT_NE(comma_locale.name(), nullptr) << "no locale with a decimal comma is installed "
                                             "(scripts/deps.sh generates de_DE.UTF-8)";
  // Runs through c_texts in step with the loops, which must visit entries and points in the same
  // order as the loops that filled it.
  std::size_t next = 0;
  for (const plugkit::ParamMapEntry& e : map) {
    for (int i = 0; i <= k_intervals; ++i) {
      SCOPED_TRACE(testing::Message() << e.id << " at " << i << "/" << k_intervals);
      const std::string text = text_at(e, i);
      EXPECT_EQ(text, c_texts[next++]);
      const std::optional<double> read = e.param->string_to_normalized_value(text);
      ASSERT_TRUE(read.has_value()) << text;
      // Texts are compared, not numbers: a text is rounded, so the value read from it may differ
      // from the point it came from, yet it must print the same again.
      const std::string again = e.param->normalized_value_to_string(*read, true);
      // A value just inside an off point shows rounded ("20 Hz" for 20.24 Hz), and that text
      // reads as the end of the range itself, which shows "Off".
      if (again == "Off" && (*read == 0.0 || *read == 1.0)) continue;
      EXPECT_EQ(again, text);
    }
  }
}

TEST_F(OrganParamsTest, GainReadsDecibelsAndMinusInfinity) {
  const plugkit::FloatParam& gain = params.gain;
  struct Case {
    const char* text;
    float plain;
  };
  // Surrounding spaces, a missing unit and capitals are all accepted, and levels below -60 dB stop
  // at 0.001.
  const Case cases[] = {
      {"0", 1.0f},        {"-6 dB", 0.5011872f}, {"  -24.00 ", 0.0630957f},
      {"12", 3.9810717f}, {"-INF", 0.001f},  // 0 clamps to the bottom of the range
      {"-90", 0.001f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<float> n = gain.string_to_normalized_value(c.text);
    ASSERT_TRUE(n);
    EXPECT_NEAR(gain.preview_plain(*n), c.plain, c.plain * 1e-4f);
  }
  EXPECT_FALSE(gain.string_to_normalized_value("loud"));
  // Silence as a default lands on the bottom of the range.
  EXPECT_EQ(gain_param(-100.0f, 12.0f).default_normalized_value(), 0.0f);
  EXPECT_NEAR(gain_param(-6.0f, 12.0f).default_value(), 0.5011872f, 1e-6f);
  // A logarithmic ramp needs values above zero, which the range bottom of 0.001 guarantees. The
  // click level ramps linearly instead.
  EXPECT_EQ(gain.smoother().style().kind, plugkit::SmoothingStyle::Kind::logarithmic);
  EXPECT_EQ(gain.smoother().style().ms, 50.0f);
  EXPECT_EQ(params.click.smoother().style().kind, plugkit::SmoothingStyle::Kind::linear);
  EXPECT_EQ(params.click.smoother().style().ms, 20.0f);
}

TEST_F(OrganParamsTest, OffOrValueTextsReadBack) {
  struct Case {
    const char* id;
    const char* text;
    std::optional<float> plain;
  };
  // Off is read in any of these spellings, with spaces or a unit around it. A suffix without a
  // number is refused, and so is another parameter's suffix, as in 120x for a frequency.
  const Case cases[] = {
      {"oct_tone", "Off", 0.0f},         {"oct_tone", " off ", 0.0f},
      {"oct_tone", "2.7x", 2.7f},        {"oct_tone", "3", 3.0f},
      {"oct_tone", "x", std::nullopt},   {"low_cut", "OFF", 0.0f},
      {"low_cut", "Off Hz", 0.0f},       {"low_cut", "120 Hz", 120.0f},
      {"low_cut", "120x", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " '" << c.text << "'");
    const plugkit::FloatParam& p = *entry(c.id).param.as_float();
    const std::optional<float> n = p.string_to_normalized_value(c.text);
    // Fatal in both directions: a text that should be refused must give no value, and the block
    // below may then use the expected value whenever n is set.
    ASSERT_EQ(n.has_value(), c.plain.has_value());
    if (n) {
      EXPECT_NEAR(p.preview_plain(*n), *c.plain, 1e-4f);
    }
  }
}

// Writes past either end are clamped to the nearest limit, not ignored or wrapped.
TEST_F(OrganParamsTest, OctaveCannotLeaveItsRange) {
  params.octave.set_value(5);
  EXPECT_EQ(params.octave.value(), 2);
  params.octave.set_value(-9);
  EXPECT_EQ(params.octave.value(), -2);
}

TEST_F(OrganParamsTest, DefaultsAreTheInitSound) {
  const sigwork::PresetSound init = sigwork::Preset{0}.sound();
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(params.slider[i].slider.value(), init.slider[i]);
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(params.tab[i].tab.value(), init.tab[i]);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(params.mtb[i].mtb.value(), init.mtb[i]);
  EXPECT_EQ(params.model.value<sigwork::OrganModel>(), init.model);
  EXPECT_EQ(params.bass_level.value<sigwork::BassLevel>(), init.bass_level);
  EXPECT_EQ(params.vib_fast.value(), init.vibrato_fast);
  EXPECT_EQ(params.vib_heavy.value(), init.vibrato_heavy);
  EXPECT_EQ(params.vib_on.value(), init.vibrato);
  EXPECT_EQ(params.click.value(), init.click);
  // The parameter holds a linear factor and the preset holds decibels, so one is converted before
  // they are compared.
  EXPECT_FLOAT_EQ(20.0f * std::log10(params.gain.value()), init.gain_db);
  EXPECT_EQ(params.fx.preset_section(), init.effects);
  EXPECT_EQ(params.fx.chain_order(), sigwork::k_default_fx_order);
  // Holding the same values as preset 0 does not raise the flag; it starts out false.
  EXPECT_FALSE(params.preset_applied.load());
}

}  // namespace
}  // namespace quarvent
