/*
 * Forks and executes a child whose output comes back through pipes, reaps it, and loads WAV files
 * through libsndfile. A run travels as a Started value: start fills in the pid and reading ends,
 * and finish drains and closes those ends, then turns the wait status into a Finished. Call finish
 * once per Started, since it closes descriptors and reaps a pid that the caller's const copy still
 * names. A failed start travels on as pid -1 and comes out as a default Finished.
 */
#include "tool_run.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sndfile.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <utility>

namespace tool_run {

namespace fs = std::filesystem;

namespace {

// A pseudo-terminal as a pipe would be: its reading end (the master) and its writing end. Raw,
// so that what the tool writes reads back as it is.
bool open_terminal(int (&ends)[2]) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return false;
  termios raw{};
  const char* name = nullptr;
  // The terminal end can be opened after grantpt and unlockpt have both succeeded, so the order of
  // these calls matters.
  if (grantpt(master) == 0 && unlockpt(master) == 0 && tcgetattr(master, &raw) == 0 &&
      (name = ptsname(master)) != nullptr) {
    cfmakeraw(&raw);
    const int terminal = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal >= 0 && tcsetattr(terminal, TCSANOW, &raw) == 0) {
      ends[0] = master;
      ends[1] = terminal;
      return true;
    }
    if (terminal >= 0) close(terminal);
  }
  close(master);
  return false;
}

}  // namespace

Started start(const std::vector<std::string>& arguments, const fs::path& directory,
              const Launch& launch) {
  // Built before the fork, so that the child only calls what is safe between fork and exec.
  std::vector<std::string> copies = arguments;
  // These pointers lead into the strings of copies, which must not change or go away before
  // execve.
  std::vector<char*> argv{const_cast<char*>(QUARVENT_RENDER_PATH)};
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // Placed ahead of the inherited variables, so that a lookup taking the first match, as glibc's
  // getenv does, finds the launch's value when a name occurs twice.
  std::vector<std::string> variables = launch.environment;
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  for (char** variable = environ; *variable != nullptr; ++variable) envp.push_back(*variable);
  envp.push_back(nullptr);

  int out_pipe[2];
  int err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return {};
  if (!(launch.error_on_terminal ? open_terminal(err_pipe) : pipe2(err_pipe, O_CLOEXEC) == 0)) {
    close(out_pipe[0]);
    close(out_pipe[1]);
    return {};
  }
  const pid_t child = fork();
  // In both, so that the group exists whichever runs first.
  if (child >= 0 && launch.own_process_group) setpgid(child, child);
  if (child == 0) {
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    if (launch.output) {
      const int fd = open(launch.output->c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(127);
    }
    // After the redirections, since a dup2 onto 1 or 2 would open the descriptor again.
    for (const int fd : launch.closed) close(fd);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Ignored signals stay ignored across execve, so they are reset here; the launch's own list
    // follows, or this loop would undo it.
    for (int signal = 1; signal <= SIGRTMAX; ++signal) ::signal(signal, SIG_DFL);
    for (const int signal : launch.ignored_signals) ::signal(signal, SIG_IGN);
    const std::pair<int, std::optional<rlim_t>> limits[] = {{RLIMIT_FSIZE, launch.file_size_limit},
                                                            {RLIMIT_AS, launch.address_space_limit},
                                                            {RLIMIT_CORE, launch.core_size_limit}};
    for (const auto& [resource, bytes] : limits) {
      // Tests for presence, not value: a limit of 0 is applied, while an absent one leaves the
      // inherited limit.
      if (!bytes) continue;
      const rlimit limit{*bytes, *bytes};
      if (setrlimit(resource, &limit) != 0) _exit(127);
    }
    // Comes after launch.output is opened, so a relative output path is resolved against the
    // test's directory, not this one.
    if (chdir(directory.c_str()) != 0) _exit(127);
    // A pending alarm survives execve; 0 sets none.
    alarm(launch.time_limit_s);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // While the parent held a writing end, finish would never see the end of that output.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (child < 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    return {};
  }
  // A reader gone before the child writes: its writes find a pipe that nobody reads.
  Started started{child, out_pipe[0], err_pipe[0]};
  // The -1 left behind makes finish skip this stream.
  if (launch.output_unread) close(std::exchange(started.out_fd, -1));
  if (launch.error_unread) close(std::exchange(started.err_fd, -1));
  return started;
}

Started start(const std::vector<std::string>& arguments, const fs::path& directory,
              unsigned time_limit_s) {
  Launch launch;
  launch.time_limit_s = time_limit_s;
  return start(arguments, directory, launch);
}

Finished finish(const Started& started) {
  Finished run;
  if (started.pid < 0) return run;
  // Both pipes at once, so that a child filling one while the other is read cannot stall.
  pollfd fds[2] = {{started.out_fd, POLLIN, 0}, {started.err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open_count = (started.out_fd >= 0 ? 1 : 0) + (started.err_fd >= 0 ? 1 : 0);
  while (open_count > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // Any event leads to a read, not just POLLIN: a hang-up may arrive alone, and the read then
      // reports the end.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t count = read(fds[i].fd, buffer, sizeof buffer);
      if (count > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(count));
      } else if (count == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  int raw = 0;
  rusage usage{};
  while (wait4(started.pid, &raw, 0, &usage) < 0 && errno == EINTR) {
  }
  // An exit with 3 gives status 3 and signal 0; death by SIGKILL gives status -1 and signal 9.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
  run.peak_memory_kib = usage.ru_maxrss;
  return run;
}

Finished run(const std::vector<std::string>& arguments, const fs::path& directory,
             const Launch& launch) {
  return finish(start(arguments, directory, launch));
}

Finished run(const std::vector<std::string>& arguments, const fs::path& directory,
             unsigned time_limit_s) {
  return finish(start(arguments, directory, time_limit_s));
}

namespace {

std::optional<Wav> open_wav(const fs::path& path, bool with_samples) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return std::nullopt;
  Wav wav{info.format, info.samplerate, info.channels, info.frames, {}};
  if (with_samples) {
    // The vector counts single values but the read counts frames: 100 stereo frames need 200
    // floats.
    wav.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, wav.samples.data(), info.frames);
  }
  sf_close(file);
  return wav;
}

}  // namespace

std::optional<Wav> read_wav(const fs::path& path) {
  return open_wav(path, true);
}

std::optional<Wav> read_wav_header(const fs::path& path) {
  return open_wav(path, false);
}

// A readable file without frames gives an empty vector as well; read_wav tells the two apart.
std::vector<float> read_samples(const fs::path& path) {
  std::optional<Wav> wav = read_wav(path);
  return wav ? std::move(wav->samples) : std::vector<float>{};
}

}  // namespace tool_run
