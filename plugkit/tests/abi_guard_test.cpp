/*
 * Checks that guarded passes a normal result through, turns an exception into the fallback value
 * and logs its text after the entry's name, but ends the process when memory runs out.
 */
#include "abi_guard.hpp"

#include "plugkit/log.hpp"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

namespace {

TEST(AbiGuard, TurnsExceptionsIntoTheFallback) {
  std::string logged;
  plugkit::set_log_observer(
      [&logged](plugkit::LogLevel, std::string_view, std::string_view m) { logged = m; });
  EXPECT_EQ(plugkit::guarded("entry", -1, [] { return 5; }), 5);
  EXPECT_EQ(plugkit::guarded("entry", -1, []() -> int { throw std::runtime_error("boom"); }), -1);
  EXPECT_EQ(logged, "entry: boom");
  // An int has no what(), so this needs a handler beyond std::exception.
  EXPECT_EQ(plugkit::guarded("entry", -1, []() -> int { throw 42; }), -1);
  // The observer refers to the local string, so it is removed before that goes out of scope.
  plugkit::set_log_observer({});
}

TEST(AbiGuardDeathTest, AllocationFailureEndsTheProcess) {
  EXPECT_DEATH(plugkit::guarded("entry", 0, []() -> int { throw std::bad_alloc(); }),
               "out of memory");
}

}  // namespace
