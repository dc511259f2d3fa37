#pragma once
// The EQ effect: low cut, low shelf, mid peak, high shelf and high cut in series per
// channel, in double precision, each band fading in and out over 10 ms. Audio thread;
// `eq_band_settings` and `eq_response_db` are pure and also serve the editor's EQ curve.

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "sigwork/dsp/biquad_design.hpp"
#include "sigwork/dsp/stereo_sample.hpp"
#include "sigwork/effects/fx_settings.hpp"

namespace sigwork {

// The nine band values of the EQ fields of FxSettings (mix excluded), Hz and dB.
struct EqValues {
  float low_cut = 20.0f;
  float low_freq = 120.0f;
  float low_gain = 0.0f;
  float mid_freq = 1000.0f;
  float mid_gain = 0.0f;
  float mid_q = 1.0f;
  float high_freq = 6000.0f;
  float high_gain = 0.0f;
  float high_cut = 20000.0f;

  static EqValues from(const FxSettings& settings) noexcept;

  // Exact comparison: a NaN value never compares equal, so it always counts as a change.
  bool operator==(const EqValues&) const = default;
};

inline constexpr std::size_t k_eq_band_count = 5;

// Band designs in band order (low cut, low shelf, mid, high shelf, high cut); an empty
// entry is a band that the values switch off.
using EqBandSettings = std::array<std::optional<BiquadDesign>, k_eq_band_count>;

EqBandSettings eq_band_settings(const EqValues& values) noexcept;

// Response in dB at `freq` of the fully wet EQ (mix and band fades ignored); -0 dB when no
// band is on.
float eq_response_db(const EqValues& values, float freq, float sample_rate) noexcept;

class EqUnit {
 public:
  explicit EqUnit(float sample_rate) noexcept;

  // Every band inactive, settings to be read again on the next sample.
  void reset() noexcept;

  // One stereo sample with the EQ fields of `settings`; input limited to +-100 (non-finite
  // input counts as 0), eq_mix clamped to 0..1 (non-finite counts as 0). While every input
  // since the reset had bit-identical channels only the left sections run (the right ones
  // would hold the same states); they hand their states over when the channels first differ.
  StereoSample process(StereoSample in, const FxSettings& settings) noexcept;
  // Most samples one process_run call takes.
  static constexpr std::size_t k_max_run = 32;
  // out[i] = process(in[i], *settings[i]) for each i in turn, the same results and the same
  // state after; a run whose band settings stand, its channels alike throughout or the
  // right one running on its own, goes band by band. Takes the first min(sizes, k_max_run)
  // samples.
  void process_run(std::span<const StereoSample> in, std::span<const FxSettings* const> settings,
                   std::span<StereoSample> out) noexcept;

 private:
  struct Band {
    std::optional<BiquadDesign> design;  // empty: no filter
    BiquadCoefficients coefficients{};
    std::array<std::array<double, 2>, 2> state{};  // [channel][s1, s2]
    double fade = 0.0;
    bool fading_out = false;
  };

  void take_settings(const EqValues& values) noexcept;
  using RunValues = std::array<double, k_max_run>;
  // Each band in turn over the first n samples of a run (the right channel too when stereo).
  template <bool stereo>
  void run_bands(std::size_t n, RunValues& l, RunValues& r) noexcept;
  // A band's fade one sample on; false (and the band cleared) once it has faded out.
  bool move_fade(Band& band) const noexcept;
  // The input limited to +-100 (non-finite: 0) and the mix kept in 0..1 (non-finite: 0).
  static double limited(float x) noexcept;
  static double mix_of(const FxSettings& settings) noexcept;
  static double run_section(const BiquadCoefficients& c, std::array<double, 2>& state,
                            double x) noexcept;

  bool settings_seen_ = false;
  bool right_follows_ = true;  // the right sections' states are those of the left ones
  EqValues last_settings_{};
  std::array<Band, k_eq_band_count> bands_{};
  double fade_step_ = 0.0;
  float sample_rate_ = 0.0f;
};

}  // namespace sigwork
