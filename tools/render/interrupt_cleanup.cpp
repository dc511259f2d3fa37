#include "interrupt_cleanup.hpp"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>
#include <atomic>
#include <csignal>
#include <cstring>

namespace render {
namespace {

// Read by the handler, so plain data: an empty name means nothing to remove.
int g_folder = AT_FDCWD;
char g_name[NAME_MAX + 1] = {};
volatile std::sig_atomic_t g_line_open = 0;
constexpr int k_signals[] = {SIGINT, SIGTERM, SIGHUP};

void on_interrupt(int signal) {
  if (g_line_open != 0) {
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, "\n", 1);
  }
  if (g_name[0] != '\0') ::unlinkat(g_folder, g_name, 0);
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

void remove_on_interrupt(int folder, const std::string& name) {
  if (name.empty() || name.size() >= sizeof g_name) return;
  g_name[0] = '\0';
  g_folder = folder;
  std::memcpy(g_name + 1, name.c_str() + 1, name.size());
  // The first byte last, so that a handler running in between never sees half a name.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_name[0] = name[0];
}

void forget_on_interrupt() {
  g_name[0] = '\0';
}

void end_line_on_interrupt(bool line_open) {
  g_line_open = line_open ? 1 : 0;
}

InterruptsHeld::InterruptsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (const int signal : k_signals) sigaddset(&held, signal);
  ::sigprocmask(SIG_BLOCK, &held, &previous_);
}

InterruptsHeld::~InterruptsHeld() {
  ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace render
