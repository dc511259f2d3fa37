/*
 * Checks level filtering inside the test process through an observer, and checks where records
 * land and how the environment sets the level in child processes. The fixture collects records in
 * a vector and puts the observer and level back afterwards, because both outlive a test. The death
 * tests set environment variables, start logging, write, flush and exit in the child; the parent
 * then examines the log file or the child's standard error. The variables must be set before
 * init_logging reads them.
 */
#include "plugkit/log.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using plugkit::LogLevel;

struct Record {
  LogLevel level;
  std::string target;
  std::string message;
};

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plugkit::set_log_observer(
        [this](LogLevel level, std::string_view target, std::string_view message) {
          // The views are copied into strings because the records are examined after log has
          // returned, when the viewed text may be gone.
          records_.push_back({level, std::string(target), std::string(message)});
        });
  }
  void TearDown() override {
    // The observer captures this, so it is removed before the fixture is destroyed; a later record
    // would otherwise be pushed into a dead vector.
    plugkit::set_log_observer({});
    plugkit::set_log_level(LogLevel::info);
  }

  std::vector<Record> records_;
};

TEST_F(LogTest, RecordsOnlyLevelsUpToTheSetOne) {
  plugkit::set_log_level(LogLevel::info);
  EXPECT_TRUE(plugkit::log_enabled(LogLevel::warn));
  EXPECT_FALSE(plugkit::log_enabled(LogLevel::trace));
  plugkit::log(LogLevel::trace, "quarvent::params", "hidden");
  plugkit::log(LogLevel::warn, "quarvent::params", "shown");
  ASSERT_EQ(records_.size(), 1U);
  EXPECT_EQ(records_[0].message, "shown");

  plugkit::set_log_level(LogLevel::trace);
  plugkit::log(LogLevel::trace, "sigwork::params::fx", "now shown");
  ASSERT_EQ(records_.size(), 2U);
  EXPECT_EQ(records_[1].level, LogLevel::trace);
  EXPECT_EQ(records_[1].target, "sigwork::params::fx");
}

// Each case runs in a fresh process: the logger is set up once per process.
TEST(LogDeathTest, WritesToTheFileNamedByTheEnvironment) {
  // The threadsafe style runs the test binary again for the child, so the child also executes the
  // lines above EXPECT_EXIT.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string path = ::testing::TempDir() + "plugkit_log_test.log";
  std::remove(path.c_str());
  EXPECT_EXIT(
      {
        setenv("QUARVENT_LOG", path.c_str(), 1);
        setenv("QUARVENT_LOG_LEVEL", "trace", 1);
        plugkit::init_logging();
        plugkit::log(LogLevel::trace, "plugkit::test", "into the file");
        plugkit::flush_log();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  std::ifstream file(path);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("TRACE plugkit::test: into the file\n"), std::string::npos) << text;
  std::remove(path.c_str());
}

// Unsetting the level variable keeps a value from the surrounding shell out of the child. The
// pattern needs the notice first and the warn record after it.
TEST(LogDeathTest, FallsBackToStandardErrorWhenTheFileCannotBeOpened) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("QUARVENT_LOG", "/nonexistent-dir/quarvent.log", 1);
        unsetenv("QUARVENT_LOG_LEVEL");
        plugkit::init_logging();
        plugkit::log(LogLevel::debug, "plugkit::test", "below the default level");
        plugkit::log(LogLevel::warn, "plugkit::test", "on standard error");
        plugkit::flush_log();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "cannot open /nonexistent-dir/quarvent.log, logging to standard error\n.*WARN "
      "plugkit::test: on standard error");
}

// The level's name is read in any case; another value leaves the default and says so once.
TEST(LogDeathTest, ReadsTheLevelInAnyCaseAndReportsAnUnknownOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* value;
    bool debug_shown;
    bool info_shown;
    bool reported;  // the unknown value is named
  };
  // An unknown value falls back to info, so debug stays hidden and info is shown. "debu" and
  // "debugg" show that neither a shortened nor a lengthened name counts as debug.
  const Case cases[] = {
      {"debug", true, true, false},  {"DEBUG", true, true, false},   {"Warn", false, false, false},
      {"TrAcE", true, true, false},  {"verbose", false, true, true}, {"debu", false, true, true},
      {"debugg", false, true, true},
  };
  const std::string path = ::testing::TempDir() + "plugkit_log_level_test.log";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Without this, text left by the previous case could satisfy or spoil the searches below.
    std::remove(path.c_str());
    // The child calls init_logging twice, so the single report demanded below also holds for a
    // repeated start.
    EXPECT_EXIT(
        {
          setenv("QUARVENT_LOG", path.c_str(), 1);
          setenv("QUARVENT_LOG_LEVEL", c.value, 1);
          plugkit::init_logging();
          plugkit::init_logging();
          plugkit::log(LogLevel::debug, "plugkit::test", "debug record");
          plugkit::log(LogLevel::info, "plugkit::test", "info record");
          plugkit::flush_log();
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    std::ifstream file(path);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("debug record") != std::string::npos, c.debug_shown) << text;
    EXPECT_EQ(text.find("info record") != std::string::npos, c.info_shown) << text;
    const std::string report =
        std::string("WARN plugkit::log: unknown QUARVENT_LOG_LEVEL \"") + c.value + "\"";
    const std::size_t first = text.find(report);
    EXPECT_EQ(first != std::string::npos, c.reported) << text;
    if (first != std::string::npos) {
      // Searching again from one past the first match finds a second report if there is one.
      EXPECT_EQ(text.find(report, first + 1), std::string::npos) << text;
    }
  }
  std::remove(path.c_str());
}

}  // namespace
