#include "sigwork/synthesis/busbar/tone_generator.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <span>
#include <type_traits>

#include "sigwork/dsp/cpu_features.hpp"
#include "sigwork/dsp/numeric.hpp"
#include "sigwork/dsp/random.hpp"

namespace sigwork {
namespace {

constexpr double k_default_lowest_hz = 32.70319566257483;
// Margin of the band limit above each octave's top semitone, on top of the vibrato's largest
// deviation.
constexpr double k_table_headroom = 1.1228751682139324;

double sanitized_lowest_hz(double hz) noexcept {
  return std::isfinite(hz) && hz >= 1.0 && hz <= 1000.0 ? hz : k_default_lowest_hz;
}

std::size_t sanitized_octaves(std::uint8_t octaves) noexcept {
  return octaves == 0 ? 1 : std::min<std::size_t>(octaves, ToneGenerator::k_max_octaves);
}

std::uint32_t to_u32_saturated(double x) noexcept {
  return saturating_trunc<std::uint32_t>(x);
}

constexpr float k_empty_table = 0.0f;

#if defined(__GNUC__)
// The vectors of the tone generator's pulse runs, Width lanes of 32 bits.
template <std::size_t Width>
struct PulseLanes;
template <>
struct PulseLanes<4> {
  using U32 = std::uint32_t __attribute__((vector_size(16)));
  using I32 = std::int32_t __attribute__((vector_size(16)));
  using F32 = float __attribute__((vector_size(16)));
  using U64 = std::uint64_t __attribute__((vector_size(16)));
};
template <>
struct PulseLanes<8> {
  using U32 = std::uint32_t __attribute__((vector_size(32)));
  using I32 = std::int32_t __attribute__((vector_size(32)));
  using F32 = float __attribute__((vector_size(32)));
  using U64 = std::uint64_t __attribute__((vector_size(32)));
};
#endif

#if defined(__GNUC__)
// Rows r[k] become the columns: r[k][i] swaps with r[i][k].
void transpose(PulseLanes<4>::F32 (&r)[4]) noexcept {
  using F32x4 = PulseLanes<4>::F32;
  const F32x4 t0 = __builtin_shufflevector(r[0], r[1], 0, 4, 1, 5);
  const F32x4 t1 = __builtin_shufflevector(r[0], r[1], 2, 6, 3, 7);
  const F32x4 t2 = __builtin_shufflevector(r[2], r[3], 0, 4, 1, 5);
  const F32x4 t3 = __builtin_shufflevector(r[2], r[3], 2, 6, 3, 7);
  r[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
  r[1] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
  r[2] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
  r[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}
void transpose(PulseLanes<8>::F32 (&r)[8]) noexcept {
  using F32x8 = PulseLanes<8>::F32;
  // Pairs of rows interleaved, then pairs of pairs, each within the 128-bit halves; the
  // halves swapped last.
  const F32x8 t0 = __builtin_shufflevector(r[0], r[1], 0, 8, 1, 9, 4, 12, 5, 13);
  const F32x8 t1 = __builtin_shufflevector(r[0], r[1], 2, 10, 3, 11, 6, 14, 7, 15);
  const F32x8 t2 = __builtin_shufflevector(r[2], r[3], 0, 8, 1, 9, 4, 12, 5, 13);
  const F32x8 t3 = __builtin_shufflevector(r[2], r[3], 2, 10, 3, 11, 6, 14, 7, 15);
  const F32x8 t4 = __builtin_shufflevector(r[4], r[5], 0, 8, 1, 9, 4, 12, 5, 13);
  const F32x8 t5 = __builtin_shufflevector(r[4], r[5], 2, 10, 3, 11, 6, 14, 7, 15);
  const F32x8 t6 = __builtin_shufflevector(r[6], r[7], 0, 8, 1, 9, 4, 12, 5, 13);
  const F32x8 t7 = __builtin_shufflevector(r[6], r[7], 2, 10, 3, 11, 6, 14, 7, 15);
  const F32x8 u0 = __builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
  const F32x8 u1 = __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
  const F32x8 u2 = __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
  const F32x8 u3 = __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
  const F32x8 u4 = __builtin_shufflevector(t4, t6, 0, 1, 8, 9, 4, 5, 12, 13);
  const F32x8 u5 = __builtin_shufflevector(t4, t6, 2, 3, 10, 11, 6, 7, 14, 15);
  const F32x8 u6 = __builtin_shufflevector(t5, t7, 0, 1, 8, 9, 4, 5, 12, 13);
  const F32x8 u7 = __builtin_shufflevector(t5, t7, 2, 3, 10, 11, 6, 7, 14, 15);
  r[0] = __builtin_shufflevector(u0, u4, 0, 1, 2, 3, 8, 9, 10, 11);
  r[1] = __builtin_shufflevector(u1, u5, 0, 1, 2, 3, 8, 9, 10, 11);
  r[2] = __builtin_shufflevector(u2, u6, 0, 1, 2, 3, 8, 9, 10, 11);
  r[3] = __builtin_shufflevector(u3, u7, 0, 1, 2, 3, 8, 9, 10, 11);
  r[4] = __builtin_shufflevector(u0, u4, 4, 5, 6, 7, 12, 13, 14, 15);
  r[5] = __builtin_shufflevector(u1, u5, 4, 5, 6, 7, 12, 13, 14, 15);
  r[6] = __builtin_shufflevector(u2, u6, 4, 5, 6, 7, 12, 13, 14, 15);
  r[7] = __builtin_shufflevector(u3, u7, 4, 5, 6, 7, 12, 13, 14, 15);
}
#endif

// What the pulses of one vector read: the shift into their octave, the pulse width's
// threshold, and the table's index shift, fraction mask and fraction scale. U and F are one
// value for every lane or a vector of them (lanes of different octaves).
template <typename U, typename F>
struct PulseReads {
  U octave;
  U threshold;
  U shift;
  U frac_mask;
  F frac_scale;
};
using SharedReads = PulseReads<std::uint32_t, float>;

// The reads of one octave (a ToneGenerator::StepTable) at its pulse threshold.
template <typename StepTable>
SharedReads octave_reads(std::size_t octave, std::uint32_t threshold,
                         const StepTable& table) noexcept {
  return {static_cast<std::uint32_t>(octave), threshold, table.shift, table.frac_mask,
          table.frac_scale};
}

#if defined(__GNUC__)
// The pulse outputs of the phases of `phase`, the sawtooth minus itself delayed by the pulse
// width. Each read is a + (b - a) * frac with frac = (phase's low bits) * 2^-shift, as
// OctaveTable::read. The frac values are below 2^31, so the signed conversion gives the same
// float as the unsigned one. Lanes 0..3 read the table at `low`, lanes 4..7 the one at
// `high` (eight outputs from any 1 + 8 * m on span two octaves only there, so the table's
// place costs no vector addition); four lanes read `low`. The table reads stay scalar (baseline
// x86-64 has no gather, and the gathers of AVX2 and AVX-512 are slower than these loads), the same
// operations in the same order per lane as pulse() below. (Vectors of eight are passed by
// reference: a function built without AVX would pass them by value differently.)
template <std::size_t Width, typename U, typename F>
void pulses(const float* low, const float* high, const typename PulseLanes<Width>::U32& phase,
            const PulseReads<U, F>& reads, typename PulseLanes<Width>::F32& out) noexcept {
  static_assert(Width == 4 || Width == 8);
  using U32s = typename PulseLanes<Width>::U32;
  using I32s = typename PulseLanes<Width>::I32;
  using F32s = typename PulseLanes<Width>::F32;
  using U64s = typename PulseLanes<Width>::U64;
  using F32x4 = float __attribute__((vector_size(16)));
  using F64x2 = double __attribute__((vector_size(16)));
  // The sample pairs at the two indices packed in `indices` (low half first) as [a, b, a, b]:
  // two 64-bit loads into one vector. Taking the indices as one 64-bit half of an index
  // vector moves half the lane extraction to integer shifts.
  const auto two_pairs = [](const float* samples, std::uint64_t indices) noexcept {
    static_assert(std::endian::native == std::endian::little);
    double x;
    double y;
    std::memcpy(&x, &samples[static_cast<std::uint32_t>(indices)], sizeof x);
    std::memcpy(&y, &samples[indices >> 32], sizeof y);
    const F64x2 pair{x, y};
    F32x4 both;
    std::memcpy(&both, &pair, sizeof both);
    return both;
  };
  // Every lane's sample a and the next one b.
  const auto read = [&](const U32s& index, F32s& a, F32s& b) noexcept {
    U64s pairs;
    std::memcpy(&pairs, &index, sizeof pairs);
    if constexpr (Width == 4) {
      const F32x4 r01 = two_pairs(low, pairs[0]);
      const F32x4 r23 = two_pairs(low, pairs[1]);
      a = __builtin_shufflevector(r01, r23, 0, 2, 4, 6);
      b = __builtin_shufflevector(r01, r23, 1, 3, 5, 7);
    } else {
      // Lanes 0..3 and 4..7 in the two halves, so that the split stays within each half.
      const F32s r0145 = __builtin_shufflevector(two_pairs(low, pairs[0]),
                                                 two_pairs(high, pairs[2]), 0, 1, 2, 3, 4, 5, 6, 7);
      const F32s r2367 = __builtin_shufflevector(two_pairs(low, pairs[1]),
                                                 two_pairs(high, pairs[3]), 0, 1, 2, 3, 4, 5, 6, 7);
      a = __builtin_shufflevector(r0145, r2367, 0, 2, 8, 10, 4, 6, 12, 14);
      b = __builtin_shufflevector(r0145, r2367, 1, 3, 9, 11, 5, 7, 13, 15);
    }
  };
  const U32s p = phase << reads.octave;
  const U32s q = p - reads.threshold;
  const F32s fp =
      __builtin_convertvector(__builtin_convertvector(p & reads.frac_mask, I32s), F32s) *
      reads.frac_scale;
  const F32s fq =
      __builtin_convertvector(__builtin_convertvector(q & reads.frac_mask, I32s), F32s) *
      reads.frac_scale;
  F32s pa;
  F32s pb;
  F32s qa;
  F32s qb;
  read(p >> reads.shift, pa, pb);
  read(q >> reads.shift, qa, qb);
  out = (pa + (pb - pa) * fp) - (qa + (qb - qa) * fq);
}

// The Width values of `values` from `index` on as one vector.
template <typename Vector, typename Values>
void load_lanes(Vector& out, const Values& values, std::size_t index) noexcept {
  static_assert(sizeof values[index] == sizeof out[0]);
  std::memcpy(&out, &values[index], sizeof out);
}
#else
float pulse(const float* samples, std::uint32_t phase, const SharedReads& reads) noexcept {
  const std::uint32_t p = phase << reads.octave;
  const std::uint32_t q = p - reads.threshold;
  const float* sp = &samples[p >> reads.shift];
  const float* sq = &samples[q >> reads.shift];
  const float fp =
      static_cast<float>(static_cast<std::int32_t>(p & reads.frac_mask)) * reads.frac_scale;
  const float fq =
      static_cast<float>(static_cast<std::int32_t>(q & reads.frac_mask)) * reads.frac_scale;
  return (sp[0] + (sp[1] - sp[0]) * fp) - (sq[0] + (sq[1] - sq[0]) * fq);
}
#endif

// One sample's phase step of a master: its increment bent by the vibrato deviation.
std::uint32_t phase_step(std::uint32_t increment, float deviation) noexcept {
  const float bend = static_cast<float>(increment) * deviation;
  return increment + static_cast<std::uint32_t>(saturating_trunc<std::int32_t>(bend));
}

// OctaveTable::read with the table's constants taken once. An empty table reads as one zero
// sample; a one-sample table (or a shift outside 1..31) reads its first sample at every phase.
class TableReader {
 public:
  explicit TableReader(const OctaveTable& table) noexcept {
    if (table.samples.empty()) return;
    samples_ = table.samples.data();
    if (table.shift == 0 || table.shift >= 32) return;
    // Masking keeps the index inside the table even for a length that is not a power of two.
    mask_ = static_cast<std::uint32_t>(table.samples.size() - 1);
    shift_ = table.shift;
    frac_mask_ = (1u << shift_) - 1u;
    frac_scale_ = 1.0f / static_cast<float>(1u << shift_);  // 2^-shift, exact
  }

  float operator()(std::uint32_t phase) const noexcept {
    const std::uint32_t idx = phase >> shift_;
    const float a = samples_[idx & mask_];
    const float b = samples_[(idx + 1) & mask_];
    // Below 2^31, so the signed conversion gives the same float as the unsigned one.
    const auto frac_bits = static_cast<std::int32_t>(phase & frac_mask_);
    const float frac = static_cast<float>(frac_bits) * frac_scale_;
    return a + (b - a) * frac;
  }

 private:
  const float* samples_ = &k_empty_table;
  std::uint32_t mask_ = 0;
  std::uint32_t shift_ = 31;
  std::uint32_t frac_mask_ = 0;
  float frac_scale_ = 0.0f;
};

}  // namespace

float OctaveTable::read(std::uint32_t phase) const noexcept {
  return TableReader(*this)(phase);
}

std::vector<float> fourier_saw_table(std::uint32_t partials, std::size_t length) {
  std::vector<float> out(length, 0.0f);
  if (length == 0) return out;
  // sin(2 pi k i / L) = sine[(k * i) mod L]: one table of sines instead of h * L calls.
  std::vector<double> sine(length);
  for (std::size_t m = 0; m < length; ++m) {
    sine[m] =
        std::sin(2.0 * std::numbers::pi * static_cast<double>(m) / static_cast<double>(length));
  }
  for (std::size_t i = 0; i < length; ++i) {
    double sum = 0.0;
    std::size_t index = 0;
    for (std::uint32_t k = 1; k <= partials; ++k) {
      index += i;  // stays below 2 * length, so one subtraction wraps it
      if (index >= length) index -= length;
      sum += sine[index] / static_cast<double>(k);
    }
    out[i] = static_cast<float>(-0.6366197723675814 * sum);
  }
  return out;
}

OctaveTable build_wavetable(std::uint32_t partials, std::size_t length) {
  OctaveTable table;
  table.samples = fourier_saw_table(partials, length);
  table.partials = partials;
  table.shift =
      32u - static_cast<std::uint32_t>(std::countr_zero(std::max<std::size_t>(length, 1)));
  return table;
}

std::vector<OctaveTable> build_octave_wavetables(const ToneGenerator& generator,
                                                 std::size_t first_octave, std::size_t end_octave,
                                                 double band_limit_hz, double headroom) {
  std::vector<OctaveTable> tables;
  for (std::size_t o = first_octave; o < end_octave; ++o) {
    const double top_hz = std::exp2(static_cast<double>(o) + 11.0 / 12.0) * generator.lowest_hz();
    std::uint32_t partials = to_u32_saturated(std::floor(band_limit_hz / (top_hz * headroom)));
    if (partials > 4095) partials = 4096;
    if (partials == 0) partials = 1;
    const std::size_t wanted = std::bit_ceil(static_cast<std::size_t>(32) * partials);
    const std::size_t length = std::clamp<std::size_t>(wanted, 2048, 65536);
    tables.push_back(build_wavetable(partials, length));
  }
  return tables;
}

std::optional<std::size_t> key_divider_octave(const ToneGeneratorConfig& config,
                                              std::int32_t note) {
  const double base = sanitized_lowest_hz(config.lowest_hz);
  const std::int64_t lowest =
      saturating_trunc<std::uint32_t>(std::round(12.0 * std::log2(base / 440.0) + 69.0));
  const std::int64_t d = static_cast<std::int64_t>(note) - lowest;
  if (d < 0) return std::nullopt;
  const std::int64_t octave = d / 12;
  const std::int64_t semitone = d % 12;
  if (octave >= static_cast<std::int64_t>(sanitized_octaves(config.octaves))) return std::nullopt;
  return static_cast<std::size_t>(1 + 12 * octave + semitone);
}

ToneGenerator::ToneGenerator(float sample_rate, const ToneGeneratorConfig& config,
                             std::uint32_t seed)
    : sample_rate_(max_or_floor(static_cast<double>(sample_rate), 8000.0)),
      lowest_hz_(sanitized_lowest_hz(config.lowest_hz)),
      max_deviation_(clamp_or_low(config.max_deviation, 0.0f, 1.0f)),
      octave_count_(sanitized_octaves(config.octaves)) {
  for (std::size_t j = 0; j < k_semitones; ++j) {
    const std::uint64_t z = splitmix64_first(static_cast<std::uint64_t>(seed) ^ (j + 1));
    phases_[j] = static_cast<std::uint32_t>(z >> 32);
  }
  track_coef_.fill(1.0f);
  avx2_ = cpu_has_avx2();
  deferred_.assign(k_max_settle, 0.0f);
  update_pulse_thresholds(0.5f, 0.0f);
  rebuild_tables();
}

double ToneGenerator::note_frequency(std::size_t octave, std::size_t semitone) const noexcept {
  return std::exp2(static_cast<double>(semitone) / 12.0 + static_cast<double>(octave)) *
         lowest_hz_ * reference_hz_ / 440.0 *
         std::exp2(static_cast<double>(note_detune_[semitone]) / 1200.0);
}

void ToneGenerator::set_reference_pitch(float hz) noexcept {
  if (!std::isfinite(hz)) return;
  reference_hz_ = std::clamp(static_cast<double>(hz), 400.0, 480.0);
  update_increments();
}

void ToneGenerator::set_note_detune(const std::array<float, k_semitones>& cents) noexcept {
  for (std::size_t j = 0; j < k_semitones; ++j) {
    note_detune_[j] = std::isfinite(cents[j]) ? std::clamp(cents[j], -50.0f, 50.0f) : 0.0f;
  }
  update_increments();
}

void ToneGenerator::update_pulse_thresholds(float pulse, float spread) noexcept {
  if (!std::isfinite(pulse) || !std::isfinite(spread)) return;
  complete_outputs();
  const float n = static_cast<float>(std::max<std::size_t>(octave_count_, 2) - 1);
  for (std::size_t o = 0; o < k_max_octaves; ++o) {
    const float w = std::clamp(pulse + (static_cast<float>(o) / n - 0.5f) * spread, 0.05f, 0.95f);
    pulse_threshold_[o] = to_u32_saturated(static_cast<double>(w) * 4294967296.0);
  }
  update_output_reads();
}

void ToneGenerator::compute_tracking_coefficients() noexcept {
  float slowest = 1.0f;
  for (std::size_t i = 0; i < octave_count_; ++i) {
    for (std::size_t j = 0; j < k_semitones; ++j) {
      const double f = note_frequency(i, j);
      const double k = -std::expm1(-2.0 * std::numbers::pi * static_cast<double>(track_amount_) *
                                   f / sample_rate_);
      track_coef_[1 + 12 * i + j] = static_cast<float>(std::clamp(k, 0.0, 1.0));
      slowest = std::min(slowest, track_coef_[1 + 12 * i + j]);
    }
  }
  // A start error (at most 4.5, twice the largest pulse) shrinks by 1 - k per sample; below
  // 2^-27 it lies under the float resolution of the outputs.
  const double settle =
      slowest > 0.0f
          ? std::ceil(std::log(0x1p-27 / 4.5) / std::log1p(-static_cast<double>(slowest)))
          : std::numeric_limits<double>::infinity();
  settle_samples_ =
      settle <= static_cast<double>(k_max_settle) ? static_cast<std::size_t>(settle) : 0;
}

void ToneGenerator::update_tracking_coefficients(float amount) noexcept {
  if (!std::isfinite(amount)) return;
  complete_outputs();
  if (amount <= 0.0f) {
    tracking_on_ = false;
    track_amount_ = 0.0f;
    settle_samples_ = 0;
    return;
  }
  if (!tracking_on_) {
    // The low pass starts from every output of the last tick, including octaves outside the
    // range.
    complete_outputs();
    tracking_on_ = true;
    track_state_ = outputs_;
  }
  track_amount_ = std::clamp(amount, 0.001f, 1000.0f);
  compute_tracking_coefficients();
}

void ToneGenerator::update_increments() noexcept {
  complete_outputs();  // a deferred replay steps with the increments it was recorded with
  for (std::size_t j = 0; j < k_semitones; ++j) {
    increments_[j] = to_u32_saturated(note_frequency(0, j) / sample_rate_ * 4294967296.0);
  }
  if (tracking_on_) compute_tracking_coefficients();
}

ToneGenerator::StepTable ToneGenerator::append_step_table(const OctaveTable& table,
                                                          std::vector<float>& samples) {
  const std::span<const float> source = table.samples.empty()
                                            ? std::span<const float>(&k_empty_table, 1)
                                            : std::span<const float>(table.samples);
  StepTable out;
  out.offset = samples.size();
  std::size_t mask = 0;
  if (!table.samples.empty() && table.shift != 0 && table.shift < 32) {
    mask = source.size() - 1;
    out.shift = table.shift;
    out.frac_mask = (1u << out.shift) - 1u;
    out.frac_scale = 1.0f / static_cast<float>(1u << out.shift);  // 2^-shift, exact
  }
  // phase >> shift takes 2^(32 - shift) values; each reads its two samples through the mask
  // as OctaveTable::read does, whatever the table's length.
  const std::size_t entries = (std::size_t{1} << (32 - out.shift)) + 1;
  for (std::size_t i = 0; i < entries; ++i) samples.push_back(source[i & mask]);
  return out;
}

void ToneGenerator::update_output_reads() noexcept {
  if (step_tables_.empty()) return;
  for (std::size_t g = 0; g < k_outputs; ++g) {
    const std::size_t octave = std::min((g - 1) / k_semitones, step_tables_.size() - 1);
    const StepTable& table = step_tables_[octave];
    output_reads_.octave[g] = static_cast<std::uint32_t>(octave);
    output_reads_.threshold[g] = pulse_threshold_[octave];
    output_reads_.shift[g] = table.shift;
    output_reads_.frac_mask[g] = table.frac_mask;
    output_reads_.offset[g] = static_cast<std::uint32_t>(table.offset);
    output_reads_.frac_scale[g] = table.frac_scale;
  }
}

void ToneGenerator::rebuild_tables() {
  complete_outputs();
  const double band_limit = std::min(0.45 * sample_rate_, 20000.0);
  const double headroom = (1.0 + static_cast<double>(max_deviation_)) * k_table_headroom;
  tables_ = build_octave_wavetables(*this, 0, octave_count_, band_limit, headroom);
  step_tables_.clear();
  step_samples_.clear();
  for (const OctaveTable& table : tables_) {
    step_tables_.push_back(append_step_table(table, step_samples_));
  }
  update_output_reads();
  track_state_.fill(0.0f);
  update_increments();
}

void ToneGenerator::set_octave_range(std::size_t first, std::size_t end) noexcept {
  complete_outputs();
  first_octave_ = std::min(first, k_max_octaves);
  end_octave_ = std::clamp(end, first_octave_, k_max_octaves);
}

bool ToneGenerator::computes_octave(std::size_t octave) const noexcept {
  return tracking_on_ || (octave >= first_octave_ && octave < end_octave_);
}

void ToneGenerator::complete_outputs() noexcept {
  if (!outputs_pending_) return;
  if (deferred_count_ > 0) {
    replay_deferred();
  } else {
    compute_octaves(false);
  }
  outputs_pending_ = false;
}

bool ToneGenerator::defers() const noexcept {
  return tracking_on_ && settle_samples_ > 0 && first_octave_ == end_octave_;
}

void ToneGenerator::replay_deferred() noexcept {
  const std::size_t count = std::min(deferred_count_, settle_samples_);
  const std::size_t first = (deferred_next_ + k_max_settle - count) % k_max_settle;
  // Back to the phases before the replayed samples: the same steps, subtracted (wrapping).
  for (std::size_t n = 0; n < count; ++n) {
    const float deviation = deferred_[(first + n) % k_max_settle];
    for (std::size_t j = 0; j < k_semitones; ++j) {
      phases_[j] -= phase_step(increments_[j], deviation);
    }
  }
  // Every octave is computed while the low pass is on; when more samples were deferred than
  // are replayed, the low pass starts from its last state and settles on the way.
  for (std::size_t n = 0; n < count; ++n) {
    advance_phases(deferred_[(first + n) % k_max_settle]);
    compute_octaves(true);
    track_outputs();
  }
  deferred_count_ = 0;
}

std::uint32_t ToneGenerator::octave_bits(bool computed) const noexcept {
  std::uint32_t bits = 0;
  for (std::size_t o = 0; o < k_max_octaves; ++o) {
    if (computes_octave(o) == computed) bits |= 1u << o;
  }
  return bits;
}

void ToneGenerator::compute_octaves(bool computed) noexcept {
  if (avx2_) {
    compute_octave_bits_avx2(octave_bits(computed));
  } else {
    compute_octave_bits(octave_bits(computed));
  }
}

void ToneGenerator::compute_octave_bits(std::uint32_t octave_bits) noexcept {
  static_assert(k_semitones % 4 == 0);
  const std::size_t octaves = std::min(step_tables_.size(), k_max_octaves);
  for (std::size_t o = 0; o < octaves; ++o) {
    if ((octave_bits >> o & 1u) == 0) continue;
    const StepTable& table = step_tables_[o];
    const float* samples = &step_samples_[table.offset];
    const SharedReads reads = octave_reads(o, pulse_threshold_[o], table);
#if defined(__GNUC__)
    for (std::size_t j = 0; j < k_semitones; j += 4) {
      PulseLanes<4>::U32 phase;
      std::memcpy(&phase, &phases_[j], sizeof phase);
      PulseLanes<4>::F32 out;
      pulses<4>(samples, samples, phase, reads, out);
      std::memcpy(&outputs_[1 + 12 * o + j], &out, sizeof out);
    }
#else
    for (std::size_t j = 0; j < k_semitones; ++j) {
      outputs_[1 + 12 * o + j] = pulse(samples, phases_[j], reads);
    }
#endif
  }
}

SIGWORK_AVX2_CLONE void ToneGenerator::compute_octave_bits_avx2(
    std::uint32_t octave_bits) noexcept {
  compute_octave_bits(octave_bits);
}

template <std::size_t Width>
void ToneGenerator::tracked_group(std::size_t g, std::size_t frames, float* lanes) noexcept {
  const std::size_t end = computed_end();
  if (g >= end) return;
  std::array<bool, Width> stored{};
  for (std::size_t l = 0; l < Width; ++l) stored[l] = g + l < end;
  const std::size_t first_semitone = (g - 1) % k_semitones;
#if defined(__GNUC__)
  using U32s = typename PulseLanes<Width>::U32;
  using F32s = typename PulseLanes<Width>::F32;
  static_assert(k_phase_row >= k_semitones + 4 && k_max_run % Width == 0);
  // From 1 + 8 * m on, eight outputs start at semitone 0, 8 or 4: the halves of the vector
  // lie within one octave each, and four outputs within one.
  static_assert(k_semitones == 12);
  const float* low = &step_samples_[output_reads_.offset[g]];
  const float* high = &step_samples_[output_reads_.offset[g + Width / 2]];
  F32s coef;
  F32s state;
  load_lanes(coef, track_coef_, g);
  load_lanes(state, track_state_, g);
  using Reads = std::conditional_t<Width == 8, PulseReads<U32s, F32s>, SharedReads>;
  Reads reads;
  if constexpr (Width == 8) {
    const OutputReads& o = output_reads_;
    load_lanes(reads.octave, o.octave, g);
    load_lanes(reads.threshold, o.threshold, g);
    load_lanes(reads.shift, o.shift, g);
    load_lanes(reads.frac_mask, o.frac_mask, g);
    load_lanes(reads.frac_scale, o.frac_scale, g);
  } else {
    const std::size_t octave = (g - 1) / k_semitones;
    reads = octave_reads(octave, pulse_threshold_[octave], step_tables_[octave]);
  }
  for (std::size_t i = 0; i < frames; i += Width) {
    // Unrolled, so that the rows stay in registers.
    F32s r[Width];
#pragma GCC unroll 8
    for (std::size_t k = 0; k < Width; ++k) {
      U32s phase;
      load_lanes(phase, phase_rows_, (i + k) * k_phase_row + first_semitone);
      pulses<Width>(low, high, phase, reads, r[k]);
      state += (r[k] - state) * coef;
      r[k] = state;
    }
    transpose(r);
    for (std::size_t l = 0; l < Width; ++l) {
      if (stored[l]) std::memcpy(&lanes[(g + l) * k_max_run + i], &r[l], sizeof r[l]);
    }
  }
  // The states and outputs as the run's last tick leaves them (the steps past the run are
  // dropped).
  for (std::size_t l = 0; l < Width; ++l) {
    if (stored[l]) track_state_[g + l] = outputs_[g + l] = lanes[(g + l) * k_max_run + frames - 1];
  }
#else
  for (std::size_t l = 0; l < Width; ++l) {
    if (!stored[l]) continue;
    const std::size_t octave = (g + l - 1) / k_semitones;
    const StepTable& table = step_tables_[octave];
    const SharedReads reads = octave_reads(octave, pulse_threshold_[octave], table);
    for (std::size_t i = 0; i < frames; ++i) {
      const std::uint32_t phase = phase_rows_[i * k_phase_row + first_semitone + l];
      const float x = pulse(&step_samples_[table.offset], phase, reads);
      track_state_[g + l] += (x - track_state_[g + l]) * track_coef_[g + l];
      lanes[(g + l) * k_max_run + i] = track_state_[g + l];
    }
    outputs_[g + l] = track_state_[g + l];
  }
#endif
}

template <std::size_t Width>
void ToneGenerator::untracked_rows(std::uint32_t octave_bits, std::size_t frames,
                                   float* lanes) noexcept {
  static_assert(k_max_run % Width == 0);
  const std::size_t count = (frames + Width - 1) / Width * Width;
  // The phases semitone-major, so that a vector is one output through Width samples.
  std::array<std::uint32_t, k_phase_row * k_max_run> columns;
#if defined(__GNUC__)
  // Width by Width blocks transposed as float bits (moves only, so every bit stays).
  static_assert(k_phase_row % Width == 0 && k_semitones % 4 == 0);
  for (std::size_t i = 0; i < count; i += Width) {
    for (std::size_t j = 0; j < k_semitones; j += Width) {
      typename PulseLanes<Width>::F32 r[Width];
#pragma GCC unroll 8
      for (std::size_t k = 0; k < Width; ++k)
        load_lanes(r[k], phase_rows_, (i + k) * k_phase_row + j);
      transpose(r);
#pragma GCC unroll 8
      for (std::size_t k = 0; k < Width; ++k) {
        std::memcpy(&columns[(j + k) * k_max_run + i], &r[k], sizeof r[k]);
      }
    }
  }
#else
  for (std::size_t j = 0; j < k_semitones; ++j) {
    for (std::size_t i = 0; i < count; ++i) {
      columns[j * k_max_run + i] = phase_rows_[i * k_phase_row + j];
    }
  }
#endif
  const std::size_t octaves = std::min(step_tables_.size(), k_max_octaves);
  for (std::size_t o = 0; o < octaves; ++o) {
    if ((octave_bits >> o & 1u) == 0) continue;
    const StepTable& table = step_tables_[o];
    const float* samples = &step_samples_[table.offset];
    const SharedReads reads = octave_reads(o, pulse_threshold_[o], table);
    for (std::size_t j = 0; j < k_semitones; ++j) {
      float* row = &lanes[(1 + 12 * o + j) * k_max_run];
#if defined(__GNUC__)
      for (std::size_t i = 0; i < count; i += Width) {
        typename PulseLanes<Width>::U32 phase;
        typename PulseLanes<Width>::F32 out;
        load_lanes(phase, columns, j * k_max_run + i);
        pulses<Width>(samples, samples, phase, reads, out);
        std::memcpy(&row[i], &out, sizeof out);
      }
#else
      for (std::size_t i = 0; i < count; ++i) {
        row[i] = pulse(samples, columns[j * k_max_run + i], reads);
      }
#endif
    }
  }
}

template <std::size_t Width>
void ToneGenerator::pulse_run(std::uint32_t octave_bits, std::size_t frames,
                              float* lanes) noexcept {
  if (!tracking_on_) {
    untracked_rows<Width>(octave_bits, frames, lanes);
    return;
  }
  // Every octave is computed while the low pass is on. Rows 1 .. computed_end - 1 get this
  // run's pulses; every other output tracks the value it holds, as a tick without its octave
  // does. From a track state's second step on, its input is the state itself: s + (s - s) * k
  // is s again (or +0 for -0, NaN for an infinity), so no later sample moves it.
  const std::size_t computed = computed_end();
  for (std::size_t g = 0; g < k_outputs; ++g) {
    if (g >= 1 && g < computed) continue;
    for (std::size_t i = 0; i < frames; ++i) {
      if (i < 2) {
        track_state_[g] += (outputs_[g] - track_state_[g]) * track_coef_[g];
        outputs_[g] = track_state_[g];
      }
      lanes[g * k_max_run + i] = outputs_[g];
    }
  }
  // Groups of Width outputs, and of four where the 108 do not divide by Width.
  constexpr std::size_t end = 1 + k_semitones * k_max_octaves;
  static_assert(k_semitones % 4 == 0);
  std::size_t g = 1;
  for (; g + Width <= end; g += Width) tracked_group<Width>(g, frames, lanes);
  for (; g < end; g += 4) tracked_group<4>(g, frames, lanes);
}

SIGWORK_AVX2_CLONE void ToneGenerator::pulse_run_avx2(std::uint32_t octave_bits, std::size_t frames,
                                                      float* lanes) noexcept {
  pulse_run<8>(octave_bits, frames, lanes);
}

void ToneGenerator::advance_phases(float deviation) noexcept {
  if (deviation == 0.0f) {  // no bend: every delta below is 0
    for (std::size_t j = 0; j < k_semitones; ++j) phases_[j] += increments_[j];
    return;
  }
  for (std::size_t j = 0; j < k_semitones; ++j) phases_[j] += phase_step(increments_[j], deviation);
}

void ToneGenerator::advance_phase_run(std::span<const float> deviations) noexcept {
  // A row of steps (phase_step lane by lane) at a time, added to the phases in order. The
  // lanes past the twelfth repeat the first four masters' steps, so they hold the same phases.
  static_assert(k_phase_row % 4 == 0 && k_max_run % 8 == 0);
  const std::size_t padded = (deviations.size() + 7) / 8 * 8;
#if defined(__GNUC__)
  using F32x4 = float __attribute__((vector_size(16)));
  using I32x4 = std::int32_t __attribute__((vector_size(16)));
  using U32x4 = std::uint32_t __attribute__((vector_size(16)));
  constexpr std::size_t vectors = k_phase_row / 4;
  U32x4 increment[vectors];
  F32x4 scale[vectors];
  U32x4 phase[vectors];
  for (std::size_t v = 0; v < vectors; ++v) {
    for (std::size_t l = 0; l < 4; ++l) {
      const std::size_t j = (4 * v + l) % k_semitones;
      increment[v][l] = increments_[j];
      scale[v][l] = static_cast<float>(increments_[j]);
      phase[v][l] = phases_[j];
    }
  }
  // An increment is below 2^32, so with every deviation within +-1/4 (and none NaN) each
  // bend lies within +-2^30, where saturating_trunc is the plain truncation.
  const bool plain = std::all_of(deviations.begin(), deviations.end(),
                                 [](float d) noexcept { return std::fabs(d) <= 0.25f; });
  for (std::size_t i = 0; i < padded; ++i) {
    const float deviation = i < deviations.size() ? deviations[i] : 0.0f;
#pragma GCC unroll 4
    for (std::size_t v = 0; v < vectors; ++v) {
      const F32x4 bend = scale[v] * deviation;
      I32x4 delta;
      if (plain) {
        delta = __builtin_convertvector(bend, I32x4);
      } else {
        // saturating_trunc<std::int32_t>: NaN to 0, the limits beyond them, the rest
        // truncated (converted from 0 where it would overflow).
        const I32x4 high = bend >= 0x1p31f;
        const I32x4 low = bend <= -0x1p31f;
        const I32x4 special = high | low | (bend != bend);
        const I32x4 truncated = __builtin_convertvector(
            std::bit_cast<F32x4>(std::bit_cast<I32x4>(bend) & ~special), I32x4);
        delta = (truncated & ~(high | low)) | (high & std::numeric_limits<std::int32_t>::max()) |
                (low & std::numeric_limits<std::int32_t>::lowest());
      }
      phase[v] += increment[v] + std::bit_cast<U32x4>(delta);
      std::memcpy(&phase_rows_[i * k_phase_row + 4 * v], &phase[v], sizeof phase[v]);
    }
  }
#else
  std::array<std::uint32_t, k_semitones> phase = phases_;
  for (std::size_t i = 0; i < padded; ++i) {
    const float deviation = i < deviations.size() ? deviations[i] : 0.0f;
    for (std::size_t k = 0; k < k_phase_row; ++k) {
      const std::size_t j = k % k_semitones;
      if (k == j) phase[j] += phase_step(increments_[j], deviation);
      phase_rows_[i * k_phase_row + k] = phase[j];
    }
  }
#endif
  if (deviations.empty()) return;
  const std::size_t last = (deviations.size() - 1) * k_phase_row;
  std::copy_n(&phase_rows_[last], k_semitones, phases_.begin());
}

void ToneGenerator::track_outputs() noexcept {
  for (std::size_t i = 0; i < k_outputs; ++i) {
    track_state_[i] += (outputs_[i] - track_state_[i]) * track_coef_[i];
    outputs_[i] = track_state_[i];
  }
}

void ToneGenerator::tick(float deviation) noexcept {
  advance_phases(deviation);
  if (defers()) {
    deferred_[deferred_next_] = deviation;
    deferred_next_ = (deferred_next_ + 1) % k_max_settle;
    ++deferred_count_;
    outputs_pending_ = true;
    return;
  }
  // Without the low pass an empty range computes nothing.
  if (tracking_on_ || first_octave_ < end_octave_) compute_octaves(true);
  outputs_pending_ = !tracking_on_ && (first_octave_ > 0 || end_octave_ < step_tables_.size());
  if (tracking_on_) track_outputs();
}

void ToneGenerator::tick_run(std::span<const float> deviations, RunLanes lanes) noexcept {
  const std::span<const float> run = deviations.first(std::min(deviations.size(), k_max_run));
  if (run.empty()) return;
  if (defers()) {
    for (const float deviation : run) tick(deviation);
    return;
  }
  advance_phase_run(run);
  const std::uint32_t bits = octave_bits(true);
  if (avx2_) {
    pulse_run_avx2(bits, run.size(), lanes.data());
  } else {
    pulse_run<4>(bits, run.size(), lanes.data());
  }
  // As the run's last tick() leaves them (the low pass sets them on its way).
  const std::size_t octaves = tracking_on_ ? 0 : step_tables_.size();
  for (std::size_t o = 0; o < octaves; ++o) {
    if ((bits >> o & 1u) == 0) continue;
    for (std::size_t g = 1 + k_semitones * o; g < 1 + k_semitones * (o + 1); ++g) {
      outputs_[g] = lanes[g * k_max_run + run.size() - 1];
    }
  }
  outputs_pending_ = !tracking_on_ && (first_octave_ > 0 || end_octave_ < step_tables_.size());
}

}  // namespace sigwork
