#include "conformance_fixture.hpp"

#include "plugkit/param_map.hpp"

#include <cmath>

namespace integration {

::testing::AssertionResult sound_block(const PluginDriver& driver, const BlockReport& report) {
  if (!report.status_ok) return ::testing::AssertionFailure() << "process reported a failure";
  if (!report.flags_consistent) {
    return ::testing::AssertionFailure() << "constant or silence flags disagree with the output";
  }
  if (!report.flags_cleared) {
    return ::testing::AssertionFailure() << "constant or silence flags left set";
  }
  if (report.allocations != 0) {
    return ::testing::AssertionFailure() << report.allocations << " allocations in process";
  }
  for (std::uint32_t c = 0; c < 2; ++c) {
    const std::span<const float> samples = driver.output(c);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      if (!std::isfinite(samples[i])) {
        return ::testing::AssertionFailure()
               << "channel " << c << " sample " << i << " is " << samples[i];
      }
      if (std::fpclassify(samples[i]) == FP_SUBNORMAL) {
        return ::testing::AssertionFailure()
               << "channel " << c << " sample " << i << " is subnormal";
      }
    }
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
  for (const ParamInfo& info : driver.params()) {
    for (const char* id : enables) {
      if (info.id == plugkit::host_param_id(id)) {
        events.push_back(param_value(0, info.id, info.min_value));
      }
    }
  }
  driver.flush(events);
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
  EXPECT_TRUE(driver->activate(rate, 1, max_frames));
  EXPECT_TRUE(driver->start_processing());
  return driver;
}

std::string format_label(const ::testing::TestParamInfo<Format>& info) {
  return format_name(info.param);
}

}  // namespace integration
