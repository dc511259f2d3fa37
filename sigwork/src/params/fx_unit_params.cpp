/*
 * Builds the plug-in parameters of each effect unit, taking most default values from one
 * FxSettings while names, ranges, units, smoothing and text forms are fixed here. Float parameters
 * go through float_param, which turns a Text description into the functions that print a value
 * and, for some kinds, read typed text. DelayParams::synced_time later combines the sync choice, a
 * tempo and the range of the time parameter into a delay time. The slot and pad parameters at the
 * end use no FxSettings and are hidden and closed to automation.
 */
#include "sigwork/params/fx/fx_unit_params.hpp"

#include <plugkit/formatters.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "sigwork/params/enum_variants.hpp"
#include "sigwork/params/fx/fx_enums.hpp"

namespace sigwork {
namespace {

constexpr plugkit::SmoothingStyle k_smooth_20ms = plugkit::SmoothingStyle::linear(20.0f);
// Only the rotary distance and spread use this ramp, ten times longer than the one the other
// smoothed parameters share.
constexpr plugkit::SmoothingStyle k_smooth_200ms = plugkit::SmoothingStyle::linear(200.0f);

// How a float parameter's value reads as text, and back.
struct Text {
  // Picks the branch in float_param. A new kind needs a case there, or its parameters drop through
  // to the final return with no text functions set.
  enum class Kind { decimals, freq, freq_or_off, milliseconds };

  // The value with exactly `count` decimals; read back by the framework's number parser.
  static constexpr Text two_decimals() { return {Kind::decimals, 2, 0.0f}; }
  // Used for the delay time in seconds, where the third decimal is one millisecond: 0.375 would
  // lose its last digit with two.
  static constexpr Text three_decimals() { return {Kind::decimals, 3, 0.0f}; }
  // "999 Hz" below 1000 after rounding, else "1.0 kHz"; read as a frequency or note name.
  static constexpr Text freq() { return {Kind::freq, 0, 0.0f}; }
  // As freq, but "Off" at the off point and beyond it (above it when the off point lies
  // above the range's minimum, else below it); "off" in any case reads as the off point.
  static constexpr Text freq_or_off(float off_point) { return {Kind::freq_or_off, 0, off_point}; }
  // Seconds shown as whole milliseconds; "40ms" or "40" reads as 0.04.
  static constexpr Text milliseconds() { return {Kind::milliseconds, 0, 0.0f}; }

  // Decides which of the two fields below is read.
  Kind kind;
  // Digits after the point, read only for Kind::decimals; the other factories leave it 0.
  int decimals;
  // In the parameter's plain units, read only for Kind::freq_or_off; the other factories leave it
  // 0.
  float off_point;
};

// Trims the text, drops a final "ms" in any case and scales the number to seconds. The result is
// not held to a range here: "400" gives 0.4.
std::optional<float> parse_milliseconds(std::string_view text) {
  std::string_view number = plugkit::trim(text);
  // The length test must come first: with fewer than two characters, size() - 2 would wrap to a
  // huge unsigned value and substr would throw.
  if (number.size() >= 2 && plugkit::equals_ignore_case(number.substr(number.size() - 2), "ms")) {
    number.remove_suffix(2);
  }
  const std::optional<float> ms = plugkit::parse_number(number);
  // Text that is not a number is reported as no value rather than as 0, which would be a valid
  // time.
  if (!ms) return std::nullopt;
  return *ms / 1000.0f;
}

// Builds the parameter in two steps: name, default, range, unit and smoother first, then the text
// functions chosen by text.kind. The default and the range are both in plain units, for example Hz
// or seconds, not normalised ones.
plugkit::FloatParam float_param(std::string name, float default_plain, plugkit::FloatRange range,
                                std::string unit, plugkit::SmoothingStyle smoothing, Text text) {
  plugkit::FloatParam param = plugkit::FloatParam(std::move(name), default_plain, range)
                                  .with_unit(std::move(unit))
                                  .with_smoother(smoothing);
  // Each case hands param on as an rvalue and returns at once, so param is not touched again after
  // the move. A case that went on to the final return would read a moved-from object.
  switch (text.kind) {
    case Text::Kind::decimals:
      // The count is copied into the lambda, which is kept by the parameter and outlives this
      // call, so it must not refer to text.
      return std::move(param).with_value_to_string(
          [decimals = text.decimals](float v) { return plugkit::format_rounded(v, decimals); });
    case Text::Kind::freq:
      return std::move(param)
          .with_value_to_string([](float v) { return plugkit::format_hz_then_khz(v); })
          .with_string_to_value([](std::string_view t) { return plugkit::parse_frequency(t); });
    case Text::Kind::freq_or_off: {
      // Copied into a local so that both lambdas can capture it by value.
      const float off = text.off_point;
      // Finds which end of the range means off. Chorus Tone has its off point at 20000 over a
      // minimum of 1000, so 20000 and above print "Off". EQ Low Cut has 20 for both, so this is
      // false and 20 and below print "Off".
      const bool off_above_min = off > range.min();
      return std::move(param)
          .with_value_to_string([off, off_above_min](float v) {
            const bool is_off = off_above_min ? v >= off : v <= off;
            return is_off ? std::string("Off") : plugkit::format_hz_then_khz(v);
          })
          // A typed number at the off point is the off point ("20000" reads as "Off").
          .with_string_to_value([off](std::string_view t) -> std::optional<float> {
            // The word is matched before the frequency parser sees the text, and returning the off
            // point itself makes the value print as "Off" again.
            if (plugkit::equals_ignore_case(plugkit::trim(t), "off")) return off;
            return plugkit::parse_frequency(t);
          });
    }
    // The stored value stays in seconds and only the text is scaled: 0.0254 prints as "25". The "
    // ms" after it comes from the unit string the caller passes.
    case Text::Kind::milliseconds:
      return std::move(param)
          .with_value_to_string([](float v) { return plugkit::format_rounded(v * 1000.0f, 0); })
          .with_string_to_value(parse_milliseconds);
  }
  // Reached only if kind holds none of the four listed values.
  return param;
}

}  // namespace

// Here and in the other units, the on switch takes its default from the mix: a mix of 0 starts the
// unit off, 0.3 starts it on. They are separate parameters afterwards, and nothing here keeps them
// in step.
FilterParams::FilterParams(const FxSettings& fx)
    : on("Filter On", fx.fxfilter_mix > 0.0f),
      mode(make_enum_param<FilterMode>("Filter Mode", fx.fxfilter_mode)),
      cutoff(float_param("Filter Cutoff", fx.fxfilter_cutoff,
                         plugkit::FloatRange::skewed(20.0f, 20000.0f, 0.25f), "", k_smooth_20ms,
                         Text::freq())),
      res(float_param("Filter Resonance", fx.fxfilter_res, plugkit::FloatRange::linear(0.0f, 1.0f),
                      "", k_smooth_20ms, Text::two_decimals())),
      mix(float_param("Filter Mix", fx.fxfilter_mix, plugkit::FloatRange::linear(0.0f, 1.0f), "",
                      k_smooth_20ms, Text::two_decimals())) {}

// The low cut has no off point, so its minimum reads "20 Hz", where the EQ low cut reads "Off" at
// the same value. Drive starts at 1 rather than 0, and bias is signed with 0 in the middle of its
// range.
DistortionParams::DistortionParams(const FxSettings& fx)
    : on("Dist On", fx.dist_mix > 0.0f),
      drive(float_param("Dist Drive", fx.dist_drive, plugkit::FloatRange::skewed(1.0f, 20.0f, 0.5f),
                        "", k_smooth_20ms, Text::two_decimals())),
      tone(float_param("Dist Tone", fx.dist_tone, plugkit::FloatRange::linear(0.0f, 1.0f), "",
                       k_smooth_20ms, Text::two_decimals())),
      mix(float_param("Dist Mix", fx.dist_mix, plugkit::FloatRange::linear(0.0f, 1.0f), "",
                      k_smooth_20ms, Text::two_decimals())),
      shape(make_enum_param<DistortionShape>("Dist Shape", fx.dist_shape)),
      bias(float_param("Dist Bias", fx.dist_bias, plugkit::FloatRange::linear(-1.0f, 1.0f), "",
                       k_smooth_20ms, Text::two_decimals())),
      lcut(float_param("Dist Low Cut", fx.dist_low_cut,
                       plugkit::FloatRange::skewed(20.0f, 800.0f, 0.25f), "", k_smooth_20ms,
                       Text::freq())),
      pres(float_param("Dist Presence", fx.dist_presence, plugkit::FloatRange::linear(0.0f, 12.0f),
                       " dB", k_smooth_20ms, Text::two_decimals())),
      xover(float_param("Dist Crossover", fx.dist_xover,
                        plugkit::FloatRange::skewed(60.0f, 500.0f, 0.25f), "", k_smooth_20ms,
                        Text::freq())),
      keep(float_param("Dist Keep", fx.dist_keep, plugkit::FloatRange::linear(0.0f, 1.0f), "",
                       k_smooth_20ms, Text::two_decimals())) {}

// The sync default is fixed at index 0 instead of coming from fx; that is the SyncDivision value
// for which DelayParams::synced_time gives no time. Depth and delay hold milliseconds directly,
// unlike the reverb pre-delay. Voices is a whole number from 1 to 4 and so has no smoother or
// Text. Tone reads "Off" at its maximum of 20000.
ChorusParams::ChorusParams(const FxSettings& fx)
    : on("Chorus On", fx.chorus_mix > 0.0f),
      rate(float_param("Chorus Rate", fx.chorus_rate,
                       plugkit::FloatRange::skewed(0.05f, 10.0f, 0.35355338f), " Hz", k_smooth_20ms,
                       Text::two_decimals())),
      sync(make_enum_param<SyncDivision>("Chorus Sync", 0)),
      depth(float_param("Chorus Depth", fx.chorus_depth, plugkit::FloatRange::linear(0.0f, 15.0f),
                        " ms", k_smooth_20ms, Text::two_decimals())),
      delay(float_param("Chorus Delay", fx.chorus_delay, plugkit::FloatRange::linear(1.0f, 25.0f),
                        " ms", k_smooth_20ms, Text::two_decimals())),
      mix(float_param("Chorus Mix", fx.chorus_mix, plugkit::FloatRange::linear(0.0f, 1.0f), "",
                      k_smooth_20ms, Text::two_decimals())),
      voices("Chorus Voices", fx.chorus_voices, plugkit::IntRange::linear(1, 4)),
      spread(float_param("Chorus Spread", fx.chorus_spread, plugkit::FloatRange::linear(0.0f, 1.0f),
                         "", k_smooth_20ms, Text::two_decimals())),
      shape(make_enum_param<LfoShape>("Chorus Shape", fx.chorus_shape)),
      phase(float_param("Chorus Phase", fx.chorus_phase, plugkit::FloatRange::linear(0.0f, 180.0f),
                        "°", k_smooth_20ms, Text::two_decimals())),
      tone(float_param("Chorus Tone", fx.chorus_tone,
                       plugkit::FloatRange::skewed(1000.0f, 20000.0f, 0.25f), "", k_smooth_20ms,
                       Text::freq_or_off(20000.0f))),
      drift(float_param("Chorus Drift", fx.chorus_drift, plugkit::FloatRange::linear(0.0f, 1.0f),
                        "", k_smooth_20ms, Text::two_decimals())) {}

// Feedback may be negative but stops at 0.95 either way, short of the gain of 1 at which a
// feedback loop no longer dies away. Damp is a plain frequency, so its top reads "20.0 kHz" and
// not "Off" as Chorus Tone does at the same value.
FlangerParams::FlangerParams(const FxSettings& fx)
    : on("Flanger On", fx.flanger_mix > 0.0f),
      rate(float_param("Flanger Rate", fx.flanger_rate,
                       plugkit::FloatRange::skewed(0.05f, 10.0f, 0.35355338f), " Hz", k_smooth_20ms,
                       Text::two_decimals())),
      sync(make_enum_param<SyncDivision>("Flanger Sync", 0)),
      depth(float_param("Flanger Depth", fx.flanger_depth, plugkit::FloatRange::linear(0.1f, 7.0f),
                        " ms", k_smooth_20ms, Text::two_decimals())),
      delay(float_param("Flanger Delay", fx.flanger_delay, plugkit::FloatRange::linear(1.0f, 15.0f),
                        " ms", k_smooth_20ms, Text::two_decimals())),
      fb(float_param("Flanger Feedback", fx.flanger_feedback,
                     plugkit::FloatRange::linear(-0.95f, 0.95f), "", k_smooth_20ms,
                     Text::two_decimals())),
      mix(float_param("Flanger Mix", fx.flanger_mix, plugkit::FloatRange::linear(0.0f, 1.0f), "",
                      k_smooth_20ms, Text::two_decimals())),
      shape(make_enum_param<LfoShape>("Flanger Shape", fx.flanger_shape)),
      phase(float_param("Flanger Phase", fx.flanger_phase,
                        plugkit::FloatRange::linear(0.0f, 180.0f), "°", k_smooth_20ms,
                        Text::two_decimals())),
      damp(float_param("Flanger Damp", fx.flanger_damp,
                       plugkit::FloatRange::skewed(500.0f, 20000.0f, 0.25f), "", k_smooth_20ms,
                       Text::freq())) {}

// The bounds of the time range, 0.02 to 2 seconds, are also the limits synced_time clamps to, so
// changing them here changes the synced times too. Feedback has no negative half, unlike the
// flanger's.
DelayParams::DelayParams(const FxSettings& fx)
    : on("Delay On", fx.delay_mix > 0.0f),
      type(make_enum_param<DelayType>("Delay Type", fx.delay_type)),
      sync(make_enum_param<SyncDivision>("Delay Sync", 0)),
      time(float_param("Delay Time", fx.delay_time, plugkit::FloatRange::skewed(0.02f, 2.0f, 0.5f),
                       " s", k_smooth_20ms, Text::three_decimals())),
      fb(float_param("Delay Feedback", fx.delay_feedback, plugkit::FloatRange::linear(0.0f, 0.95f),
                     "", k_smooth_20ms, Text::two_decimals())),
      lcut(float_param("Delay Low Cut", fx.delay_low_cut,
                       plugkit::FloatRange::skewed(20.0f, 2000.0f, 0.25f), "", k_smooth_20ms,
                       Text::freq())),
      hcut(float_param("Delay High Cut", fx.delay_high_cut,
                       plugkit::FloatRange::skewed(500.0f, 20000.0f, 0.25f), "", k_smooth_20ms,
                       Text::freq())),
      mix(float_param("Delay Mix", fx.delay_mix, plugkit::FloatRange::linear(0.0f, 1.0f), "",
                      k_smooth_20ms, Text::two_decimals())) {}

// Pre-delay differs from the rest: its default is a fixed 0 rather than a setting, it has no
// smoothing, and it holds seconds although its unit reads ms. The maximum of 0.25 is shown as 250,
// and code using the value must treat it as seconds.
ReverbParams::ReverbParams(const FxSettings& fx)
    : on("Reverb On", fx.reverb_mix > 0.0f),
      type(make_enum_param<ReverbType>("Reverb Type", fx.reverb_type)),
      size(float_param("Reverb Size", fx.reverb_size, plugkit::FloatRange::linear(0.0f, 1.0f), "",
                       k_smooth_20ms, Text::two_decimals())),
      damp(float_param("Reverb Damp", fx.reverb_damp, plugkit::FloatRange::linear(0.0f, 1.0f), "",
                       k_smooth_20ms, Text::two_decimals())),
      width(float_param("Reverb Width", fx.reverb_width, plugkit::FloatRange::linear(0.0f, 1.0f),
                        "", k_smooth_20ms, Text::two_decimals())),
      mix(float_param("Reverb Mix", fx.reverb_mix, plugkit::FloatRange::linear(0.0f, 1.0f), "",
                      k_smooth_20ms, Text::two_decimals())),
      pre(float_param("Reverb Pre-delay", 0.0f, plugkit::FloatRange::linear(0.0f, 0.25f), " ms",
                      plugkit::SmoothingStyle::none(), Text::milliseconds())) {}

// The two cuts are off at opposite ends: the low cut at its minimum, the high cut at its maximum.
// Each off point has to move with its range end. With the high cut's maximum raised to 22000 and
// the off point left at 20000, everything from 20000 up would read "Off".
EqParams::EqParams(const FxSettings& fx)
    : on("EQ On", fx.eq_mix > 0.0f),
      lcut(float_param("EQ Low Cut", fx.eq_low_cut,
                       plugkit::FloatRange::skewed(20.0f, 1000.0f, 0.25f), "", k_smooth_20ms,
                       Text::freq_or_off(20.0f))),
      lfreq(float_param("EQ Low Freq", fx.eq_low_freq,
                        plugkit::FloatRange::skewed(30.0f, 500.0f, 0.25f), "", k_smooth_20ms,
                        Text::freq())),
      lgain(float_param("EQ Low Gain", fx.eq_low_gain, plugkit::FloatRange::linear(-18.0f, 18.0f),
                        " dB", k_smooth_20ms, Text::two_decimals())),
      mfreq(float_param("EQ Mid Freq", fx.eq_mid_freq,
                        plugkit::FloatRange::skewed(100.0f, 10000.0f, 0.25f), "", k_smooth_20ms,
                        Text::freq())),
      mgain(float_param("EQ Mid Gain", fx.eq_mid_gain, plugkit::FloatRange::linear(-18.0f, 18.0f),
                        " dB", k_smooth_20ms, Text::two_decimals())),
      mq(float_param("EQ Mid Q", fx.eq_mid_q, plugkit::FloatRange::skewed(0.3f, 8.0f, 0.35355338f),
                     "", k_smooth_20ms, Text::two_decimals())),
      hfreq(float_param("EQ High Freq", fx.eq_high_freq,
                        plugkit::FloatRange::skewed(1000.0f, 16000.0f, 0.25f), "", k_smooth_20ms,
                        Text::freq())),
      hgain(float_param("EQ High Gain", fx.eq_high_gain, plugkit::FloatRange::linear(-18.0f, 18.0f),
                        " dB", k_smooth_20ms, Text::two_decimals())),
      hcut(float_param("EQ High Cut", fx.eq_high_cut,
                       plugkit::FloatRange::skewed(1000.0f, 20000.0f, 0.25f), "", k_smooth_20ms,
                       Text::freq_or_off(20000.0f))),
      mix(float_param("EQ Mix", fx.eq_mix, plugkit::FloatRange::linear(0.0f, 1.0f), "",
                      k_smooth_20ms, Text::two_decimals())) {}

// The brake is a plain switch whose default comes straight from fx, not from a comparison like the
// on switch. Balance is signed with 0 in the middle, and distance cannot go below 0.4 m.
RotaryParams::RotaryParams(const FxSettings& fx)
    : on("Rotary On", fx.rotary_mix > 0.0f),
      speed(make_enum_param<RotarySpeed>("Rotary Speed", fx.rotary_speed)),
      brake("Rotary Brake", fx.rotary_brake),
      dist(float_param("Rotary Distance", fx.rotary_distance,
                       plugkit::FloatRange::linear(0.4f, 2.0f), " m", k_smooth_200ms,
                       Text::two_decimals())),
      spread(float_param("Rotary Spread", fx.rotary_spread,
                         plugkit::FloatRange::linear(0.0f, 180.0f), "°", k_smooth_200ms,
                         Text::two_decimals())),
      bal(float_param("Rotary Balance", fx.rotary_balance, plugkit::FloatRange::linear(-1.0f, 1.0f),
                      "", k_smooth_20ms, Text::two_decimals())),
      mix(float_param("Rotary Mix", fx.rotary_mix, plugkit::FloatRange::linear(0.0f, 1.0f), "",
                      k_smooth_20ms, Text::two_decimals())) {}

// Gives the delay time in seconds for the chosen division, or no value when sync is at 0, leaving
// the caller to pick another time. Division 5 at 120 bpm is 60 / 120 = 0.5 s. Division 1 at 120
// bpm is 960 / 120 = 8 s, which is cut to the 2 s maximum.
std::optional<float> DelayParams::synced_time(float bpm) const noexcept {
  // 60 × the division's length in quarter notes, by sync value 1..12.
  static constexpr std::array<float, 12> k_beats{960.0f, 480.0f, 240.0f, 120.0f, 60.0f, 40.0f,
                                                 45.0f,  30.0f,  20.0f,  15.0f,  10.0f, 7.5f};
  const int division = sync.index();
  // Guards the table lookup at both ends, as sync value 1 maps to element 0.
  if (division < 1 || division > static_cast<int>(k_beats.size())) return std::nullopt;
  // A tempo below 1, zero and negative ones included, counts as 1, so the division cannot be by
  // zero. The isfinite test is needed because std::max(bpm, 1.0f) would return a NaN bpm
  // unchanged. At 1 bpm even the shortest entry gives 7.5 s, so such a tempo ends at the 2 s
  // maximum.
  const float tempo = std::isfinite(bpm) ? std::max(bpm, 1.0f) : 1.0f;
  const float seconds = k_beats[static_cast<std::size_t>(division - 1)] / tempo;
  // Fast tempos meet the lower limit: the last division at 500 bpm is 7.5 / 500 = 0.015 s and is
  // raised to 0.02.
  return std::clamp(seconds, time.range().min(), time.range().max());
}

// The slot number only goes into the name, so 3 gives "FX Slot 3". The default is passed on
// without a check against the 0 to 15 range.
FxSlotParams::FxSlotParams(int slot_number, int default_value)
    : kind(plugkit::IntParam("FX Slot " + std::to_string(slot_number), default_value,
                             plugkit::IntRange::linear(0, 15))
               .non_automatable()
               .hidden()) {}

// Both parameters share the 0 to 15 range of FxSlotParams but start at different values, 0 and 1.
FxPadParams::FxPadParams()
    : x(plugkit::IntParam("FX Pad X", 0, plugkit::IntRange::linear(0, 15))
            .non_automatable()
            .hidden()),
      y(plugkit::IntParam("FX Pad Y", 1, plugkit::IntRange::linear(0, 15))
            .non_automatable()
            .hidden()) {}

}  // namespace sigwork
