#include "sigwork/synthesis/busbar/stage_filter.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>

#include "sigwork/dsp/cpu_features.hpp"
#include "sigwork/dsp/numeric.hpp"

// These functions' AVX and AVX-512 forms are only ever inlined into the clones, so the calling
// convention of wide vectors never comes up.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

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
// integers) and for a vector of doubles (integer vectors). Each is a single comparison, which
// the AVX-512 clone keeps in a mask register (GCC splits a combination of two into lanes).

// The bit patterns of a double's or a vector's lanes.
template <std::size_t Bytes>
struct LaneBits {
  using type = std::uint64_t;
};
#if defined(__GNUC__)
template <>
struct LaneBits<16> {
  using type = std::uint64_t __attribute__((vector_size(16)));
};
template <>
struct LaneBits<32> {
  using type = std::uint64_t __attribute__((vector_size(32)));
};
template <>
struct LaneBits<64> {
  using type = std::uint64_t __attribute__((vector_size(64)));
};
#endif

template <typename T>
typename LaneBits<sizeof(T)>::type bits(T v) noexcept {
  return std::bit_cast<typename LaneBits<sizeof(T)>::type>(v);
}

template <typename T>
T magnitude(T v) noexcept {
  return std::bit_cast<T>(bits(v) & (~std::uint64_t{0} >> 1));
}

// v - v is NaN for an infinity or a NaN, else 0.
template <typename T>
auto finite(T v) noexcept {
  return v - v == T{};
}

bool rest(const StageLadder<double>& s) noexcept {
  return s.history[0] == 0.0 && s.history[1] == 0.0 && s.history[2] == 0.0 && s.node_v[0] == 0.0 &&
         s.node_v[1] == 0.0 && s.node_v[2] == 0.0;
}

// Whether some lane of the bit patterns v has a bit set: the halves are or-ed together until
// one lane is left, in as many vector operations as halvings.
template <typename B>
bool any_bit(B v) noexcept {
  if constexpr (sizeof(B) == sizeof(std::uint64_t)) {
    return v != 0;
  } else {
    using Half = typename LaneBits<sizeof(B) / 2>::type;
    Half low;
    Half high;
    std::memcpy(&low, &v, sizeof low);
    std::memcpy(&high, reinterpret_cast<const char*>(&v) + sizeof low, sizeof high);
    return any_bit(low | high);
  }
}

// The node voltages and history currents after one finite input sample on a ladder of
// `Sections` sections (2 or 3), by back substitution of the eliminated nodal system.
template <std::size_t Sections, typename T>
void solve_nodes(StageLadder<T>& s, T x) noexcept {
  const T w1 = s.diag_inv[0] * (s.input_g * x + s.history[0]);
  if constexpr (Sections == 3) {
    const T w2 = s.diag_inv[1] * (s.history[1] - s.coupling[0] * w1);
    s.node_v[2] = s.diag_inv[2] * (s.history[2] - s.coupling[1] * w2);
    s.node_v[1] = w2 - s.back_coef[1] * s.node_v[2];
  } else {
    s.node_v[1] = s.diag_inv[1] * (s.history[1] - s.coupling[0] * w1);
  }
  s.node_v[0] = w1 - s.back_coef[0] * s.node_v[1];
}

template <typename T>
T history_step(const StageLadder<T>& s, std::size_t k) noexcept {
  return 2.0 * s.cap_g[k] * s.node_v[k] - s.history[k];
}

template <typename T>
T flushed_history(T h) noexcept {
  return magnitude(h) < k_history_flush ? T{} : h;
}

template <std::size_t Sections, typename T>
void solve(StageLadder<T>& s, T x) noexcept {
  solve_nodes<Sections>(s, x);
  for (std::size_t k = 0; k < Sections; ++k) s.history[k] = flushed_history(history_step(s, k));
}

// solve<3> for a run, where each history current feeds the next sample at once. The flush
// only changes a current below the threshold that is not +0 already, which a branch that is
// all but never taken tests off that chain.
template <typename T>
void solve_in_run(StageLadder<T>& s, T x) noexcept {
  solve_nodes<3>(s, x);
  const std::array<T, 3> h{history_step(s, 0), history_step(s, 1), history_step(s, 2)};
  typename LaneBits<sizeof(T)>::type below{};
  for (const T current : h) below |= bits(magnitude(current) < k_history_flush ? current : T{});
  if (!any_bit(below)) {
    s.history = h;
  } else {
    for (std::size_t k = 0; k < 3; ++k) s.history[k] = flushed_history(h[k]);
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

using Samples = StageFilterBank::Samples;
using LaneValues = StageFilterBank::LaneValues;

#if defined(__GNUC__)
using Pack2 = double __attribute__((vector_size(16)));
using Pack4 = double __attribute__((vector_size(32)));
using Pack8 = double __attribute__((vector_size(64)));
#else
using Pack2 = double;
using Pack4 = double;
using Pack8 = double;
#endif

// The bank's lanes through a run, Pack's width at a time, the packs held in registers. A lane
// at rest fed silence solves to exact zeros, which StageFilter::process keeps by not solving:
// its coefficients come from float components within the floors, so they are finite (every
// diagonal strictly positive) and every product with the zero state is +0. The padding lanes
// are such lanes. So only a whole bank at rest is worth skipping, and only a lane that left the
// double range needs clearing.
template <typename Pack>
void run_packs(StageLadder<LaneValues>& stored, std::span<const Samples> in,
               std::span<Samples> out) noexcept {
  constexpr std::size_t width = sizeof(Pack) / sizeof(double);
  constexpr std::size_t packs = (StageFilterBank::k_lanes + width - 1) / width;
  static_assert(packs * width <= StageFilterBank::k_stored_lanes);
  using Bits = typename LaneBits<sizeof(Pack)>::type;
  // Clears the padding lanes that the last pack may end in.
  Bits live{};
  if constexpr (StageFilterBank::k_lanes % width != 0) {
    for (std::size_t l = 0; l < StageFilterBank::k_lanes % width; ++l) live[l] = ~std::uint64_t{0};
  }
  std::array<StageLadder<Pack>, packs> s;
  for (std::size_t p = 0; p < packs; ++p) {
    for_each_value(s[p], stored, [p](Pack& pack, const LaneValues& lanes) {
      std::memcpy(&pack, &lanes[p * width], sizeof pack);
    });
  }
  const std::size_t n = std::min(in.size(), out.size());
  for (std::size_t i = 0; i < n; ++i) {
    std::array<Pack, packs> x{};
    // Sign bits aside, every value of a bank at rest fed silence is 0.
    Bits stirred{};
    for (std::size_t p = 0; p < packs; ++p) {
      std::memcpy(&x[p], &in[i][p * width], sizeof(Pack));
      if constexpr (StageFilterBank::k_lanes % width != 0) {
        if (p + 1 == packs) x[p] = std::bit_cast<Pack>(bits(x[p]) & live);
      }
      x[p] = finite(x[p]) ? x[p] : Pack{};
      stirred |= bits(x[p]);
      for (std::size_t k = 0; k < 3; ++k) stirred |= bits(s[p].history[k]) | bits(s[p].node_v[k]);
    }
    if (!any_bit(stirred << 1)) {
      out[i].fill(0.0);
      continue;
    }
    // NaN in a lane whose last node voltage or history current left the double range, else
    // +0.
    Pack escaped{};
    for (std::size_t p = 0; p < packs; ++p) {
      solve_in_run(s[p], x[p]);
      escaped += (s[p].node_v[2] - s[p].node_v[2]) + (s[p].history[2] - s[p].history[2]);
    }
    if (any_bit(bits(escaped))) {
      for (std::size_t p = 0; p < packs; ++p) {
        const auto kept = finite((s[p].node_v[2] - s[p].node_v[2]) + s[p].history[2]);
        for (std::size_t k = 0; k < 3; ++k) {
          s[p].history[k] = kept ? s[p].history[k] : Pack{};
          s[p].node_v[k] = kept ? s[p].node_v[k] : Pack{};
        }
      }
    }
    for (std::size_t p = 0; p < packs; ++p) {
      std::memcpy(&out[i][p * width], &s[p].node_v[2], sizeof(Pack));
    }
    std::fill(out[i].begin() + packs * width, out[i].end(), 0.0);
  }
  for (std::size_t p = 0; p < packs; ++p) {
    for_each_value(s[p], stored, [p](const Pack& pack, LaneValues& lanes) {
      std::memcpy(&lanes[p * width], &pack, sizeof pack);
    });
  }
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
  return rest(ladder_);
}

StageFilterBank::StageFilterBank(const std::array<StageFilter, k_lanes>& ladders,
                                 Width widest) noexcept
    : filters_(ladders) {
  for (std::size_t k = 0; k < k_lanes; ++k) store_lane(k, filters_[k].ladder_);
  if (widest == Width::avx512 && cpu_has_avx512()) {
    width_ = Width::avx512;
  } else if (widest != Width::sse2 && cpu_has_avx2()) {
    width_ = Width::avx2;
  }
}

StageFilter StageFilterBank::lane(std::size_t k) const noexcept {
  StageFilter f = filters_[k];
  for_each_value(f.ladder_, ladders_,
                 [k](double& one, const LaneValues& lanes) { one = lanes[k]; });
  return f;
}

void StageFilterBank::store_lane(std::size_t k, const StageLadder<double>& ladder) noexcept {
  for_each_value(ladder, ladders_, [k](const double& one, LaneValues& lanes) { lanes[k] = one; });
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
  ladders_.history.fill(LaneValues{});
  ladders_.node_v.fill(LaneValues{});
}

bool StageFilterBank::at_rest() const noexcept {
  for (std::size_t k = 0; k < k_lanes; ++k) {
    for (std::size_t j = 0; j < 3; ++j) {
      if (ladders_.history[j][k] != 0.0 || ladders_.node_v[j][k] != 0.0) return false;
    }
  }
  return true;
}

void StageFilterBank::process(const Samples& in, Samples& out) noexcept {
  process_run(std::span(&in, 1), std::span(&out, 1));
}

void StageFilterBank::process_run(std::span<const Samples> in, std::span<Samples> out) noexcept {
  switch (width_) {
    case Width::avx512:
      return run_avx512(in, out);
    case Width::avx2:
      return run_avx2(in, out);
    default:
      return run_packs<Pack2>(ladders_, in, out);
  }
}

SIGWORK_AVX2_CLONE void StageFilterBank::run_avx2(std::span<const Samples> in,
                                                  std::span<Samples> out) noexcept {
  run_packs<Pack4>(ladders_, in, out);
}

SIGWORK_AVX512_CLONE void StageFilterBank::run_avx512(std::span<const Samples> in,
                                                      std::span<Samples> out) noexcept {
  run_packs<Pack8>(ladders_, in, out);
}

}  // namespace sigwork
