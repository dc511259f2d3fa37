#pragma once
// Puts the process in a locale with a decimal comma for a test's scope, as a GTK or Qt host does
// from the environment with setlocale(LC_ALL, ""). Test thread only; not thread-safe, like
// setlocale itself.

#include <string>

namespace test_support {

class DecimalCommaLocale {
 public:
  // Tries de_DE.UTF-8, then other installed decimal-comma locales; name() tells which was set.
  DecimalCommaLocale();
  // Restores the locale the process had before.
  ~DecimalCommaLocale();
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

  // The locale set, or nullptr when none with a decimal comma is installed (scripts/deps.sh
  // generates de_DE.UTF-8). Tests fail then rather than skip: a skipped test would hide the fault
  // it guards against.
  const char* name() const noexcept { return name_; }

 private:
  std::string previous_;
  const char* name_ = nullptr;
};

}  // namespace test_support
