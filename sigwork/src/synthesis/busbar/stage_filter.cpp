#include "sigwork/synthesis/busbar/stage_filter.hpp"

#include <cmath>
#include <limits>
#include <numbers>

#include "sigwork/dsp/numeric.hpp"

namespace sigwork {
namespace {

constexpr double k_min_r = 0.001;
constexpr double k_min_c = 1e-15;
constexpr double k_history_flush = 1e-200;
constexpr double k_no_load = std::numeric_limits<double>::infinity();

// The components that construction starts from before bounding: everything at its floor.
StageComponents floor_components() noexcept {
  StageComponents c;
  c.series_r.fill(k_min_r);
  c.shunt_c.fill(k_min_c);
  c.load_r = k_no_load;
  return c;
}

double kept_or(double wanted, double current) noexcept {
  return std::isfinite(wanted) ? wanted : current;
}

}  // namespace

StageFilter::StageFilter(std::size_t sections, double sample_rate) noexcept
    : sections_(sections),
      sample_rate_(std::isfinite(sample_rate) ? max_or_floor(sample_rate, 8000.0) : 8000.0),
      components_(floor_components()) {}

StageFilter StageFilter::three_section(float source_r, const std::array<float, 3>& series_r,
                                       const std::array<float, 3>& shunt_c, float load_r,
                                       float sample_rate) noexcept {
  StageFilter f(3, static_cast<double>(sample_rate));
  StageComponents c;
  c.source_r = source_r;
  for (std::size_t k = 0; k < 3; ++k) {
    c.series_r[k] = series_r[k];
    c.shunt_c[k] = shunt_c[k];
  }
  c.load_r = load_r;
  c.prewarp_hz = 0.0;
  f.store_components(c, floor_components());
  f.update_coefficients();
  return f;
}

StageFilter StageFilter::two_section(double source_r, const std::array<double, 2>& series_r,
                                     const std::array<double, 2>& shunt_c, double load_r,
                                     double prewarp_hz, float sample_rate) noexcept {
  StageFilter f(2, static_cast<double>(sample_rate));
  StageComponents c = floor_components();
  c.source_r = source_r;
  c.series_r = {series_r[0], series_r[1], k_min_r};
  c.shunt_c = {shunt_c[0], shunt_c[1], k_min_c};
  c.load_r = load_r;
  c.prewarp_hz = prewarp_hz;
  StageComponents fallback = floor_components();
  fallback.prewarp_hz = 0.0;
  f.store_components(c, fallback);
  f.update_coefficients();
  return f;
}

void StageFilter::store_components(const StageComponents& wanted,
                                   const StageComponents& fallback) noexcept {
  components_.source_r = max_or_floor(kept_or(wanted.source_r, fallback.source_r), 0.0);
  for (std::size_t k = 0; k < k_max_sections; ++k) {
    components_.series_r[k] =
        max_or_floor(kept_or(wanted.series_r[k], fallback.series_r[k]), k_min_r);
    components_.shunt_c[k] = max_or_floor(kept_or(wanted.shunt_c[k], fallback.shunt_c[k]), k_min_c);
  }
  // A load that is not finite (or a NaN) means no load; infinity passes the floor unchanged.
  components_.load_r =
      std::isfinite(wanted.load_r) ? max_or_floor(wanted.load_r, k_min_r) : k_no_load;
  components_.prewarp_hz = kept_or(wanted.prewarp_hz, fallback.prewarp_hz);
}

void StageFilter::set_params(float source_r, const std::array<float, 3>& series_r,
                             const std::array<float, 3>& shunt_c, float load_r) noexcept {
  StageComponents c = components_;
  c.source_r = source_r;
  for (std::size_t k = 0; k < 3; ++k) {
    c.series_r[k] = series_r[k];
    c.shunt_c[k] = shunt_c[k];
  }
  c.load_r = load_r;
  set_components(c);
}

void StageFilter::set_components(const StageComponents& components) noexcept {
  const StageComponents current = components_;
  store_components(components, current);
  update_coefficients();
}

void StageFilter::update_coefficients() noexcept {
  const StageComponents& c = components_;
  const double fs = sample_rate_;
  double e = 2.0;
  if (c.prewarp_hz > 0.0) {
    const double limit = 0.45 * fs;
    const double f = std::isnan(limit) ? c.prewarp_hz : std::min(c.prewarp_hz, limit);
    const double theta = std::numbers::pi * f / fs;
    e = 2.0 * theta / std::tan(theta);
  }
  const std::size_t n = sections_;
  const double load_g = std::isinf(c.load_r) ? 0.0 : 1.0 / c.load_r;

  input_g_ = 1.0 / (c.source_r + c.series_r[0]);
  for (std::size_t k = 0; k < n; ++k) {
    const double g = e * fs * c.shunt_c[k];
    history_[k] += (g - cap_g_[k]) * node_v_[k];
    cap_g_[k] = g;
  }
  for (std::size_t k = 0; k + 1 < n; ++k) coupling_[k] = -1.0 / c.series_r[k + 1];

  // Forward elimination of the tridiagonal nodal system; g_k is the conductance of R(k+1).
  const double g2 = 1.0 / c.series_r[1];
  diag_inv_[0] = 1.0 / (input_g_ + g2 + cap_g_[0]);
  back_coef_[0] = -diag_inv_[0] * g2;
  if (n == 3) {
    const double g3 = 1.0 / c.series_r[2];
    diag_inv_[1] = 1.0 / (g2 + g3 + cap_g_[1] - g2 * (diag_inv_[0] * g2));
    back_coef_[1] = -diag_inv_[1] * g3;
    diag_inv_[2] = 1.0 / (g3 + load_g + cap_g_[2] - g3 * (diag_inv_[1] * g3));
  } else {
    diag_inv_[1] = 1.0 / (g2 + load_g + cap_g_[1] - g2 * (diag_inv_[0] * g2));
  }
}

void StageFilter::clear() noexcept {
  history_.fill(0.0);
  node_v_.fill(0.0);
}

double StageFilter::process(double x) noexcept {
  if (!std::isfinite(x)) x = 0.0;
  // Silence into a ladder at rest gives exact silence and leaves it at rest.
  if (x == 0.0 && at_rest()) return 0.0;
  return sections_ == 3 ? solve<3>(x) : solve<2>(x);
}

bool StageFilter::at_rest() const noexcept {
  // Entries beyond the sections in use stay 0.
  return history_[0] == 0.0 && history_[1] == 0.0 && history_[2] == 0.0 && node_v_[0] == 0.0 &&
         node_v_[1] == 0.0 && node_v_[2] == 0.0;
}

template <std::size_t Sections>
double StageFilter::solve(double x) noexcept {
  const double w1 = diag_inv_[0] * (input_g_ * x + history_[0]);
  if constexpr (Sections == 3) {
    const double w2 = diag_inv_[1] * (history_[1] - coupling_[0] * w1);
    node_v_[2] = diag_inv_[2] * (history_[2] - coupling_[1] * w2);
    node_v_[1] = w2 - back_coef_[1] * node_v_[2];
  } else {
    node_v_[1] = diag_inv_[1] * (history_[1] - coupling_[0] * w1);
  }
  node_v_[0] = w1 - back_coef_[0] * node_v_[1];
  for (std::size_t k = 0; k < Sections; ++k) {
    const double s = 2.0 * cap_g_[k] * node_v_[k] - history_[k];
    history_[k] = std::fabs(s) < k_history_flush ? 0.0 : s;
  }
  // Only absurd component jumps (farads of capacitance) can drive the state past the double
  // range; the ladder then restarts from silence instead of staying poisoned.
  if (!std::isfinite(node_v_[Sections - 1]) || !std::isfinite(history_[Sections - 1])) {
    clear();
    return 0.0;
  }
  return node_v_[Sections - 1];
}

}  // namespace sigwork
