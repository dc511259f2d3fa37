#pragma once
// The organ's shared tone generator: twelve 32-bit master oscillators divided down through up
// to nine octaves into 108 band-limited pulse outputs. Built off the audio thread (tables are
// allocated here); ticked and reconfigured on the audio thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sigwork {

struct ToneGeneratorConfig {
  double lowest_hz = 32.70319566257483;  // semitone 0 of octave 0 (C1, MIDI 24); 1..1000
  float max_deviation = 0.1f;            // largest vibrato deviation, fraction of frequency
  std::uint8_t octaves = 9;              // 1..9; 0 counts as 1
};

// The engine's configuration and oscillator seed.
inline constexpr ToneGeneratorConfig k_organ_tone_config{};
inline constexpr std::uint32_t k_organ_tone_seed = 0x71756172;

// One band-limited sawtooth period. samples.size() is a power of two (2048..65536) and
// shift = 32 - log2(size): the top bits of a phase index the table, the rest interpolate.
struct OctaveTable {
  std::vector<float> samples;
  std::uint32_t shift = 32;
  std::uint32_t partials = 0;  // harmonics in the table

  // Linear interpolation at a 32-bit phase; an empty table reads 0.
  float read(std::uint32_t phase) const noexcept;
};

// Sample i of a rising sawtooth (-1..+1) made of `partials` harmonics, t = i / length:
// -(2/pi) * sum sin(2 pi k t) / k, summed in double precision.
std::vector<float> fourier_saw_table(std::uint32_t partials, std::size_t length);
OctaveTable build_wavetable(std::uint32_t partials, std::size_t length);

// The generator output that sounds MIDI `note`: 1 + 12 * octave + semitone, or empty when
// the note lies below the lowest note or above the last octave.
std::optional<std::size_t> key_divider_octave(const ToneGeneratorConfig& config, std::int32_t note);

class ToneGenerator {
 public:
  static constexpr std::size_t k_semitones = 12;
  static constexpr std::size_t k_max_octaves = 9;
  // Entry 1 + 12 * octave + semitone holds a note; entries 0 and 109..111 stay 0.
  static constexpr std::size_t k_outputs = 112;
  using Outputs = std::array<float, k_outputs>;
  // Most samples one tick_run call takes.
  static constexpr std::size_t k_max_run = 32;
  // A run's outputs output-major: output g of sample i at g * k_max_run + i.
  using RunLanes = std::span<float, k_outputs * k_max_run>;

  // Allocates the octave tables. sample_rate is raised to at least 8000; the seed picks the
  // twelve start phases.
  ToneGenerator(float sample_rate, const ToneGeneratorConfig& config, std::uint32_t seed);

  // A4 reference in Hz, clamped to 400..480; ignored when not finite.
  void set_reference_pitch(float hz) noexcept;
  // Per-semitone detune in cents, clamped to -50..50; a non-finite value counts as 0.
  void set_note_detune(const std::array<float, k_semitones>& cents) noexcept;
  // Pulse width per octave, pulse + (o / N - 0.5) * spread clamped to 0.05..0.95; ignored when
  // either value is not finite.
  void update_pulse_thresholds(float pulse, float spread) noexcept;
  // Key-tracked one-pole low pass with its corner at `amount` times each note's frequency;
  // amount <= 0 switches it off, a non-finite amount changes nothing.
  void update_tracking_coefficients(float amount) noexcept;
  // Recomputes the twelve phase increments (and the tracking coefficients while on).
  void update_increments() noexcept;
  // Rebuilds every octave table for the current sample rate (allocates; not audio thread).
  void rebuild_tables();

  // Octaves first..end-1 (clamped to 0..9) are the ones a caller reads: while the key-tracked
  // low pass is off, tick() computes only their outputs and the others keep values of an
  // earlier sample (the low pass follows every output, so while it is on all are computed,
  // from the same start as without a range). Default: every octave.
  // An empty range with the low pass on defers all of it: tick() then only advances the
  // phases and records the deviation. Whatever reads or changes the outputs next (a range,
  // a setting) first replays the recorded samples: exactly when no more than
  // settle_samples() were recorded, else the last settle_samples() of them, over which the
  // low pass forgets where it started (to within 2^-27 of full scale).
  void set_octave_range(std::size_t first, std::size_t end) noexcept;

  // Advances the oscillators by one sample with the vibrato deviation (a fraction of the
  // frequency, already bounded by the caller) and computes the outputs.
  void tick(float deviation) noexcept;
  // tick() for each deviation of a run (at most k_max_run; more are ignored), writing output g
  // of sample i to lanes[g * k_max_run + i] for the outputs that tick() computes (all while
  // the low pass is on, none while it defers); the other lanes are not written. Lanes of
  // samples from deviations.size() up to the next multiple of eight may be overwritten.
  void tick_run(std::span<const float> deviations, RunLanes lanes) noexcept;

  const Outputs& outputs() const noexcept { return outputs_; }
  float output(std::size_t index) const noexcept {
    return index < k_outputs ? outputs_[index] : 0.0f;
  }

  double sample_rate() const noexcept { return sample_rate_; }
  double lowest_hz() const noexcept { return lowest_hz_; }
  float max_deviation() const noexcept { return max_deviation_; }
  std::size_t octave_count() const noexcept { return octave_count_; }
  double reference_hz() const noexcept { return reference_hz_; }
  const std::array<float, k_semitones>& note_detune() const noexcept { return note_detune_; }
  const std::array<std::uint32_t, k_semitones>& phases() const noexcept { return phases_; }
  const std::array<std::uint32_t, k_semitones>& increments() const noexcept { return increments_; }
  const std::array<std::uint32_t, k_max_octaves>& pulse_thresholds() const noexcept {
    return pulse_threshold_;
  }
  const std::vector<OctaveTable>& tables() const noexcept { return tables_; }
  bool tracking_on() const noexcept { return tracking_on_; }
  // Samples after which the low pass has forgotten its start; 0 while it is off or too slow
  // for its outputs to be deferred (see set_octave_range).
  std::size_t settle_samples() const noexcept { return settle_samples_; }
  float track_amount() const noexcept { return track_amount_; }

 private:
  // Frequency of semitone j in octave i with the current reference and detune, in Hz.
  double note_frequency(std::size_t octave, std::size_t semitone) const noexcept;
  void compute_tracking_coefficients() noexcept;

  // An octave table laid out for tick(): entry i is the sample that phase >> shift = i reads
  // first, and entry i + 1 the one it interpolates toward (the last entry wraps to the start),
  // so that one 64-bit load serves one interpolated read; the slope is taken from the pair,
  // which keeps the tables at one float per entry. Every octave's entries lie in one array
  // (step_samples_), so that the lanes of one vector may read different octaves.
  struct StepTable {
    std::size_t offset = 0;  // first entry in step_samples_; 2^(32 - shift) + 1 entries
    std::uint32_t shift = 31;
    std::uint32_t frac_mask = 0;
    float frac_scale = 0.0f;
  };
  // Appends the entries of `table` to `samples`.
  static StepTable append_step_table(const OctaveTable& table, std::vector<float>& samples);
  // Per output, the octave its pulse reads and that octave's table constants and pulse
  // threshold (outputs outside the octaves take the last octave's), so that eight consecutive
  // outputs spanning two octaves compute as one vector.
  struct OutputReads {
    std::array<std::uint32_t, k_outputs> octave{};
    std::array<std::uint32_t, k_outputs> threshold{};
    std::array<std::uint32_t, k_outputs> shift{};
    std::array<std::uint32_t, k_outputs> frac_mask{};
    std::array<std::uint32_t, k_outputs> offset{};
    std::array<float, k_outputs> frac_scale{};
  };
  void update_output_reads() noexcept;
  bool computes_octave(std::size_t octave) const noexcept;
  // The bits of the octaves whose computes_octave() is `computed`.
  std::uint32_t octave_bits(bool computed) const noexcept;
  // The untracked outputs from the current phases of the octaves that computes_octave() says
  // `computed` of.
  void compute_octaves(bool computed) noexcept;
  // The untracked outputs of the octaves whose bit is set in `octave_bits`.
  void compute_octave_bits(std::uint32_t octave_bits) noexcept;
  // compute_octave_bits() built for AVX2 (the same IEEE operations, fewer instructions);
  // taken when the CPU has it.
  void compute_octave_bits_avx2(std::uint32_t octave_bits) noexcept;
  // Fills in the octaves the last tick left out, as it would have computed them (called
  // before anything they depend on changes, or before they are read).
  void complete_outputs() noexcept;
  void advance_phases(float deviation) noexcept;
  // The phases of a run into phase_rows_ (and on to a multiple of eight samples, without
  // bend), phases_ to the last sample's.
  void advance_phase_run(std::span<const float> deviations) noexcept;
  // The lanes of the octaves whose bit is set through the first `frames` samples of
  // phase_rows_, through the key-tracked low pass while it is on (the other outputs then as
  // their ticks would leave them). The lanes up to the next multiple of eight samples may be
  // overwritten.
  template <std::size_t Width>
  void pulse_run(std::uint32_t octave_bits, std::size_t frames, float* lanes) noexcept;
  // pulse_run() eight outputs wide, built for AVX2; taken when the CPU has it.
  void pulse_run_avx2(std::uint32_t octave_bits, std::size_t frames, float* lanes) noexcept;
  // pulse_run() with the low pass off: a vector is one output through Width samples.
  template <std::size_t Width>
  void untracked_rows(std::uint32_t octave_bits, std::size_t frames, float* lanes) noexcept;
  // pulse_run() of outputs g .. g + Width - 1 (within one octave when Width is 4) with the low
  // pass on: a vector is one sample of them, low passed across the outputs (no transposes
  // before the low pass), then turned output-major; their track states and outputs are left
  // as the run's last tick leaves them.
  template <std::size_t Width>
  void tracked_group(std::size_t g, std::size_t frames, float* lanes) noexcept;
  // One past the last output the octave tables compute (entry 0 holds no note).
  std::size_t computed_end() const noexcept { return 1 + k_semitones * step_tables_.size(); }
  void track_outputs() noexcept;
  bool defers() const noexcept;
  // Replays the deviations recorded while deferring (see set_octave_range).
  void replay_deferred() noexcept;

  // Longest replay: the low pass is deferred only while it settles within this many samples.
  // The whole replay runs inside the one process call that reads the outputs again (a key
  // after a rest, a setting change), so this bounds that call's extra work to eight 256-sample
  // blocks of the generator; the default edge settles within it up to 48 kHz.
  static constexpr std::size_t k_max_settle = 2048;

  std::vector<OctaveTable> tables_;
  std::vector<StepTable> step_tables_;  // one per entry of tables_
  std::vector<float> step_samples_;     // the entries of every StepTable
  OutputReads output_reads_{};
  double sample_rate_ = 44100.0;
  double lowest_hz_ = k_organ_tone_config.lowest_hz;
  float max_deviation_ = 0.1f;
  std::size_t octave_count_ = k_max_octaves;
  double reference_hz_ = 440.0;
  std::array<float, k_semitones> note_detune_{};
  std::array<std::uint32_t, k_semitones> phases_{};
  std::array<std::uint32_t, k_semitones> increments_{};
  // A run's phases sample-major, each row the twelve masters and again the first four: entry
  // k of row i is semitone k mod 12 after sample i, so that the eight consecutive outputs
  // from any 1 + 8 * m on read their phases as one row slice.
  static constexpr std::size_t k_phase_row = 16;
  std::array<std::uint32_t, k_max_run * k_phase_row> phase_rows_{};
  Outputs track_coef_{};
  Outputs track_state_{};
  Outputs outputs_{};
  std::array<std::uint32_t, k_max_octaves> pulse_threshold_{};
  float track_amount_ = 0.0f;
  bool tracking_on_ = false;
  std::size_t first_octave_ = 0;
  std::size_t end_octave_ = k_max_octaves;
  bool outputs_pending_ = false;  // the last tick left octaves out of the range uncomputed
  std::size_t settle_samples_ = 0;
  std::vector<float> deferred_;     // ring of k_max_settle deviations recorded while deferring
  std::size_t deferred_count_ = 0;  // ticks deferred since the outputs were last complete
  std::size_t deferred_next_ = 0;   // ring index of the next record
  bool avx2_ = false;               // the CPU runs compute_octave_bits_avx2()
};

// Octave tables o = first_octave .. end_octave - 1 for the generator's lowest frequency:
// partials = floor(band_limit / (top semitone frequency * headroom)), 1..4096.
std::vector<OctaveTable> build_octave_wavetables(const ToneGenerator& generator,
                                                 std::size_t first_octave, std::size_t end_octave,
                                                 double band_limit_hz, double headroom);

}  // namespace sigwork
