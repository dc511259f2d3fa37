#pragma once
// RC ladder filter: a source with a source resistance drives two or three series resistors
// with a capacitor from every node to ground and an optional load at the last node, solved per
// sample by nodal analysis with trapezoidal capacitor companions, in double precision.
// Built off the audio thread; processed and re-parameterised on the audio thread.

#include <array>
#include <cstddef>
#include <span>

namespace sigwork {

// Component values in ohms and farads. Only the first `sections` entries of the arrays count.
struct StageComponents {
  double source_r = 0.0;             // Rs, >= 0, in series with R1
  std::array<double, 3> series_r{};  // R1..Rn, each >= 0.001; Rk joins node k-1 to node k
  std::array<double, 3> shunt_c{};   // C1..Cn, each >= 1e-15; Ck joins node k to ground
  double load_r = 0.0;               // RL from node n to ground, >= 0.001; infinity = none
  double prewarp_hz = 0.0;           // 0 or less: plain bilinear
};

// The coefficients and state of a ladder: T is double for one ladder, or a vector of doubles
// for ladders side by side, one per lane.
template <typename T>
struct StageLadder {
  T input_g{};
  std::array<T, 3> cap_g{};
  std::array<T, 3> diag_inv{};
  std::array<T, 2> back_coef{};
  std::array<T, 2> coupling{};  // -1/R2 .. -1/Rn
  std::array<T, 3> history{};
  std::array<T, 3> node_v{};
};

class StageFilter {
 public:
  static constexpr std::size_t k_max_sections = 3;

  // A three-section ladder (the Compact voicing filters): inputs widened to double and
  // bounded: fs = max(rate, 8000) (8000 when not finite), Rs >= 0 (0 when not finite), each
  // Rk >= 0.001 and Ck >= 1e-15 (the floor when not finite), RL >= 0.001 (no load when not
  // finite); no prewarp; silent state.
  static StageFilter three_section(float source_r, const std::array<float, 3>& series_r,
                                   const std::array<float, 3>& shunt_c, float load_r,
                                   float sample_rate) noexcept;
  // A two-section ladder with a prewarp frequency (the flute stage); same bounds.
  static StageFilter two_section(double source_r, const std::array<double, 2>& series_r,
                                 const std::array<double, 2>& shunt_c, double load_r,
                                 double prewarp_hz, float sample_rate) noexcept;

  // Replaces the components of a running three-section ladder. A value that is not finite
  // keeps the current one (a non-finite RL means no load); the floors apply. Capacitor
  // voltages are kept, so the output continues without a step.
  void set_params(float source_r, const std::array<float, 3>& series_r,
                  const std::array<float, 3>& shunt_c, float load_r) noexcept;
  // Replaces all components (either size) with the same rules; a non-finite prewarp keeps
  // the current one. Then updates the coefficients as update_coefficients does.
  void set_components(const StageComponents& components) noexcept;
  // Recomputes the coefficients from the stored components, prewarp and rate, moving each
  // history current by (new Gk - old Gk) * Vk so the state stays continuous.
  void update_coefficients() noexcept;

  // History currents and node voltages to 0 (silence in, silence out).
  void clear() noexcept;

  // One sample; returns the last node's voltage. A non-finite input counts as 0; a state that
  // leaves the double range is cleared and the sample gives 0.
  double process(double x) noexcept;

  std::size_t sections() const noexcept { return sections_; }
  const StageComponents& components() const noexcept { return components_; }
  double sample_rate() const noexcept { return sample_rate_; }
  const std::array<double, k_max_sections>& node_voltages() const noexcept {
    return ladder_.node_v;
  }

  // True while every history current and node voltage is 0.
  bool at_rest() const noexcept;

 private:
  friend class StageFilterBank;

  StageFilter(std::size_t sections, double sample_rate) noexcept;
  // Stores bounded components; non-finite values keep `fallback`'s.
  void store_components(const StageComponents& wanted, const StageComponents& fallback) noexcept;

  std::size_t sections_ = 3;
  double sample_rate_ = 44100.0;
  StageComponents components_;
  StageLadder<double> ladder_;
};

// Six three-section ladders run side by side, as many per vector operation as the processor
// takes (two with SSE2, four with AVX2, all six with AVX-512, chosen at construction). Every
// lane gives, bit for bit, what a StageFilter with its components gives. Built off the audio
// thread; processed and re-parameterised on the audio thread.
class StageFilterBank {
 public:
  static constexpr std::size_t k_lanes = 6;
  // The lanes as stored: k_lanes padded to the widest vector; the padding lanes stay 0.
  static constexpr std::size_t k_stored_lanes = 8;
  using LaneValues = std::array<double, k_stored_lanes>;
  // One sample of every lane, padded like the stored lanes so that a run moves whole vectors:
  // entries k_lanes and up are read as 0 and written as 0.
  using Samples = LaneValues;
  // The vectors a bank works with: those of the processor, up to `widest`.
  enum class Width { sse2, avx2, avx512 };

  // Lane k starts as ladders[k] (three-section ladders), state included.
  explicit StageFilterBank(const std::array<StageFilter, k_lanes>& ladders,
                           Width widest = Width::avx512) noexcept;

  // StageFilter::set_params on one lane.
  void set_params(std::size_t lane, float source_r, const std::array<float, 3>& series_r,
                  const std::array<float, 3>& shunt_c, float load_r) noexcept;
  // Every lane's history currents and node voltages to 0.
  void clear() noexcept;
  // One sample per lane: out[k] is StageFilter::process(in[k]) on lane k.
  void process(const Samples& in, Samples& out) noexcept;
  // process for each sample of a run in turn: out[i] from in[i], i < min(in.size(),
  // out.size()); the state stays in registers through the run.
  void process_run(std::span<const Samples> in, std::span<Samples> out) noexcept;

  // True while every lane is at rest.
  bool at_rest() const noexcept;
  // Lane k as a StageFilter, state included.
  StageFilter lane(std::size_t k) const noexcept;

 private:
  void store_lane(std::size_t k, const StageLadder<double>& ladder) noexcept;
  void run_avx2(std::span<const Samples> in, std::span<Samples> out) noexcept;
  void run_avx512(std::span<const Samples> in, std::span<Samples> out) noexcept;

  // The components of each lane; their coefficients and state are those in ladders_.
  std::array<StageFilter, k_lanes> filters_;
  alignas(64) StageLadder<LaneValues> ladders_{};
  Width width_ = Width::sse2;
};

}  // namespace sigwork
