/*
 * Switches the whole process to the first installed locale with a decimal comma and restores the
 * earlier one on destruction.
 */
#include "support/decimal_comma_locale.hpp"

#include <clocale>

namespace test_support {

// The name is copied because later setlocale calls may overwrite the returned string.
DecimalCommaLocale::DecimalCommaLocale() : previous_(std::setlocale(LC_ALL, nullptr)) {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE"}) {
    if (std::setlocale(LC_ALL, name) != nullptr && std::localeconv()->decimal_point[0] == ',') {
      name_ = name;
      return;
    }
  }
  // Needed because a candidate may have been set and then rejected for its decimal point.
  std::setlocale(LC_ALL, previous_.c_str());
}

DecimalCommaLocale::~DecimalCommaLocale() {
  std::setlocale(LC_ALL, previous_.c_str());
}

}  // namespace test_support
