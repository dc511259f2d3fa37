// How a fuzz target reports a fault that is not a crash: the target and what went wrong on
// standard error, then an abort, which libFuzzer turns into a saved crash input. Fuzz thread.
#pragma once

#include <string_view>

namespace fuzz {

[[noreturn]] void fault(std::string_view target, std::string_view what);

}  // namespace fuzz
