// One plug-in instance of either format behind one host-side interface, so that the same checks
// run through CLAP and through VST3. Main thread; processing runs on the driver's audio thread.
#pragma once

#include "audio_thread.hpp"
#include "thread_recorder.hpp"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace integration {

enum class Format { clap, vst3 };

const char* format_name(Format format) noexcept;

// A parameter as the format shows it, in the format's own value units (CLAP: plain values with
// stepped parameters 0..steps; VST3: normalised 0..1).
struct ParamInfo {
  std::uint32_t id = 0;
  std::string name;
  double min_value = 0.0;
  double max_value = 1.0;
  double default_value = 0.0;
  // 0 for a continuous parameter.
  int steps = 0;
  bool automatable = false;
  bool hidden = false;
};

// One host event of a block; each driver turns it into its format's events.
struct HostEvent {
  enum class Kind : std::uint8_t { note_on, note_off, note_choke, midi, sysex, param_value };
  Kind kind = Kind::note_on;
  std::uint32_t time = 0;
  // Notes: key, channel and note id (-1 = any); MIDI: the three bytes.
  std::int16_t key = -1;
  std::int16_t channel = 0;
  std::int32_t note_id = -1;
  std::array<std::uint8_t, 3> midi{};
  // Velocity 0..1 or a parameter value in the format's units.
  double value = 0.0;
  std::uint32_t param = 0;
};

HostEvent note_on(std::uint32_t time, std::int16_t key, double velocity, std::int16_t channel = 0);
HostEvent note_off(std::uint32_t time, std::int16_t key, std::int16_t channel = 0);
HostEvent midi(std::uint32_t time, std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
HostEvent param_value(std::uint32_t time, std::uint32_t param, double value);

// One step of a parameter gesture as the host received it from the plug-in (CLAP: the output
// events of process and flush; VST3: the component handler's calls).
struct HostGesture {
  enum class Kind : std::uint8_t { begin, value, end };
  Kind kind = Kind::value;
  std::uint32_t param = 0;
  // The format's units, as for ParamInfo; 0 for begin and end.
  double value = 0.0;
};

// The host's transport for one block; a block may also have none.
struct TransportInfo {
  bool has_tempo = true;
  double tempo = 120.0;
  bool playing = true;
  bool looping = false;
  double song_beats = 0.0;
  double bar_start_beats = 0.0;
  std::int32_t bar_number = 0;
  double song_seconds = 0.0;
  std::uint16_t numerator = 4;
  std::uint16_t denominator = 4;
};

// How the host hands out its output buffers.
enum class BufferLayout {
  separate,    // one buffer per channel, filled with NaN before every block
  contiguous,  // the channels one after another in one buffer, filled with NaN
  reused,      // the same buffers every block, left as the last block wrote them
};

// What one process call reported, checked by the driver against the format's contract.
struct BlockReport {
  bool status_ok = false;
  // Constant mask (CLAP) or silence flags (VST3) agree with the samples.
  bool flags_consistent = false;
  // VST3: every silence flag cleared (the plug-in does no silence detection). CLAP may mark
  // any truly constant channel, so there this only repeats flags_consistent.
  bool flags_cleared = false;
  std::size_t allocations = 0;
  // The plug-in's process call: wall time, and the audio thread's CPU time in it (what the
  // call costs without the waits of a busy machine).
  std::chrono::nanoseconds duration{0};
  std::chrono::nanoseconds cpu_time{0};
};

class PluginDriver {
 public:
  virtual ~PluginDriver() = default;

  // Life cycle, host side: each call checks the order the contract allows.
  virtual bool activate(double sample_rate, std::uint32_t min_frames, std::uint32_t max_frames) = 0;
  virtual void deactivate() = 0;
  virtual bool start_processing() = 0;
  virtual void stop_processing() = 0;
  virtual void reset() = 0;
  bool is_active() const noexcept { return active_; }
  // Audio-thread calls go to `audio` from now on: the audio thread is symbolic, the OS thread
  // behind it may change between calls.
  void move_audio_thread(AudioThread& audio) noexcept { audio_ = &audio; }
  bool is_processing() const noexcept { return processing_; }
  std::uint32_t max_frames() const noexcept { return max_frames_; }

  // Output channels the host gives from the next block on (1, 2 or more).
  void set_output_channels(std::uint32_t channels);
  void set_layout(BufferLayout layout) noexcept { layout_ = layout; }
  // 64-bit buffers where the plug-in offers them.
  virtual bool offers_64bit() const = 0;
  void use_64bit(bool on) noexcept { use_64bit_ = on; }

  // One block on the audio thread; `transport` may be null.
  virtual BlockReport process(std::uint32_t frames, std::span<const HostEvent> events,
                              const TransportInfo* transport) = 0;
  // Output channel `c` of the last block (as float whatever the sample size).
  std::span<const float> output(std::uint32_t channel) const;

  // Parameters, main thread.
  virtual std::vector<ParamInfo> params() const = 0;
  virtual double value(std::uint32_t id) const = 0;
  virtual std::optional<std::string> text(std::uint32_t id, double value) const = 0;
  virtual std::optional<double> parse(std::uint32_t id, const std::string& text) const = 0;
  // Parameter values while no audio runs (the format's flush).
  virtual void flush(std::span<const HostEvent> events) = 0;
  std::vector<double> values() const;
  std::optional<ParamInfo> param_named(const std::string& name) const;

  // The gesture steps received since the last call, in order. Main thread.
  std::vector<HostGesture> take_gestures() { return std::exchange(gestures_, {}); }

  // State, main thread; the host stream takes or hands out at most `chunk` bytes at a time.
  virtual std::optional<std::string> save(std::size_t chunk = 1 << 20) = 0;
  virtual bool load(const std::string& state, std::size_t chunk) = 0;

 protected:
  PluginDriver(ThreadRecorder& recorder, AudioThread& audio)
      : recorder_(recorder), audio_(&audio) {}
  // Prepares the host buffers of a block: layout, NaN fill, channel pointers.
  void prepare_buffers(std::uint32_t frames);
  // Copies 64-bit output into the float view.
  void collect_64bit(std::uint32_t frames);
  void allocate_buffers(std::uint32_t max_frames);

  ThreadRecorder& recorder_;
  AudioThread* audio_;
  std::vector<HostGesture> gestures_;
  bool active_ = false;
  bool processing_ = false;
  std::uint32_t max_frames_ = 0;
  std::uint32_t channels_ = 2;
  BufferLayout layout_ = BufferLayout::separate;
  bool use_64bit_ = false;
  std::uint32_t frames_ = 0;
  std::vector<std::vector<float>> separate_;
  std::vector<float> contiguous_;
  std::vector<std::vector<double>> separate64_;
  std::vector<float*> channels32_;
  std::vector<double*> channels64_;
  std::vector<std::vector<float>> converted_;
};

// A new instance of the built plug-in in `format`, created and initialised on the main thread.
std::unique_ptr<PluginDriver> make_driver(Format format, ThreadRecorder& recorder,
                                          AudioThread& audio);

}  // namespace integration
