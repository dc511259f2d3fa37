#include "sigwork/synthesis/busbar/stage_filter.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <type_traits>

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

// The lane tests and selections below read the same for one double (the masks are then
// integers) and for a vector of doubles (integer vectors).
template <typename T>
auto finite(T v) noexcept {
  return (v > -k_no_load) & (v < k_no_load);
}

template <typename T>
auto rest_mask(const StageLadder<T>& s) noexcept {
  const T zero{};
  return (s.history[0] == zero) & (s.history[1] == zero) & (s.history[2] == zero) &
         (s.node_v[0] == zero) & (s.node_v[1] == zero) & (s.node_v[2] == zero);
}

template <typename M>
bool every_lane(M mask) noexcept {
  if constexpr (std::is_arithmetic_v<M>) {
    return mask != 0;
  } else {
    for (std::size_t i = 0; i < sizeof(M) / sizeof(mask[0]); ++i) {
      if (!mask[i]) return false;
    }
    return true;
  }
}

// The node voltages and history currents after one finite input sample on a ladder of
// `Sections` sections (2 or 3), by back substitution of the eliminated nodal system.
template <std::size_t Sections, typename T>
void solve(StageLadder<T>& s, T x) noexcept {
  const T w1 = s.diag_inv[0] * (s.input_g * x + s.history[0]);
  if constexpr (Sections == 3) {
    const T w2 = s.diag_inv[1] * (s.history[1] - s.coupling[0] * w1);
    s.node_v[2] = s.diag_inv[2] * (s.history[2] - s.coupling[1] * w2);
    s.node_v[1] = w2 - s.back_coef[1] * s.node_v[2];
  } else {
    s.node_v[1] = s.diag_inv[1] * (s.history[1] - s.coupling[0] * w1);
  }
  s.node_v[0] = w1 - s.back_coef[0] * s.node_v[1];
  for (std::size_t k = 0; k < Sections; ++k) {
    const T h = 2.0 * s.cap_g[k] * s.node_v[k] - s.history[k];
    s.history[k] = ((h > -k_history_flush) & (h < k_history_flush)) ? T{} : h;
  }
}

// Only absurd component jumps (farads of capacitance) can drive the state past the double
// range; the ladder then restarts from silence instead of staying poisoned.
template <std::size_t Sections>
double solved_output(StageLadder<double>& s, double x) noexcept {
  solve<Sections>(s, x);
  if (!std::isfinite(s.node_v[Sections - 1]) || !std::isfinite(s.history[Sections - 1])) {
    s.history.fill(0.0);
    s.node_v.fill(0.0);
    return 0.0;
  }
  return s.node_v[Sections - 1];
}

// Calls f on each pair of matching values (coefficients and state) of two ladders.
template <typename A, typename B, typename F>
void for_each_value(A& a, B& b, F f) noexcept {
  f(a.input_g, b.input_g);
  for (std::size_t k = 0; k < 3; ++k) {
    f(a.cap_g[k], b.cap_g[k]);
    f(a.diag_inv[k], b.diag_inv[k]);
    f(a.history[k], b.history[k]);
    f(a.node_v[k], b.node_v[k]);
  }
  for (std::size_t k = 0; k < 2; ++k) {
    f(a.back_coef[k], b.back_coef[k]);
    f(a.coupling[k], b.coupling[k]);
  }
}

template <typename Pack>
double lane_value(const Pack& pack, std::size_t i) noexcept {
  std::array<double, sizeof(Pack) / sizeof(double)> v;
  std::memcpy(v.data(), &pack, sizeof pack);
  return v[i];
}

template <typename Pack>
void set_lane_value(Pack& pack, std::size_t i, double x) noexcept {
  std::array<double, sizeof(Pack) / sizeof(double)> v;
  std::memcpy(v.data(), &pack, sizeof pack);
  v[i] = x;
  std::memcpy(&pack, v.data(), sizeof pack);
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
  StageLadder<double>& l = ladder_;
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

  l.input_g = 1.0 / (c.source_r + c.series_r[0]);
  for (std::size_t k = 0; k < n; ++k) {
    const double g = e * fs * c.shunt_c[k];
    l.history[k] += (g - l.cap_g[k]) * l.node_v[k];
    l.cap_g[k] = g;
  }
  for (std::size_t k = 0; k + 1 < n; ++k) l.coupling[k] = -1.0 / c.series_r[k + 1];

  // Forward elimination of the tridiagonal nodal system; g_k is the conductance of R(k+1).
  const double g2 = 1.0 / c.series_r[1];
  l.diag_inv[0] = 1.0 / (l.input_g + g2 + l.cap_g[0]);
  l.back_coef[0] = -l.diag_inv[0] * g2;
  if (n == 3) {
    const double g3 = 1.0 / c.series_r[2];
    l.diag_inv[1] = 1.0 / (g2 + g3 + l.cap_g[1] - g2 * (l.diag_inv[0] * g2));
    l.back_coef[1] = -l.diag_inv[1] * g3;
    l.diag_inv[2] = 1.0 / (g3 + load_g + l.cap_g[2] - g3 * (l.diag_inv[1] * g3));
  } else {
    l.diag_inv[1] = 1.0 / (g2 + load_g + l.cap_g[1] - g2 * (l.diag_inv[0] * g2));
  }
}

void StageFilter::clear() noexcept {
  ladder_.history.fill(0.0);
  ladder_.node_v.fill(0.0);
}

double StageFilter::process(double x) noexcept {
  if (!std::isfinite(x)) x = 0.0;
  // Silence into a ladder at rest gives exact silence and leaves it at rest.
  if (x == 0.0 && at_rest()) return 0.0;
  return sections_ == 3 ? solved_output<3>(ladder_, x) : solved_output<2>(ladder_, x);
}

bool StageFilter::at_rest() const noexcept {
  // Entries beyond the sections in use stay 0.
  return every_lane(rest_mask(ladder_));
}

StageFilterBank::StageFilterBank(const std::array<StageFilter, k_lanes>& ladders) noexcept
    : filters_(ladders) {
  for (std::size_t k = 0; k < k_lanes; ++k) store_lane(k, filters_[k].ladder_);
}

StageFilter StageFilterBank::lane(std::size_t k) const noexcept {
  StageFilter f = filters_[k];
  for_each_value(f.ladder_, packs_[k / k_width],
                 [k](double& one, const Pack& pack) { one = lane_value(pack, k % k_width); });
  return f;
}

void StageFilterBank::store_lane(std::size_t k, const StageLadder<double>& ladder) noexcept {
  for_each_value(ladder, packs_[k / k_width],
                 [k](const double& one, Pack& pack) { set_lane_value(pack, k % k_width, one); });
}

void StageFilterBank::set_params(std::size_t lane_index, float source_r,
                                 const std::array<float, 3>& series_r,
                                 const std::array<float, 3>& shunt_c, float load_r) noexcept {
  StageFilter f = lane(lane_index);
  f.set_params(source_r, series_r, shunt_c, load_r);
  store_lane(lane_index, f.ladder_);
  filters_[lane_index] = f;
}

void StageFilterBank::clear() noexcept {
  for (StageLadder<Pack>& s : packs_) {
    s.history.fill(Pack{});
    s.node_v.fill(Pack{});
  }
}

bool StageFilterBank::at_rest() const noexcept {
  for (const StageLadder<Pack>& s : packs_) {
    if (!every_lane(rest_mask(s))) return false;
  }
  return true;
}

void StageFilterBank::process(const Samples& in, Samples& out) noexcept {
  constexpr Pack rest_zero{};
  for (std::size_t p = 0; p < packs_.size(); ++p) {
    StageLadder<Pack>& s = packs_[p];
    Pack x;
    std::memcpy(&x, &in[p * k_width], sizeof x);
    x = finite(x) ? x : Pack{};
    // Per lane, as StageFilter::process: silence into a lane at rest leaves it as it was and
    // gives 0; a lane whose state left the double range is cleared and gives 0.
    const auto rest = (x == Pack{}) & rest_mask(s);
    if (every_lane(rest)) {
      std::memcpy(&out[p * k_width], &rest_zero, sizeof rest_zero);
      continue;
    }
    const std::array<Pack, 3> history = s.history;
    const std::array<Pack, 3> node_v = s.node_v;
    solve<3>(s, x);
    const auto kept = finite(s.node_v[2]) & finite(s.history[2]);
    if (!every_lane(kept & (rest == 0))) {
      for (std::size_t k = 0; k < 3; ++k) {
        s.history[k] = rest ? history[k] : kept ? s.history[k] : Pack{};
        s.node_v[k] = rest ? node_v[k] : kept ? s.node_v[k] : Pack{};
      }
    }
    const Pack y = rest ? Pack{} : s.node_v[2];
    std::memcpy(&out[p * k_width], &y, sizeof y);
  }
}

}  // namespace sigwork
