#include "interrupt_cleanup.hpp"

#include <unistd.h>
#include <csignal>
#include <cstring>

namespace render {
namespace {

// Read by the handler, so a plain buffer: an empty string means nothing to remove.
char g_path[4096] = {};
volatile std::sig_atomic_t g_line_open = 0;
constexpr int k_signals[] = {SIGINT, SIGTERM, SIGHUP};

void on_interrupt(int signal) {
  if (g_line_open != 0) {
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, "\n", 1);
  }
  if (g_path[0] != '\0') ::unlink(g_path);
  // The handler was reset to the default action on entry, which ends the tool.
  ::raise(signal);
}

}  // namespace

void clean_up_on_interrupt() {
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (const int signal : k_signals) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

void remove_on_interrupt(const std::string& path) {
  if (path.size() >= sizeof g_path) return;
  std::memcpy(g_path, path.c_str(), path.size() + 1);
}

void forget_on_interrupt() {
  g_path[0] = '\0';
}

void end_line_on_interrupt(bool line_open) {
  g_line_open = line_open ? 1 : 0;
}

}  // namespace render
