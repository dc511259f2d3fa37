/*
 * Checks how the editor's start page is read from an environment variable, including that unusable
 * text gives page 0.
 */
#include "editor/editor_page.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using quarvent::editor::EditorPage;
using quarvent::editor::start_page_from_env;

TEST(StartPageFromEnv, ReadsOnlyAPlainUnsignedNumber) {
  struct Case {
    std::optional<std::string> value;
    EditorPage page;
  };
  const Case cases[] = {
      {std::nullopt, 0},
      {"", 0},
      {"0", 0},
      {" 1", 0},
      {"1 ", 0},
      {"-1", 0},
      {"-", 0},
      {"+", 0},
      {"++1", 0},
      {"1x", 0},
      {"18446744073709551616", 0},  // 2^64
      {"99999999999999999999", 0},  // far above 2^64 - 1
      {"+1", 1},
      {"1", 1},
      {"2", 2},
      {"007", 7},
      {"18446744073709551615", 18446744073709551615u},  // 2^64 - 1
  };
  // One process-wide variable serves all cases, so they have to run one after another.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.value_or("(unset)"));
    // An absent variable and an empty one are separate cases, so the first is removed instead of
    // set to "".
    if (c.value)
      setenv("SYNTH_PAGE", c.value->c_str(), 1);
    else
      unsetenv("SYNTH_PAGE");
    EXPECT_EQ(start_page_from_env(), c.page);
  }
  // Keeps the last case's value from reaching later tests in this process.
  unsetenv("SYNTH_PAGE");
}

}  // namespace
