/*
 * Overwrites one line of standard error, and keeps the interrupt handler's end-of-line request on
 * exactly while that line is open.
 */
#include "progress_bar.hpp"

#include "interrupt_cleanup.hpp"

#include <algorithm>
#include <cstdio>

namespace render {

void ProgressBar::show(std::uint64_t done, std::uint64_t total) {
  if (!shown_) return;
  constexpr int k_width = 40;
  // A total of 0 would divide by zero; taken as 1, it shows 0 of 0 as 0%.
  const std::uint64_t whole = std::max<std::uint64_t>(total, 1);
  const int filled = static_cast<int>(k_width * done / whole);
  if (!line_open_) end_line_on_interrupt(true);
  line_open_ = true;
  std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "########################################",
               k_width - filled, "", static_cast<int>(100 * done / whole));
}

void ProgressBar::end_line() {
  if (!line_open_) return;
  std::fputc('\n', stderr);
  line_open_ = false;
  end_line_on_interrupt(false);
}

}  // namespace render
