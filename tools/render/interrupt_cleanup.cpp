#include "interrupt_cleanup.hpp"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>
#include <atomic>
#include <csignal>
#include <cstring>

namespace render {
namespace {

// Read by the handler on whichever thread a signal comes to: the name is whole while armed.
int g_folder = AT_FDCWD;
char g_name[NAME_MAX + 1] = {};
std::atomic<bool> g_armed{false};
std::atomic<bool> g_line_open{false};
// Set by the first signal's handler, which alone cleans up and ends the tool.
std::atomic<bool> g_claimed{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the handler may not take a lock");

// The asynchronous signals whose default action ends the process. main() ignores PIPE and XFSZ,
// so that a write fails with its reason. Some are Linux's own.
constexpr int k_interrupts[] = {
    SIGHUP,    SIGINT, SIGQUIT, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// An abort (the plug-in's when its memory runs out, the runtime's std::terminate) and the faults,
// sent or raised. Never held: a fault that comes while it is blocked ends the process at once.
constexpr int k_faults[] = {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS};

// The highest signal number there is.
int last_signal() {
#ifdef SIGRTMAX
  return SIGRTMAX;
#else
  return NSIG - 1;
#endif
}

// Those and the real-time signals where there are any, whose range is known only at run time.
sigset_t interrupt_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : k_interrupts) sigaddset(&signals, signal);
#ifdef SIGRTMIN
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&signals, signal);
#endif
  return signals;
}

sigset_t handled_signals() {
  sigset_t signals = interrupt_signals();
  for (const int signal : k_faults) sigaddset(&signals, signal);
  return signals;
}

// A stack overflow's SIGSEGV finds no room on the stack it overflowed: the main thread's handler
// runs on this one. The plug-in's threads have none of their own.
alignas(16) char g_signal_stack[64 * 1024];

// Runs with every handled signal blocked in its thread. A signal sent twice (timeout(1) sends it
// to the tool, then to its process group) or another one comes to another thread meanwhile: that
// handler must neither return to the render nor end the tool before the file is gone, so it
// waits for the first to end the tool.
void on_signal(int signal) {
  if (g_claimed.exchange(true)) {
    for (;;) ::pause();
  }
  if (g_line_open) {
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, "\n", 1);
  }
  if (g_armed) ::unlinkat(g_folder, g_name, 0);
  // Ended by the signal's own default action (a core dump for QUIT, ABRT and the faults), once it
  // is unblocked.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  ::sigaction(signal, &default_action, nullptr);
  ::raise(signal);
  sigset_t own;
  sigemptyset(&own);
  sigaddset(&own, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &own, nullptr);
}

}  // namespace

void clean_up_on_interrupt() {
  stack_t stack{};
  if (::sigaltstack(nullptr, &stack) == 0 && (stack.ss_flags & SS_DISABLE) != 0) {
    stack.ss_sp = g_signal_stack;
    stack.ss_size = sizeof g_signal_stack;
    stack.ss_flags = 0;
    ::sigaltstack(&stack, nullptr);
  }
  struct sigaction action {};
  action.sa_handler = on_signal;
  action.sa_mask = handled_signals();
  action.sa_flags = SA_ONSTACK;
  for (int signal = 1; signal <= last_signal(); ++signal) {
    struct sigaction current {};
    if (sigismember(&action.sa_mask, signal) != 1 || ::sigaction(signal, nullptr, &current) != 0) {
      continue;
    }
    // Only a default: one the caller ignores stays ignored, a runtime's handler stays its own.
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL) {
      ::sigaction(signal, &action, nullptr);
    }
  }
}

void remove_on_interrupt(int folder, const std::string& name) {
  if (name.empty() || name.size() >= sizeof g_name) return;
  g_armed = false;
  g_folder = folder;
  std::memcpy(g_name, name.c_str(), name.size() + 1);
  g_armed = true;
}

void forget_on_interrupt() {
  g_armed = false;
}

void end_line_on_interrupt(bool line_open) {
  g_line_open = line_open;
}

void yield_to_interrupt() {
  if (!g_claimed) return;
  for (;;) ::pause();
}

InterruptsHeld::InterruptsHeld() {
  const sigset_t held = interrupt_signals();
  ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

InterruptsHeld::~InterruptsHeld() {
  ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace render
