#include "quarvent/params/organ_params.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "quarvent/params/param_map.hpp"
#include "sigwork/presets/preset.hpp"

namespace quarvent {
namespace {

class OrganParamsTest : public ::testing::Test {
 protected:
  const plugkit::ParamMapEntry& entry(std::string_view id) {
    for (const plugkit::ParamMapEntry& e : map) {
      if (e.id == id) return e;
    }
    ADD_FAILURE() << "no parameter " << id;
    return map.front();
  }
  std::string text_at_plain(std::string_view id, float plain, bool unit) {
    plugkit::FloatParam* p = entry(id).param.as_float();
    if (p == nullptr) return "<not a float>";
    return p->normalized_value_to_string(p->preview_normalized(plain), unit);
  }

  OrganParams params;
  plugkit::ParamMap map = params.param_map();
};

TEST_F(OrganParamsTest, TopLevelParametersAsTheHostSeesThem) {
  struct Case {
    const char* id;
    const char* name;
    plugkit::ParamKind kind;
    float min, max, default_plain;
    const char* unit;
    bool automatable;
  };
  using K = plugkit::ParamKind;
  const Case cases[] = {
      {"preset", "Preset", K::enum_param, 0, 50, 0, "", false},
      {"model", "Model", K::enum_param, 0, 1, 0, "", false},
      {"slider_1", "Slider 16'", K::float_param, 0, 8, 0, "", true},
      {"slider_2", "Slider 8'", K::float_param, 0, 8, 8, "", true},
      {"slider_3", "Slider 4'", K::float_param, 0, 8, 0, "", true},
      {"slider_4", "Slider IV", K::float_param, 0, 8, 0, "", true},
      {"slider_5", "Slider ~", K::float_param, 0, 8, 0, "", true},
      {"slider_6", "Slider M", K::float_param, 0, 8, 8, "", true},
      {"tab_1", "Tab Bass 16'", K::bool_param, 0, 1, 0, "", true},
      {"tab_2", "Tab Strings 16' Flute 8'", K::bool_param, 0, 1, 1, "", true},
      {"tab_3", "Tab Oboe 8'", K::bool_param, 0, 1, 0, "", true},
      {"tab_4", "Tab Trumpet 8'", K::bool_param, 0, 1, 1, "", true},
      {"tab_5", "Tab Strings 8' Flute 4'", K::bool_param, 0, 1, 0, "", true},
      {"tab_6", "Tab Piccolo 4'", K::bool_param, 0, 1, 0, "", true},
      {"tab_7", "Tab Strings 4'", K::bool_param, 0, 1, 0, "", true},
      {"mtb_1", "Booster 16'", K::bool_param, 0, 1, 0, "", true},
      {"mtb_2", "Booster 8'", K::bool_param, 0, 1, 0, "", true},
      {"mtb_3", "Booster 4'", K::bool_param, 0, 1, 0, "", true},
      {"mtb_4", "Booster All Booster", K::bool_param, 0, 1, 0, "", true},
      {"mtb_5", "Booster MTB On", K::bool_param, 0, 1, 0, "", true},
      {"bass_level", "Bass Level", K::enum_param, 0, 2, 2, "", true},
      {"vib_fast", "Vibrato Fast", K::bool_param, 0, 1, 0, "", true},
      {"vib_heavy", "Vibrato Heavy", K::bool_param, 0, 1, 0, "", true},
      {"vib_on", "Vibrato", K::bool_param, 0, 1, 0, "", true},
      {"vib_rate", "Vibrato Rate", K::float_param, 0.5f, 12, 4.5f, " Hz", true},
      {"vib_depth", "Vibrato Depth", K::float_param, 0, 100, 6.8f, " ct", true},
      {"flute_hz", "Flute Corner", K::float_param, 40, 8000, 150, " Hz", true},
      {"reed_tilt", "Reed Tilt", K::float_param, 0, 1, 0.66f, "", true},
      {"oct_tone", "Edge", K::float_param, 0, 64, 2.7f, "", true},
      {"pulse", "Pulse Width", K::float_param, 0.05f, 0.95f, 0.49f, "", true},
      {"low_cut", "Low Cut", K::float_param, 0, 400, 105, " Hz", true},
      {"c_round", "Round Filter Scale", K::float_param, 0.25f, 4, 0.52f, " x", true},
      {"c_sharp_shift", "Sharp Voices", K::float_param, 0.5f, 2, 1, " x", true},
      {"c_pulse", "Compact Pulse Width", K::float_param, 0.05f, 0.95f, 0.7f, "", true},
      {"c_mtb_sharp", "Booster Sharpness", K::float_param, 0, 1, 0, "", true},
      {"octave", "Octave", K::int_param, -2, 2, 0, "", false},
      {"tuning", "Tuning", K::float_param, 415, 466, 440, " Hz", true},
      {"click", "Key Click", K::float_param, 0, 1, 0.4f, "", true},
      {"gain", "Gain", K::float_param, 0.001f, 3.9810717f, 1, " dB", true},
      {"pedal_hold", "Pedal Holds Notes", K::bool_param, 0, 1, 0, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const plugkit::ParamRef ref = entry(c.id).param;
    ASSERT_FALSE(ref.is_null());
    EXPECT_EQ(ref->name(), c.name);
    EXPECT_EQ(ref.kind(), c.kind);
    EXPECT_EQ(ref->unit(), c.unit);
    EXPECT_EQ(ref->is_automatable(), c.automatable);
    EXPECT_FALSE(ref->is_hidden());
    switch (c.kind) {
      case K::float_param: {
        const plugkit::FloatParam& f = *ref.as_float();
        EXPECT_FLOAT_EQ(f.range().min(), c.min);
        EXPECT_FLOAT_EQ(f.range().max(), c.max);
        EXPECT_FLOAT_EQ(f.default_value(), c.default_plain);
        EXPECT_FLOAT_EQ(f.value(), c.default_plain);
        break;
      }
      case K::int_param:
        EXPECT_EQ(ref.as_int()->range().min(), c.min);
        EXPECT_EQ(ref.as_int()->range().max(), c.max);
        EXPECT_EQ(ref.as_int()->value(), c.default_plain);
        break;
      case K::enum_param:
        EXPECT_EQ(ref.as_enum()->variant_count(), c.max + 1);
        EXPECT_EQ(ref.as_enum()->index(), c.default_plain);
        break;
      case K::bool_param:
        EXPECT_EQ(ref.as_bool()->value(), c.default_plain != 0);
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
    EXPECT_NEAR(entry(c.id).param.as_float()->preview_plain(c.normalized), c.plain,
                c.plain * 1e-5f);
  }
  EXPECT_NEAR(params.gain.range().factor(), 0.16660678f, 1e-6f);
}

TEST_F(OrganParamsTest, ValueTexts) {
  struct Case {
    const char* id;
    float plain;
    bool unit;
    const char* text;
  };
  const Case cases[] = {
      {"low_cut", 19.9f, false, "Off"},      {"low_cut", 19.9f, true, "Off Hz"},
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

TEST_F(OrganParamsTest, GainReadsDecibelsAndMinusInfinity) {
  const plugkit::FloatParam& gain = params.gain;
  struct Case {
    const char* text;
    float plain;
  };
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
  EXPECT_EQ(gain.smoother().style().kind, plugkit::SmoothingStyle::Kind::logarithmic);
  EXPECT_EQ(gain.smoother().style().ms, 50.0f);
  EXPECT_EQ(params.click.smoother().style().kind, plugkit::SmoothingStyle::Kind::linear);
  EXPECT_EQ(params.click.smoother().style().ms, 20.0f);
}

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
  EXPECT_FLOAT_EQ(20.0f * std::log10(params.gain.value()), init.gain_db);
  EXPECT_FALSE(params.preset_applied.load());
}

}  // namespace
}  // namespace quarvent
