/*
 * Turns scripts of events at absolute samples into a series of process() calls and judges what
 * comes back. render() cuts the length into blocks, rebases the events that fall into each, passes
 * every block through sound_block() and appends its output to a Rendering for the tests to
 * compare. ConformanceTest hands the same recorder and audio thread to the drivers it makes, and
 * turns the recorded violations into failures when the test ends.
 */
#include "conformance_fixture.hpp"

#include "block_checks.hpp"

#include "plugkit/param_map.hpp"

#include <algorithm>
#include <cmath>

namespace integration {

::testing::AssertionResult sound_block(const PluginDriver& driver, const BlockReport& report) {
  if (const std::optional<std::string> fault = block_fault(driver, report)) {
    return ::testing::AssertionFailure() << *fault;
  }
  return ::testing::AssertionSuccess();
}

double block_energy(const PluginDriver& driver) {
  double sum = 0.0;
  for (std::uint32_t c = 0; c < 2; ++c) {
    for (const float s : driver.output(c)) sum += static_cast<double>(s) * s;
  }
  return sum;
}

void switch_effects_off(PluginDriver& driver) {
  const char* enables[] = {"fx_filter_on", "fx_dist_on",   "fx_chorus_on", "fx_flanger_on",
                           "fx_delay_on",  "fx_reverb_on", "fx_eq_on",     "fx_rotary_on"};
  std::vector<HostEvent> events;
  // The plug-in's own parameters are searched, so an effect it lacks simply yields no event. Off
  // is the parameter's minimum value, and all changes go out in one flush at time 0.
  for (const ParamInfo& info : driver.params()) {
    for (const char* id : enables) {
      if (info.id == plugkit::host_param_id(id)) {
        events.push_back(param_value(0, info.id, info.min_value));
      }
    }
  }
  driver.flush(events);
}

double Rendering::energy(std::size_t from, std::size_t to) const {
  double sum = 0.0;
  for (std::size_t i = from; i < to && i < left.size(); ++i) {
    sum += static_cast<double>(left[i]) * left[i] + static_cast<double>(right[i]) * right[i];
  }
  return sum;
}

Rendering render(PluginDriver& driver, std::uint64_t total, const std::vector<TimedEvent>& script,
                 const std::function<std::uint32_t()>& next_block, const TransportInfo* transport) {
  Rendering out;
  std::vector<HostEvent> events;
  std::size_t next_event = 0;
  for (std::uint64_t done = 0; done < total;) {
    const auto left_over = static_cast<std::uint32_t>(std::min<std::uint64_t>(total - done, ~0U));
    // The lower bound of 1 keeps the loop advancing even if next_block() returns 0.
    const std::uint32_t frames =
        std::max<std::uint32_t>(1, std::min({next_block(), driver.max_frames(), left_over}));
    events.clear();
    while (next_event < script.size() && script[next_event].at < done + frames) {
      HostEvent e = script[next_event].event;
      // Event times are relative to the block: sample 700 in a block that starts at 640 gets time
      // 60. An event whose sample has already passed is sent at time 0 instead of wrapping below
      // zero.
      e.time = static_cast<std::uint32_t>(std::max(script[next_event].at, done) - done);
      events.push_back(e);
      ++next_event;
    }
    const BlockReport report = driver.process(frames, events, transport);
    EXPECT_TRUE(sound_block(driver, report)) << "block at sample " << done;
    const std::span<const float> l = driver.output(0);
    const std::span<const float> r = driver.output(1);
    out.left.insert(out.left.end(), l.begin(), l.end());
    // A driver without a second channel gets zeros, so left and right keep equal lengths for
    // energy() and same_sound().
    if (r.empty()) {
      out.right.insert(out.right.end(), l.size(), 0.0f);
    } else {
      out.right.insert(out.right.end(), r.begin(), r.end());
    }
    done += frames;
  }
  return out;
}

Rendering render(PluginDriver& driver, std::uint64_t total, const std::vector<TimedEvent>& script,
                 std::uint32_t block, const TransportInfo* transport) {
  return render(
      driver, total, script, [block] { return block; }, transport);
}

std::vector<TimedEvent> chord_at(std::uint64_t at, double velocity) {
  std::vector<TimedEvent> chord;
  for (const std::int16_t key : {48, 60, 64, 67}) chord.push_back({at, note_on(0, key, velocity)});
  return chord;
}

::testing::AssertionResult silent_tail(double playing_energy, std::size_t playing_samples,
                                       double tail_energy, std::size_t tail_samples) {
  const double playing =
      playing_energy / static_cast<double>(std::max<std::size_t>(playing_samples, 1));
  const double tail = tail_energy / static_cast<double>(std::max<std::size_t>(tail_samples, 1));
  // The ratio is taken per sample, so stretches of different length compare fairly: a playing mean
  // of 0.01 allows a tail of 1e-8. If nothing played, the tail must be exactly zero.
  if (tail <= playing * 1e-6 && (playing > 0.0 || tail == 0.0)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "mean square " << tail << " in the tail against " << playing << " while playing";
}

void ConformanceTest::TearDown() {
  for (const std::string& violation : recorder_.violations()) ADD_FAILURE() << violation;
}

std::unique_ptr<PluginDriver> ConformanceTest::make() const {
  return make_driver(format(), recorder_, audio_);
}

std::unique_ptr<PluginDriver> ConformanceTest::make_running(double rate,
                                                            std::uint32_t max_frames) const {
  std::unique_ptr<PluginDriver> driver = make();
  // ASSERT macros need a function that returns void, so a refused activation is recorded here and
  // the driver is returned all the same.
  EXPECT_TRUE(driver->activate(rate, 1, max_frames));
  EXPECT_TRUE(driver->start_processing());
  return driver;
}

std::string format_label(const ::testing::TestParamInfo<Format>& info) {
  return format_name(info.param);
}

}  // namespace integration
