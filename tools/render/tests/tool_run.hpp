#pragma once
// The built quarvent-render run in a child process with exactly the arguments a test gives, no
// shell in between, and the WAV files it writes read back. Called from the test's own thread.

#include <sys/resource.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tool_run {

// How a run ended and what it printed.
struct Finished {
  int status = -1;           // exit status; -1 when a signal ended it
  int signal = 0;            // the signal that ended it; 0 when it exited
  std::string out;           // standard output
  std::string err;           // standard error
  long peak_memory_kib = 0;  // the child's peak resident size (ru_maxrss)
};

// A run under way, for a test that acts on the child before it ends.
struct Started {
  pid_t pid = -1;   // -1 when no child could be started
  int out_fd = -1;  // read ends of the child's standard output and error
  int err_fd = -1;
};

// The process the tool starts as, for runs that test its edges; the default is a plain run.
struct Launch {
  std::vector<std::string> environment;  // NAME=value, added to the test's own
  std::vector<int> closed;               // of descriptors 0, 1 and 2
  std::optional<std::string> output;     // a file that standard output writes into instead
  bool output_unread = false;            // the standard output pipe's reader is gone
  bool error_unread = false;             // the standard error pipe's reader is gone
  bool error_on_terminal = false;        // standard error is a terminal (raw, read as err)
  bool own_process_group = false;        // the child leads a group, as under timeout(1)
  // Ignored by the child; every other signal has its default action and none is blocked, as in
  // a shell's foreground job, whatever the test runner ignores (nohup, a background job).
  std::vector<int> ignored_signals;
  std::optional<rlim_t> file_size_limit;      // RLIMIT_FSIZE, bytes
  std::optional<rlim_t> address_space_limit;  // RLIMIT_AS, bytes
  std::optional<rlim_t> core_size_limit;      // RLIMIT_CORE, bytes
  unsigned time_limit_s = 60;                 // a run that blocks or spins is ended by SIGALRM
};

// Starts the tool in `directory` with `arguments` after its own path, as `launch` says.
Started start(const std::vector<std::string>& arguments, const std::filesystem::path& directory,
              const Launch& launch);
Started start(const std::vector<std::string>& arguments, const std::filesystem::path& directory,
              unsigned time_limit_s = 60);

// Reads both outputs to their end and waits for the child.
Finished finish(const Started& started);

// start and finish in one.
Finished run(const std::vector<std::string>& arguments, const std::filesystem::path& directory,
             const Launch& launch);
Finished run(const std::vector<std::string>& arguments, const std::filesystem::path& directory,
             unsigned time_limit_s = 60);

struct Wav {
  int format = 0;  // libsndfile's SF_FORMAT_* container and sample type
  int sample_rate = 0;
  int channels = 0;
  std::int64_t frames = 0;
  std::vector<float> samples;  // interleaved; left empty by read_wav_header
};

// Nullopt when libsndfile cannot open the file.
std::optional<Wav> read_wav(const std::filesystem::path& path);

// The format and length alone, for files too long to hold in memory.
std::optional<Wav> read_wav_header(const std::filesystem::path& path);

// The interleaved samples; empty when the file cannot be read.
std::vector<float> read_samples(const std::filesystem::path& path);

}  // namespace tool_run
