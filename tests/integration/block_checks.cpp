/*
 * Turns a block's report and its output samples into one readable fault, checking the report's
 * flags and allocation count before scanning the samples of channels 0 and 1.
 */
#include "block_checks.hpp"

#include <cmath>

namespace integration {

std::optional<std::string> block_fault(const PluginDriver& driver, const BlockReport& report) {
  if (!report.status_ok) return "process reported a failure";
  if (!report.flags_consistent) return "constant or silence flags disagree with the output";
  if (!report.flags_cleared) return "constant or silence flags left set";
  if (report.allocations != 0) {
    return std::to_string(report.allocations) + " allocations in process";
  }
  for (std::uint32_t c = 0; c < 2; ++c) {
    const std::span<const float> samples = driver.output(c);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      // Zero passes, being neither non-finite nor subnormal, while a tiny value such as 1e-40f
      // lies below the smallest normal float and is reported.
      const char* fault = !std::isfinite(samples[i])                    ? " is not finite"
                          : std::fpclassify(samples[i]) == FP_SUBNORMAL ? " is subnormal"
                                                                        : nullptr;
      if (fault != nullptr) {
        return "channel " + std::to_string(c) + " sample " + std::to_string(i) + fault;
      }
    }
  }
  return std::nullopt;
}

}  // namespace integration
