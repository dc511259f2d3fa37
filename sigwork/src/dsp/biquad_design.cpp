/*
 * Computes second-order filter coefficients, normalised so that a0 is 1, from a frequency, a gain
 * in dB and a Q. design_eq_band tries a design whose magnitude is matched at chosen frequencies,
 * and falls back to the trigonometric formulas of design_biquad when there is none, or when it has
 * no real or finite solution. All paths limit the frequency first and compute in double; only
 * design_biquad_f32 rounds, at the end.
 */
#include "sigwork/dsp/biquad_design.hpp"

#include <cmath>
#include <numbers>

#include "sigwork/dsp/numeric.hpp"

namespace sigwork {
namespace {

constexpr double k_pi = std::numbers::pi;
constexpr double k_sqrt2 = std::numbers::sqrt2;

// Centre or corner frequency limited to 10 Hz .. 0.49 fs.
double design_frequency(float freq, double fs) noexcept {
  // At 48 kHz this is 10 to 23520 Hz. The lower limit keeps sin(w / 2) above 0, which the matched
  // designs divide by.
  return clamp_or_low(static_cast<double>(freq), 10.0, 0.49 * fs);
}

double design_omega(float freq, double fs) noexcept {
  return 2.0 * k_pi * design_frequency(freq, fs) / fs;
}

bool all_finite(const BiquadCoefficients& c) noexcept {
  return std::isfinite(c.b0) && std::isfinite(c.b1) && std::isfinite(c.b2) && std::isfinite(c.a1) &&
         std::isfinite(c.a2);
}

// Places the poles by exponential mapping of the analogue ones, then solves the numerator for
// three conditions: gain 1 at 0 Hz, gain g at the centre, and zero slope there so that the peak
// falls on the centre.
std::optional<BiquadCoefficients> matched_peak(const BiquadDesign& design, double fs) noexcept {
  const double w = design_omega(design.freq, fs);
  const double g = std::pow(10.0, static_cast<double>(design.gain) / 20.0);
  const double q = max_or_floor(static_cast<double>(design.q), 0.1);
  const double zeta = 1.0 / (2.0 * q * std::sqrt(g));
  // Above a damping of 1 the poles are real and the cosine becomes a hyperbolic one. A q of 0.5 at
  // -12 dB gives a zeta of about 2 and takes that branch.
  const double c = zeta <= 1.0 ? std::cos(std::sqrt(1.0 - zeta * zeta) * w)
                               : std::cosh(std::sqrt(zeta * zeta - 1.0) * w);
  const double a1 = -2.0 * std::exp(-zeta * w) * c;
  const double a2 = std::exp(-2.0 * zeta * w);

  const double s = std::sin(w / 2.0);
  const double phi1 = s * s;
  const double phi0 = 1.0 - phi1;
  const double phi2 = 4.0 * phi0 * phi1;

  const double big_b0 = (1.0 + a1 + a2) * (1.0 + a1 + a2);
  const double big_a1 = (1.0 - a1 + a2) * (1.0 - a1 + a2);
  const double big_a2 = -4.0 * a2;
  // r1 is the squared numerator wanted at the centre, r2 its slope over phi1; big_b0 equals the
  // denominator's value at 0 Hz, hence gain 1 there.
  const double r1 = (big_b0 * phi0 + big_a1 * phi1 + big_a2 * phi2) * g * g;
  const double r2 = (big_a1 - big_b0 + 4.0 * (phi0 - phi1) * big_a2) * g * g;
  const double big_b2 = (r1 - r2 * phi1 - big_b0) / (4.0 * phi1 * phi1);
  const double big_b1 = r2 + big_b0 + 4.0 * (phi1 - phi0) * big_b2;
  if (big_b1 < 0.0) return std::nullopt;
  const double ww = (std::sqrt(big_b0) + std::sqrt(big_b1)) / 2.0;
  if (ww * ww + big_b2 < 0.0) return std::nullopt;

  BiquadCoefficients out;
  out.b0 = (ww + std::sqrt(ww * ww + big_b2)) / 2.0;
  out.b1 = (std::sqrt(big_b0) - std::sqrt(big_b1)) / 2.0;
  out.b2 = -big_b2 / (4.0 * out.b0);
  out.a1 = a1;
  out.a2 = a2;
  return out;
}

// Uses a fixed damping of 1 / sqrt(2), so design.q is not read. b2 is 0, and the two remaining
// coefficients meet two conditions: gain 1 at 0 Hz, as b0 + b1 equals l0, and a squared gain of
// 0.5 (-3 dB) at the corner.
std::optional<BiquadCoefficients> matched_low_pass(const BiquadDesign& design, double fs) noexcept {
  const double w = design_omega(design.freq, fs);
  const double c = std::cos(w / k_sqrt2);
  const double a1 = -2.0 * std::exp(-w / k_sqrt2) * c;
  const double a2 = std::exp(-k_sqrt2 * w);
  const double s = std::sin(w / 2.0);
  const double phi1 = s * s;
  const double phi0 = 1.0 - phi1;
  const double l0 = 1.0 + a1 + a2;
  const double big_b1 =
      (((1.0 - a1 + a2) * (1.0 - a1 + a2) * phi1 + l0 * l0 * phi0 - 16.0 * a2 * phi0 * phi1) * 0.5 -
       l0 * l0 * phi0) /
      phi1;
  if (big_b1 < 0.0) return std::nullopt;
  BiquadCoefficients out;
  out.b0 = (std::sqrt(big_b1) + l0) / 2.0;
  out.b1 = l0 - out.b0;
  out.b2 = 0.0;
  out.a1 = a1;
  out.a2 = a2;
  return out;
}

}  // namespace

BiquadCoefficients design_biquad(const BiquadDesign& design, float sample_rate) noexcept {
  const double fs = static_cast<double>(sample_rate);
  const double w = design_omega(design.freq, fs);
  // The square root of the linear gain: 12 dB gives about 2, and the shelves and the peak reach a
  // * a, about 4.
  const double a = std::pow(10.0, static_cast<double>(design.gain) / 40.0);
  const double c = std::cos(w);
  const double s = std::sin(w);
  BiquadCoefficients out;

  switch (design.kind) {
    case BiquadKind::HighPass:
    case BiquadKind::LowPass: {
      // Fixes Q at 1 / sqrt(2), the Butterworth response with -3 dB at the corner; design.q has no
      // effect here.
      const double alpha = s / k_sqrt2;
      const double a0 = 1.0 + alpha;
      out.a1 = -2.0 * c / a0;
      out.a2 = (1.0 - alpha) / a0;
      if (design.kind == BiquadKind::HighPass) {
        out.b0 = (1.0 + c) / 2.0 / a0;
        out.b1 = -(1.0 + c) / a0;
      } else {
        out.b0 = (1.0 - c) / 2.0 / a0;
        out.b1 = (1.0 - c) / a0;
      }
      out.b2 = out.b0;
      break;
    }
    case BiquadKind::LowShelf: {
      // The gain is a * a at 0 Hz and 1 at half the sample rate; the high shelf below has these
      // two ends exchanged.
      const double beta = 2.0 * std::sqrt(a) * s / k_sqrt2;
      const double a0 = (a + 1.0) + (a - 1.0) * c + beta;
      out.b0 = a * ((a + 1.0) - (a - 1.0) * c + beta) / a0;
      out.b1 = 2.0 * a * ((a - 1.0) - (a + 1.0) * c) / a0;
      out.b2 = a * ((a + 1.0) - (a - 1.0) * c - beta) / a0;
      out.a1 = -2.0 * ((a - 1.0) + (a + 1.0) * c) / a0;
      out.a2 = ((a + 1.0) + (a - 1.0) * c - beta) / a0;
      break;
    }
    case BiquadKind::HighShelf: {
      const double beta = 2.0 * std::sqrt(a) * s / k_sqrt2;
      const double a0 = (a + 1.0) - (a - 1.0) * c + beta;
      out.b0 = a * ((a + 1.0) + (a - 1.0) * c + beta) / a0;
      out.b1 = -2.0 * a * ((a - 1.0) + (a + 1.0) * c) / a0;
      out.b2 = a * ((a + 1.0) + (a - 1.0) * c - beta) / a0;
      out.a1 = 2.0 * ((a - 1.0) - (a + 1.0) * c) / a0;
      out.a2 = ((a + 1.0) - (a - 1.0) * c - beta) / a0;
      break;
    }
    case BiquadKind::Peak: {
      // alpha is multiplied by a above and divided by it below, so the opposite gain swaps
      // numerator and denominator: a cut exactly undoes a boost of the same size.
      const double alpha = s / (2.0 * max_or_floor(static_cast<double>(design.q), 0.1));
      const double a0 = 1.0 + alpha / a;
      out.b0 = (1.0 + alpha * a) / a0;
      out.b1 = -2.0 * c / a0;
      out.b2 = (1.0 - alpha * a) / a0;
      out.a1 = out.b1;
      out.a2 = (1.0 - alpha / a) / a0;
      break;
    }
  }
  return out;
}

BiquadCoefficientsF32 design_biquad_f32(const BiquadDesign& design, float sample_rate) noexcept {
  const BiquadCoefficients c = design_biquad(design, sample_rate);
  return {static_cast<float>(c.b0), static_cast<float>(c.b1), static_cast<float>(c.b2),
          static_cast<float>(c.a1), static_cast<float>(c.a2)};
}

std::optional<BiquadCoefficients> design_matched_shelf(float freq, float gain_db, float sample_rate,
                                                       bool high) noexcept {
  const double fs = static_cast<double>(sample_rate);
  const double g = std::pow(10.0, static_cast<double>(gain_db) / 20.0);
  // At a gain of 1 all three targets below would be 1 and c would become 0 / 0.
  if (std::fabs(1.0 - g) < 1e-6) return BiquadCoefficients{};

  // A low shelf is designed as a high shelf of the inverse gain and then scaled by g.
  const double f = high ? g : 1.0 / g;
  const double r = 1.0 / f;
  const double nu = design_frequency(freq, fs) / (fs / 2.0);
  const double nu2 = nu * nu;
  const double nu4 = nu2 * nu2;

  // Two matching points besides half the sample rate, as fractions of it. For nu = 0.5 they are
  // about 0.68 and 0.36; even at the highest nu, 0.98, both stay below 1.
  const double h0 = nu / std::sqrt(1.543 * nu2 + 0.16);
  const double h1 = nu / std::sqrt(3.806 * nu2 + 0.947);
  const double l = std::sin(h0 * k_pi / 2.0);
  const double m = std::sin(h1 * k_pi / 2.0);
  const double l2 = l * l;
  const double m2 = m * m;
  const double h0_4 = h0 * h0 * h0 * h0;
  const double h1_4 = h1 * h1 * h1 * h1;

  // Squared target gains at half the sample rate, h0 and h1. The curve starts at 1, passes f at
  // the corner and tends to f * f: with f = 4 and nu = 0.5, t0 is 4.0625 / 0.3125 = 13, on the way
  // to 16.
  const double t0 = (f + nu4) / (r + nu4);
  const double t1 = (f * h0_4 + nu4) / (r * h0_4 + nu4);
  const double w = (f * h1_4 + nu4) / (r * h1_4 + nu4);

  const double big_a0 = (1.0 - m2) * (w - 1.0);
  const double big_a1 = (1.0 - l2) * (t1 - 1.0);
  const double big_t0 = (t0 - t1) * l2 * l2;
  const double big_t1 = (t0 - w) * m2 * m2;

  // With phi = sin^2(w / 2), the squared denominator is (1 - phi)(1 + c phi) + d phi^2 up to
  // scale, and the numerator has t0 * d for d. The ratio is thus 1 at phi = 0 and t0 at phi = 1; c
  // and d are solved to give t1 at l2 and w at m2.
  const double c =
      (big_t1 * big_a1 - big_t0 * big_a0) / (-big_t1 * l2 * big_a1 - big_t0 * m2 * big_a0);
  const double d = big_a1 * (1.0 + l2 * c) / big_t0;
  if (d < 0.0 || t0 * d < 0.0) return std::nullopt;

  const double f0 = (std::sqrt(t0 * d) + 1.0) / 2.0;
  const double f1 = (std::sqrt(d) + 1.0) / 2.0;
  const double e0 = (c - t0 * d) / 4.0;
  const double e1 = (c - d) / 4.0;
  if (f0 * f0 + e0 < 0.0 || f1 * f1 + e1 < 0.0) return std::nullopt;

  const double p0 = (std::sqrt(f0 * f0 + e0) + f0) / 2.0;
  const double p1 = (std::sqrt(f1 * f1 + e1) + f1) / 2.0;
  const double big_l = 1.0 / p1;
  // The numerator sums to k and the denominator to big_l, so the gain at 0 Hz is 1 for a high
  // shelf and g for a low one.
  const double k = high ? big_l : big_l * g;

  BiquadCoefficients out;
  out.b0 = p0 * k;
  out.b1 = (1.0 - f0) * k;
  out.b2 = (-e0 / 4.0) / p0 * k;
  out.a1 = (1.0 - f1) * big_l;
  out.a2 = (-e1 / 4.0) * big_l * big_l;
  return out;
}

BiquadCoefficients design_eq_band(const BiquadDesign& design, float sample_rate) noexcept {
  std::optional<BiquadCoefficients> matched;
  switch (design.kind) {
    case BiquadKind::HighPass:
      break;
    case BiquadKind::LowShelf:
      matched = design_matched_shelf(design.freq, design.gain, sample_rate, false);
      break;
    case BiquadKind::HighShelf:
      matched = design_matched_shelf(design.freq, design.gain, sample_rate, true);
      break;
    case BiquadKind::Peak:
      matched = matched_peak(design, static_cast<double>(sample_rate));
      break;
    case BiquadKind::LowPass:
      matched = matched_low_pass(design, static_cast<double>(sample_rate));
      break;
  }
  // A comparison with NaN is false, so NaN passes the negative-value tests of the matched designs
  // and has to be caught here.
  if (matched && all_finite(*matched)) return *matched;
  return design_biquad(design, sample_rate);
}

}  // namespace sigwork
