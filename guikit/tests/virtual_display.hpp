// An Xvfb server for test programs that open windows (or the display already set when
// Xvfb is missing); tests skip when neither is there.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <X11/Xlib.h>

namespace guikit::testing {

// An Xvfb server started for this test program, or the display already set when Xvfb is
// not installed.
class VirtualDisplay {
 public:
  static VirtualDisplay& get() {
    static VirtualDisplay d;
    return d;
  }
  bool available() const { return available_; }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  VirtualDisplay() {
    if (access("/usr/bin/Xvfb", X_OK) == 0) {
      start();
      return;
    }
    if (Display* d = XOpenDisplay(nullptr)) {
      XCloseDisplay(d);
      available_ = true;
    }
  }
  // Xvfb picks a free display itself and reports its number through a pipe, so test
  // programs running side by side never share a server.
  void start() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // The server ends with this program and keeps none of its output streams open.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1200x24",
            "-nolisten", "tcp", "-noreset", nullptr);
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(fds[0]);
    const std::string name = ":" + number;
    if (!number.empty()) {
      if (Display* d = XOpenDisplay(name.c_str())) {
        XCloseDisplay(d);
        setenv("DISPLAY", name.c_str(), 1);
        available_ = true;
        return;
      }
    }
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  pid_t pid_ = -1;
  bool available_ = false;
};

}  // namespace guikit::testing
