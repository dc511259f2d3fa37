#include "sigwork/dsp/cpu_features.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace sigwork {
namespace {

// Sets SIGWORK_CPU_LEVEL for one scope and puts back what the run had.
class ScopedCpuLevel {
 public:
  explicit ScopedCpuLevel(const char* level) {
    if (const char* before = std::getenv("SIGWORK_CPU_LEVEL")) before_ = before;
    if (level != nullptr) {
      ::setenv("SIGWORK_CPU_LEVEL", level, 1);
    } else {
      ::unsetenv("SIGWORK_CPU_LEVEL");
    }
  }
  ~ScopedCpuLevel() {
    if (before_) {
      ::setenv("SIGWORK_CPU_LEVEL", before_->c_str(), 1);
    } else {
      ::unsetenv("SIGWORK_CPU_LEVEL");
    }
  }
  ScopedCpuLevel(const ScopedCpuLevel&) = delete;
  ScopedCpuLevel& operator=(const ScopedCpuLevel&) = delete;

 private:
  std::optional<std::string> before_;
};

// The suites run again under a cap, so the cap must really narrow what the loops choose, and
// anything else must leave the processor's own answer.
TEST(CpuFeatures, ALevelCapNarrowsTheClonesChosen) {
  bool avx2 = false;
  bool avx512 = false;
  {
    const ScopedCpuLevel none(nullptr);
    avx2 = cpu_has_avx2();
    avx512 = cpu_has_avx512();
  }
  struct Case {
    const char* level;
    bool avx2;
    bool avx512;
  };
  const Case cases[] = {{"baseline", false, false},
                        {"avx2", avx2, false},
                        {"avx512", avx2, avx512},
                        {"", avx2, avx512},
                        {"sse", avx2, avx512}};
  for (const Case& c : cases) {
    const ScopedCpuLevel cap(c.level);
    EXPECT_EQ(cpu_has_avx2(), c.avx2) << c.level;
    EXPECT_EQ(cpu_has_avx512(), c.avx512) << c.level;
  }
}

}  // namespace
}  // namespace sigwork
