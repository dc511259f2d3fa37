#include "interrupt_cleanup.hpp"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>
#include <csignal>
#include <cstring>

namespace render {
namespace {

// Read by the handler, so plain data: an empty name means nothing to remove.
int g_folder = AT_FDCWD;
char g_name[NAME_MAX + 1] = {};
constexpr int k_signals[] = {SIGINT, SIGTERM, SIGHUP};

void on_interrupt(int signal) {
  if (g_name[0] != '\0') ::unlinkat(g_folder, g_name, 0);
  // The handler was reset to the default action on entry, which ends the tool.
  ::raise(signal);
}

}  // namespace

void remove_on_interrupt(int folder, const std::string& name) {
  if (name.size() >= sizeof g_name) return;
  g_name[0] = '\0';
  g_folder = folder;
  std::memcpy(g_name, name.c_str(), name.size() + 1);
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (const int signal : k_signals) ::sigaction(signal, &action, nullptr);
}

void forget_on_interrupt() {
  g_name[0] = '\0';
}

}  // namespace render
