// Runs the quarvent-render binary on the files a user hands it: inputs and
// outputs that must be refused without harm, outputs that are links or
// devices, long renders and their memory, and the levels it reports; and the
// input reader's bound and the WAV writer's RF64 on their own.

#include "input_file.hpp"
#include "midi_bytes.hpp"
#include "output_file.hpp"
#include "tool_run.hpp"
#include "wav_writer.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

using tool_run::Finished;
using tool_run::Wav;

std::string read_bytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::string bytes(fs::file_size(path), '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// The size and a 64-bit hash of a file's bytes, read in small pieces (the
// refused inputs are 65 MiB each, read after every run).
std::string fingerprint(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::uint64_t hash = 0xcbf29ce484222325u;
  std::vector<std::uint64_t> piece(1 << 13);
  for (;;) {
    std::fill(piece.begin(), piece.end(), 0);
    file.read(reinterpret_cast<char*>(piece.data()),
              static_cast<std::streamsize>(piece.size() * sizeof piece[0]));
    if (file.gcount() == 0) break;
    for (std::uint64_t word : piece) hash = (hash ^ word) * 0x100000001b3u;
  }
  return std::to_string(fs::file_size(path)) + " bytes, hash " + std::to_string(hash);
}

// A one-track file holding middle C from 0 to `seconds`, at the default 120 BPM.
midi_bytes::Bytes midi_note_lasting(double seconds) {
  constexpr int k_ticks_per_quarter = 480;
  midi_bytes::Bytes events = {0x00, 0x90, 60, 100};
  const midi_bytes::Bytes length =
      midi_bytes::variable_length(static_cast<std::uint32_t>(seconds * 2 * k_ticks_per_quarter));
  events.insert(events.end(), length.begin(), length.end());
  events.insert(events.end(), {0x80, 60, 0});
  return midi_bytes::file(0, 1, k_ticks_per_quarter, {midi_bytes::track(events)});
}

// What a path is, without following it: for telling that a link or a device is still one.
std::string kind_of(const fs::path& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return "missing";
  if (S_ISLNK(status.st_mode)) return "link to " + fs::read_symlink(path).string();
  if (S_ISFIFO(status.st_mode)) return "FIFO";
  if (S_ISCHR(status.st_mode)) return "character device";
  if (S_ISDIR(status.st_mode)) return "directory";
  return "file";
}

// Polls `done` until it holds, for at most `limit`; what it last said.
template <typename Condition>
bool wait_until(Condition done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto started = std::chrono::steady_clock::now();
  while (!done()) {
    if (std::chrono::steady_clock::now() - started >= limit) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The threads of the running process `pid`.
std::ptrdiff_t threads_of(pid_t pid) {
  std::error_code gone;
  const fs::directory_iterator tasks("/proc/" + std::to_string(pid) + "/task", gone);
  return gone ? 0 : std::distance(tasks, fs::directory_iterator());
}

// Folders nested `depth` deep in `base`, each named with `length` letters, made, read and removed
// relative to each other's descriptors, since their path may pass what one system call takes.
class NestedFolders {
 public:
  // `length` is 3 or more.
  NestedFolders(const fs::path& base, int depth, std::size_t length) {
    folders_.push_back(open(base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (int level = 0; level < depth; ++level) {
      const std::string name = std::string(length - 2, 'f') + std::to_string(10 + level);
      mkdirat(folders_.back(), name.c_str(), 0755);
      folders_.push_back(openat(folders_.back(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      relative_path_ += name + "/";
      names_.push_back(name);
    }
  }
  NestedFolders(const NestedFolders&) = delete;
  NestedFolders& operator=(const NestedFolders&) = delete;
  ~NestedFolders() {
    for (const std::string& entry : entries()) unlinkat(deepest(), entry.c_str(), 0);
    for (std::size_t level = names_.size(); level > 0; --level) {
      unlinkat(folders_[level - 1], names_[level - 1].c_str(), AT_REMOVEDIR);
    }
    for (const int fd : folders_) close(fd);
  }

  // From `base`, ending in a slash unless empty.
  const std::string& relative_path() const { return relative_path_; }
  int deepest() const { return folders_.back(); }

  // Writes `bytes` to the file `name` in the deepest folder.
  void write_file(const std::string& name, const std::string& bytes) const {
    const int fd = openat(deepest(), name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
  }

  // The names in the deepest folder, sorted.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    DIR* listing = fdopendir(openat(deepest(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (listing == nullptr) return names;
    while (const dirent* entry = readdir(listing)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
  }

  // The WAV `name` in the deepest folder read back through a descriptor; frames -1 when it
  // cannot be read.
  std::int64_t frames_of(const std::string& name) const {
    const int fd = openat(deepest(), name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    SF_INFO info{};
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
    if (file == nullptr) return -1;
    sf_close(file);
    return info.frames;
  }

 private:
  std::vector<int> folders_;  // base first
  std::vector<std::string> names_;
  std::string relative_path_;
};

// The sanitizer runtime's shadow memory and quarantine outweigh the tool's own.
#ifdef QUARVENT_SANITIZED
constexpr bool k_memory_measurable = false;
#else
constexpr bool k_memory_measurable = true;
#endif

// The sanitizers' runtime handles SEGV, BUS and FPE itself, and the tool leaves a handler it
// finds in charge; told to leave those signals at their defaults, the runtime lets the tool's
// own cleanup take them as in a plain build.
std::vector<std::string> faults_left_to_the_tool() {
#ifdef QUARVENT_SANITIZED
  const char* options = std::getenv("ASAN_OPTIONS");
  return {std::string("ASAN_OPTIONS=") + (options != nullptr ? options : "") +
          ":handle_segv=0:handle_sigbus=0:handle_sigfpe=0"};
#else
  return {};
#endif
}

constexpr double k_demo_tail_s = 2.0;
constexpr double k_rate = 48000.0;

class RenderFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = fs::temp_directory_path() /
           ("quarvent-render-files-" + std::to_string(getpid()) + "-" + name);
    fs::create_directories(dir_);
    song_ = dir_ / "song.mid";
    midi_bytes::save(song_, midi_note_lasting(1.0));
    state_ = dir_ / "s.json";
    std::ofstream(state_) << R"({"version":"0.1.0","params":{"gain":{"f32":-6.0}}})";
    plugin_ = dir_ / "p.clap";
    fs::copy_file(QUARVENT_CLAP_PATH, plugin_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The tool with the plug-in copy in the fixture, so that it too is an input at risk; run in
  // the work folder, so that a stray file it left there would show in the snapshot.
  std::vector<std::string> with_plugin(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {"--plugin", plugin_.string()});
    return arguments;
  }
  Finished render(const std::vector<std::string>& arguments, unsigned time_limit_s = 60) const {
    return tool_run::run(with_plugin(arguments), dir_, time_limit_s);
  }

  // Every entry in the work folder with its kind and, for files, their bytes' fingerprint.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      const std::string kind = kind_of(entry.path());
      entries[fs::relative(entry.path(), dir_).string()] =
          kind == "file" ? fingerprint(entry.path()) : kind;
    }
    return entries;
  }

  // The size of the temporary beside the output; nullopt while there is none.
  std::optional<std::uintmax_t> temporary_size() const {
    for (const auto& entry : fs::directory_iterator(dir_)) {
      std::error_code gone;
      const std::uintmax_t size = entry.file_size(gone);
      if (!gone && entry.path().filename().string().find(".partial-") != std::string::npos) {
        return size;
      }
    }
    return std::nullopt;
  }

  // A null (minor 3) or full (minor 7) device to write into. As root it is a
  // node made in the fixture, so that a tool that replaced its output could
  // not replace the system's own; otherwise /dev's, which only root may
  // replace. Nullopt when root may not make nodes here.
  std::optional<fs::path> device(const char* name, unsigned minor) const {
    if (geteuid() != 0) return fs::path("/dev") / name;
    const fs::path node = dir_ / name;
    if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, minor)) != 0) return std::nullopt;
    return node;
  }

  fs::path dir_;
  fs::path song_;
  fs::path state_;
  fs::path plugin_;
};

TEST_F(RenderFiles, RefusedRunsSayWhyInOneLineAndLeaveEveryFileAsItWas) {
  fs::create_directory(dir_ / "sub");
  fs::create_directory(dir_ / "folder");
  fs::create_symlink("song.mid", dir_ / "link.mid");
  fs::create_hard_link(song_, dir_ / "hard.mid");
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0644), 0);
  std::ofstream(dir_ / "kept.wav") << "an earlier render";
  std::ofstream(dir_ / "broken.json") << "{ not json";
  midi_bytes::save(dir_ / "day.mid", midi_note_lasting(25.0 * 3600.0));
  midi_bytes::save(dir_ / "hour.mid", midi_note_lasting(3600.0));
  // Sparse, so that they take no room on the disk.
  for (const char* name : {"big.mid", "big.json"}) {
    std::ofstream(dir_ / name).put('M');
    fs::resize_file(dir_ / name, 65u << 20);
  }
  const std::string d = dir_.string() + "/";
  const std::string song = song_.string();

  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string message;  // part of the one line
  };
  const Case cases[] = {
      {{song, song}, 2, "same file as the MIDI file"},
      {{song, d + "sub/../song.mid"}, 2, "same file as the MIDI file"},
      {{song, d + "link.mid"}, 2, "same file as the MIDI file"},
      {{song, d + "hard.mid"}, 2, "same file as the MIDI file"},
      {{"--state", state_.string(), song, state_.string()}, 2, "same file as the state file"},
      {{song, plugin_.string()}, 2, "same file as the plug-in"},
      {{d + "folder", d + "out.wav"}, 2, "Is a directory"},
      {{"--state", d + "folder", song, d + "out.wav"}, 2, "Is a directory"},
      {{"/dev/zero", d + "out.wav"}, 2, "a character device, not a file"},
      {{"--state", "/dev/zero", song, d + "out.wav"}, 2, "a character device, not a file"},
      {{d + "fifo", d + "out.wav"}, 2, "a FIFO, not a file"},
      {{d + "big.mid", d + "out.wav"}, 2, "64 MiB"},
      {{"--state", d + "big.json", song, d + "out.wav"}, 2, "64 MiB"},
      {{d + "missing.mid", d + "out.wav"}, 2, "No such file or directory"},
      {{"--state", d + "missing.json", song, d + "out.wav"}, 2, "No such file or directory"},
      {{d + "day.mid", d + "out.wav"}, 2, "25:00:02"},
      {{song, d + "missing/out.wav"}, 2, "No such file or directory"},
      {{d + "hour.mid", d + "missing/out.wav"}, 2, "No such file or directory"},
      {{song, d + "folder"}, 2, "Is a directory"},
      {{song, ""}, 2, "No such file or directory"},
      {{song, d + "fifo"}, 2, "FIFO"},
      {{song, "/dev/stdout"}, 2, "a FIFO or pipe cannot be rewound"},  // the test's pipe
      {{"--set", "no_such_param=1", song, d + "kept.wav"}, 2, "no_such_param"},
      {{"--state", d + "broken.json", song, d + "kept.wav"},
       2,
       "state file " + d + "broken.json: state is not valid JSON"},
  };
  const std::map<std::string, std::string> before = snapshot();
  for (const Case& c : cases) {
    std::string command;
    for (const std::string& argument : c.arguments) command += "'" + argument + "' ";
    SCOPED_TRACE(command);
    const Finished result = render(c.arguments);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.err.rfind("quarvent-render: ", 0), 0u) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    // Refused before any input is read whole or any sample is rendered.
    if (k_memory_measurable) {
      EXPECT_LT(result.peak_memory_kib, 40 * 1000) << "KiB";
    }
    // Nothing written, replaced or left behind; links and the FIFO still what they were.
    const std::map<std::string, std::string> after = snapshot();
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [name, content] : before) {
      EXPECT_TRUE(after.count(name) && after.at(name) == content) << name << " changed";
    }
    EXPECT_EQ(kind_of(d + "link.mid"), "link to song.mid");
    EXPECT_EQ(kind_of(d + "fifo"), "FIFO");
  }
}

TEST_F(RenderFiles, WritesThroughALinkAndKeepsIt) {
  fs::create_directory(dir_ / "renders");
  std::ofstream(dir_ / "renders" / "old.wav") << "an earlier render";
  fs::create_symlink("renders/old.wav", dir_ / "current.wav");
  fs::create_symlink("renders/new.wav", dir_ / "next.wav");  // leads nowhere yet
  struct Case {
    std::string link;
    std::string target;
  };
  const Case cases[] = {{"current.wav", "renders/old.wav"}, {"next.wav", "renders/new.wav"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    const Finished result = render({song_.string(), (dir_ / c.link).string(), "--tail", "0.5"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(kind_of(dir_ / c.link), "link to " + c.target);
    const std::optional<Wav> wav = tool_run::read_wav(dir_ / c.target);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->frames, std::llround(1.5 * k_rate));
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "renders"), fs::directory_iterator()), 2);
}

TEST_F(RenderFiles, WritesStraightIntoACharacterDeviceAndLeavesItOne) {
  const std::optional<fs::path> device_node = device("null", 3);
  if (!device_node) GTEST_SKIP() << "no device node can be made here";
  const fs::path& null = *device_node;
  const Finished result = render({song_.string(), null.string()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(kind_of(null), "character device");
  // The three inputs and the node, when it is made here: no temporary beside it.
  const std::ptrdiff_t node_here = null.parent_path() == dir_ ? 1 : 0;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3 + node_here);
}

TEST_F(RenderFiles, FullDiskFailsBeforeTheRenderWithTheReason) {
  const std::optional<fs::path> full = device("full", 7);
  if (!full) GTEST_SKIP() << "no device node can be made here";
  const Finished result = render({song_.string(), full->string()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "quarvent-render: cannot write " + full->string() + ": No space left on device\n");
}

TEST_F(RenderFiles, ReplacesAnExistingFileWithAPlainWavAtFullLength) {
  const fs::path out = dir_ / "out.wav";
  std::ofstream(out) << "an earlier render";
  struct Case {
    std::vector<std::string> options;
    int subtype;
  };
  const Case cases[] = {{{"--float"}, SF_FORMAT_FLOAT}, {{}, SF_FORMAT_PCM_24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subtype);
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {song_.string(), out.string()});
    const Finished result = render(arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    // Small renders stay plain WAV files, which every reader takes.
    EXPECT_EQ(read_bytes(out).substr(0, 4), "RIFF");
    const std::optional<Wav> wav = tool_run::read_wav(out);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->format, SF_FORMAT_WAV | c.subtype);
    EXPECT_EQ(wav->frames, std::llround((1.0 + k_demo_tail_s) * k_rate));
  }
  // The three inputs and the output: no temporary left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 4);
}

TEST_F(RenderFiles, SummaryCountsTheSamplesThatPcmClips) {
  // The demo phrase peaks above full scale, as the sound intends.
  const fs::path pcm = dir_ / "pcm.wav";
  const fs::path floating = dir_ / "float.wav";
  const Finished pcm_run = render({pcm.string()});
  const Finished float_run = render({"--float", floating.string()});
  ASSERT_EQ(pcm_run.status, 0) << pcm_run.err;
  ASSERT_EQ(float_run.status, 0) << float_run.err;
  const std::optional<Wav> unclipped = tool_run::read_wav(floating);
  const std::optional<Wav> clipped = tool_run::read_wav(pcm);
  ASSERT_TRUE(unclipped && clipped);
  const auto over = std::count_if(unclipped->samples.begin(), unclipped->samples.end(),
                                  [](float sample) { return std::fabs(sample) > 1.0f; });
  const auto at_full_scale =
      std::count_if(clipped->samples.begin(), clipped->samples.end(),
                    [](float sample) { return std::fabs(sample) >= 0.9999f; });
  ASSERT_GT(over, 0);
  EXPECT_GE(at_full_scale, over);
  EXPECT_NE(pcm_run.out.find(", " + std::to_string(over) + " samples clipped"), std::string::npos)
      << pcm_run.out;
  EXPECT_NE(pcm_run.out.find("--float"), std::string::npos) << pcm_run.out;
  EXPECT_EQ(float_run.out.find("clipped"), std::string::npos) << float_run.out;
}

// Streaming: memory stays flat whatever the length (8 bytes a frame held
// whole would be 460 MB for 20 minutes and 1.4 GB for an hour).
TEST_F(RenderFiles, LongRendersPeakUnder200MegabytesAndReadBackWhole) {
  if (!k_memory_measurable) GTEST_SKIP() << "memory is the sanitizer's, and an hour takes too long";
  // The hour goes into a null device, where one can be had, to spare the disk 1 GB.
  const std::optional<fs::path> null = device("null", 3);
  struct Case {
    double minutes;
    fs::path output;
  };
  const Case cases[] = {{20.0, dir_ / "long.wav"}, {60.0, null.value_or(dir_ / "long.wav")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minutes);
    const fs::path midi = dir_ / "long.mid";
    midi_bytes::save(midi, midi_note_lasting(60.0 * c.minutes));
    const fs::path& out = c.output;
    const Finished result = render({"--block", "4096", midi.string(), out.string()}, 900);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_LT(result.peak_memory_kib, 200 * 1000) << "KiB";
    if (fs::is_regular_file(out)) {
      const std::optional<Wav> header = tool_run::read_wav_header(out);
      ASSERT_TRUE(header);
      EXPECT_EQ(header->frames, std::llround((60.0 * c.minutes + k_demo_tail_s) * k_rate));
      fs::remove(out);
    }
  }
}

// Every signal whose default action would end the tool, a timer's, a CPU limit's, a user or a
// real-time one as well as an interrupt, and an abort or a fault sent from outside. No core is
// dumped, which would be a file left here.
TEST_F(RenderFiles, InterruptedRenderLeavesNothingBehind) {
  const fs::path midi = dir_ / "long.mid";
  midi_bytes::save(midi, midi_note_lasting(600.0));
  std::ofstream(dir_ / "out.wav") << "an earlier render";
  const int signals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGALRM, SIGUSR1,  SIGUSR2,
                         SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGRTMIN, SIGRTMAX,
                         SIGABRT, SIGSEGV,   SIGBUS,  SIGILL,  SIGFPE,  SIGTRAP,  SIGSYS};
  const std::map<std::string, std::string> before = snapshot();
  for (const int signal : signals) {
    SCOPED_TRACE(strsignal(signal));
    tool_run::Launch launch;
    launch.environment = faults_left_to_the_tool();
    launch.core_size_limit = 0;
    launch.time_limit_s = 120;
    const tool_run::Started child =
        tool_run::start(with_plugin({midi.string(), (dir_ / "out.wav").string()}), dir_, launch);
    ASSERT_GT(child.pid, 0);
    // Sent once the render is under way, its temporary beside the output.
    EXPECT_TRUE(wait_until([&] { return temporary_size().value_or(0) > 100'000; }));
    EXPECT_EQ(snapshot().size(), before.size() + 1);
    kill(child.pid, signal);
    const Finished result = tool_run::finish(child);
    EXPECT_EQ(result.signal, signal) << result.err;
    // A temporary left would be taken for the next run's.
    ASSERT_EQ(snapshot(), before);
  }
}

// A plug-in that aborts (as it does when its memory runs out) or faults, on the stack or past its
// end, while the temporary is beside the output: the temporary goes, and the signal ends the
// tool.
TEST_F(RenderFiles, PluginThatAbortsOrFaultsLeavesNothingBehind) {
  const fs::path out = dir_ / "out.wav";
  std::ofstream(out) << "an earlier render";
  struct Case {
    const char* mode;
    int signal;
  };
  const Case cases[] = {{"abort", SIGABRT}, {"segv", SIGSEGV}, {"overflow", SIGSEGV}};
  const std::map<std::string, std::string> before = snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    tool_run::Launch launch;
    launch.environment = faults_left_to_the_tool();
    launch.environment.push_back(std::string("QUARVENT_STAND_IN=") + c.mode);
    launch.core_size_limit = 0;
    const Finished result = tool_run::run(
        {"--plugin", QUARVENT_STAND_IN_PATH, song_.string(), out.string()}, dir_, launch);
    EXPECT_EQ(result.signal, c.signal) << result.err;
    EXPECT_EQ(snapshot(), before);
  }
}

// timeout(1) sends its signal to the tool and then to the tool's process group, and so does a
// kill to a process and its group: the second comes to another thread while the first cleans up.
// Both while a large state loads, the plug-in's threads started, and during the render.
TEST_F(RenderFiles, SignalSentTwiceLeavesNothingBehind) {
  const fs::path midi = dir_ / "long.mid";
  midi_bytes::save(midi, midi_note_lasting(600.0));
  // 20 MiB, which take the plug-in's reader about a second.
  const fs::path state = dir_ / "large.json";
  std::ofstream(state) << R"({"version":"0.1.0","params":{},"fields":{"pad":")"
                       << std::string(20 << 20, 'a') << R"("}})";
  const fs::path out = dir_ / "out.wav";
  std::ofstream(out) << "an earlier render";
  struct Case {
    const char* phase;
    bool with_state;
    int signal;
  };
  const Case cases[] = {
      {"while the state loads", true, SIGTERM},
      {"while the state loads", true, SIGINT},
      {"during the render", false, SIGTERM},
      {"during the render", false, SIGINT},
  };
  // A signal that comes too soon or too late does no harm: the fault shows in some runs only.
  constexpr int k_runs = 5;
  const std::map<std::string, std::string> before = snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + " " + c.phase);
    std::vector<std::string> arguments = {midi.string(), out.string()};
    if (c.with_state) arguments.insert(arguments.begin(), {"--state", state.string()});
    tool_run::Launch launch;
    launch.own_process_group = true;
    launch.time_limit_s = 120;
    for (int run = 0; run < k_runs; ++run) {
      const tool_run::Started child = tool_run::start(with_plugin(arguments), dir_, launch);
      ASSERT_GT(child.pid, 0);
      if (c.with_state) {
        EXPECT_TRUE(wait_until([&] { return temporary_size().has_value(); }));
        // The plug-in loaded and its first thread started, for the second signal to come to.
        wait_until([&] { return threads_of(child.pid) > 1; }, std::chrono::seconds(1));
      } else {
        EXPECT_TRUE(wait_until([&] { return temporary_size().value_or(0) > 100'000; }));
      }
      // To the tool and at once to its group, as timeout(1) sends it; and so on for some tens of
      // microseconds, so that some come while the first is handled, however quick this machine.
      for (int pair = 0; pair < 20; ++pair) {
        kill(child.pid, c.signal);
        kill(-child.pid, c.signal);
      }
      const Finished result = tool_run::finish(child);
      EXPECT_EQ(result.signal, c.signal) << result.err;
      ASSERT_EQ(snapshot(), before) << "run " << run;
    }
  }
}

// A caller that closed a standard stream, and the plug-in logging: the file the tool opens next
// must not take the stream's place and get the log or the summary inside its samples.
TEST_F(RenderFiles, ClosedStandardStreamsLeaveTheWavAsWithThemOpen) {
  // A parameter the plug-in does not know, which it logs at the debug level.
  const fs::path state = dir_ / "logged.json";
  std::ofstream(state)
      << R"({"version":"0.1.0","params":{"gain":{"f32":0.5},"no_such":{"f32":1.0}},"fields":{}})";
  struct Case {
    const char* log_level;
    bool with_state;
  };
  const Case cases[] = {{"bogus", false}, {"debug", true}};
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {song_.string(), "--tail", "0.5"};
    if (c.with_state) arguments.insert(arguments.begin(), {"--state", state.string()});
    tool_run::Launch launch;
    launch.environment = {std::string("QUARVENT_LOG_LEVEL=") + c.log_level};
    arguments.push_back((dir_ / "open.wav").string());
    const Finished open = tool_run::run(with_plugin(arguments), dir_, launch);
    ASSERT_EQ(open.status, 0) << open.err;
    const std::optional<Wav> expected = tool_run::read_wav(dir_ / "open.wav");
    ASSERT_TRUE(expected);
    ASSERT_EQ(expected->frames, std::llround(1.5 * k_rate));
    arguments.back() = (dir_ / "closed.wav").string();
    for (const int closed : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
      SCOPED_TRACE(std::to_string(closed) + " closed, log level " + c.log_level);
      launch.closed = {closed};
      const Finished result = tool_run::run(with_plugin(arguments), dir_, launch);
      ASSERT_EQ(result.status, 0) << result.err;
      const std::optional<Wav> got = tool_run::read_wav(dir_ / "closed.wav");
      ASSERT_TRUE(got);
      EXPECT_EQ(got->frames, expected->frames);
      EXPECT_TRUE(got->samples == expected->samples);
    }
  }
}

// Under nohup, or as a script's background job, a hang-up or an interrupt the caller ignores
// leaves the render to finish; a signal it does not ignore still removes the temporary.
TEST_F(RenderFiles, SignalsTheCallerIgnoresLeaveTheRenderToFinish) {
  const fs::path midi = dir_ / "long.mid";
  constexpr double k_song_s = 10.0;
  midi_bytes::save(midi, midi_note_lasting(k_song_s));
  const fs::path out = dir_ / "out.wav";
  std::ofstream(out) << "an earlier render";
  struct Case {
    int ignored;
    int sent;
  };
  const Case cases[] = {{SIGHUP, SIGHUP},   {SIGINT, SIGINT},   {SIGHUP, SIGTERM}, {SIGINT, SIGHUP},
                        {SIGQUIT, SIGQUIT}, {SIGUSR1, SIGUSR1}, {SIGUSR1, SIGUSR2}};
  const std::map<std::string, std::string> before = snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.ignored)) + " ignored, " + strsignal(c.sent) + " sent");
    tool_run::Launch launch;
    launch.ignored_signals = {c.ignored};
    const tool_run::Started child =
        tool_run::start(with_plugin({midi.string(), out.string()}), dir_, launch);
    ASSERT_GT(child.pid, 0);
    // Sent once the render is under way, its temporary beside the output.
    const auto started = std::chrono::steady_clock::now();
    while (snapshot().size() == before.size() &&
           std::chrono::steady_clock::now() - started < std::chrono::seconds(30)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(snapshot().size(), before.size() + 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(child.pid, c.sent);
    const Finished result = tool_run::finish(child);
    if (c.sent == c.ignored) {
      EXPECT_EQ(result.status, 0) << result.err;
      const std::optional<Wav> wav = tool_run::read_wav_header(out);
      ASSERT_TRUE(wav);
      EXPECT_EQ(wav->frames, std::llround((k_song_s + k_demo_tail_s) * k_rate));
      EXPECT_EQ(snapshot().size(), before.size());
      std::ofstream(out) << "an earlier render";
    } else {
      EXPECT_EQ(result.signal, c.sent) << result.err;
      EXPECT_EQ(snapshot(), before);
    }
  }
}

// On a terminal the progress bar's line is ended before anything else is written there and
// when an interrupt stops the render, so that no message and no shell prompt starts inside it.
TEST_F(RenderFiles, ProgressLineEndsBeforeAMessageAndOnAnInterrupt) {
  struct Case {
    const char* label;
    double song_s;
    std::optional<rlim_t> file_size_limit;
    int signal;  // sent once the render is under way; 0 for none
    std::string ending;
  };
  const Case cases[] = {
      {"finished", 10.0, std::nullopt, 0, "100%\n"},
      {"failed while writing", 10.0, 1'000'000, 0, "%\nquarvent-render: cannot write "},
      {"interrupted", 60.0, std::nullopt, SIGINT, "%\n"},
  };
  const fs::path out = dir_ / "out.wav";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path midi = dir_ / "long.mid";
    midi_bytes::save(midi, midi_note_lasting(c.song_s));
    tool_run::Launch launch;
    launch.error_on_terminal = true;
    launch.file_size_limit = c.file_size_limit;
    const tool_run::Started child =
        tool_run::start(with_plugin({midi.string(), out.string()}), dir_, launch);
    ASSERT_GT(child.pid, 0);
    if (c.signal != 0) {
      // Past its first blocks, so that the bar is drawn.
      wait_until([&] { return temporary_size().value_or(0) >= 100'000; });
      kill(child.pid, c.signal);
    }
    const Finished result = tool_run::finish(child);
    EXPECT_EQ(result.signal, c.signal);
    EXPECT_EQ(result.err.rfind("\r[", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(c.ending), std::string::npos) << result.err;
    EXPECT_EQ(result.err.back(), '\n') << result.err;
    fs::remove(out);
  }
}

// A render that fails while it writes, under a file-size limit and with the reader of its
// message gone: the limit is one line and an exit status, not a signal, and the temporary goes.
TEST_F(RenderFiles, FileSizeLimitFailsInOneLineAndKeepsTheOldOutput) {
  const fs::path out = dir_ / "out.wav";
  std::ofstream(out) << "an earlier render";
  struct Case {
    const char* label;
    rlim_t limit;
    bool message_unread;
  };
  const Case cases[] = {
      {"at the header", 20, false},
      {"during the render", 200'000, false},
      {"during the render, no one reading standard error", 200'000, true},
  };
  const std::map<std::string, std::string> before = snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    tool_run::Launch launch;
    launch.file_size_limit = c.limit;
    launch.error_unread = c.message_unread;
    const Finished result =
        tool_run::run(with_plugin({song_.string(), out.string()}), dir_, launch);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 1) << result.err;
    if (!c.message_unread) {
      EXPECT_EQ(result.err, "quarvent-render: cannot write " + out.string() + ": File too large\n");
    }
    EXPECT_EQ(snapshot(), before);
  }
}

// What the tool itself prints is its job: a list, the usage or the summary that cannot be
// written is a failure in one line. A render it summarises stays written.
TEST_F(RenderFiles, OwnOutputThatCannotBeWrittenFailsInOneLine) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const fs::path out = dir_ / "out.wav";
  struct Case {
    std::vector<std::string> arguments;
    bool to_full_device;  // else into a pipe that nobody reads
    std::string message;
  };
  const Case cases[] = {
      {{"--set", "list"}, true, "cannot write the list to standard output: No space left"},
      {{"--preset", "list"}, true, "cannot write the list to standard output: No space left"},
      {{"--help"}, true, "cannot write the usage to standard output: No space left"},
      {{"--set", "list"}, false, "cannot write the list to standard output: Broken pipe"},
      {{"--help"}, false, "cannot write the usage to standard output: Broken pipe"},
      {{song_.string(), out.string()},
       true,
       "cannot write the summary to standard output (" + out.string() + " is written)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    tool_run::Launch launch;
    if (c.to_full_device) launch.output = "/dev/full";
    launch.output_unread = !c.to_full_device;
    const Finished result = tool_run::run(with_plugin(c.arguments), dir_, launch);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.err.rfind("quarvent-render: " + c.message, 0), 0u) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
  const std::optional<Wav> wav = tool_run::read_wav_header(out);
  ASSERT_TRUE(wav);
  EXPECT_EQ(wav->frames, std::llround((1.0 + k_demo_tail_s) * k_rate));
}

// Memory that runs out is told in one line with what could not be held, the file itself, the
// events read from it or the state's contents, and nothing is made beside the output.
TEST_F(RenderFiles, OutOfMemorySaysWhatCouldNotBeHeld) {
  if (!k_memory_measurable) GTEST_SKIP() << "the sanitizer's runtime needs its own address space";
  // 8 MiB of notes that all start at once, three bytes each with running status.
  midi_bytes::Bytes notes = {0x00, 0x90, 60, 100};
  constexpr std::size_t k_notes = (std::size_t{8} << 20) / 3;
  notes.reserve(3 * k_notes + 8);
  for (std::size_t i = 0; i < k_notes; ++i) notes.insert(notes.end(), {0x00, 60, 100});
  midi_bytes::save(dir_ / "crowded.mid", midi_bytes::file(0, 1, 480, {midi_bytes::track(notes)}));
  std::ofstream(dir_ / "large.mid").put('M');
  fs::resize_file(dir_ / "large.mid", std::size_t{60} << 20);  // sparse: no room on the disk
  // 8 MB that the reader holds in 64, and a million fields in 15 MB.
  std::string elements;
  for (int i = 0; i < 4'000'000; ++i) elements += "1,";
  std::ofstream(dir_ / "array.json")
      << R"({"version":"0.1.0","params":{},"fields":{"a":[)" << elements << R"(1]}})";
  std::string fields;
  for (int i = 0; i < 1'000'000; ++i) fields += "\"f" + std::to_string(i) + "\":1,";
  std::ofstream(dir_ / "fields.json")
      << R"({"version":"0.1.0","params":{},"fields":{)" << fields << R"("f":1}})";
  const std::string song = song_.string();
  struct Case {
    std::vector<std::string> inputs;
    rlim_t limit_mib;
    std::string held;
  };
  const Case cases[] = {
      {{(dir_ / "large.mid").string()}, 40, "the MIDI file " + (dir_ / "large.mid").string()},
      {{(dir_ / "crowded.mid").string()},
       40,
       "the events of the MIDI file " + (dir_ / "crowded.mid").string()},
      {{"--state", (dir_ / "array.json").string(), song},
       100,
       "the contents of the state file " + (dir_ / "array.json").string()},
      {{"--state", (dir_ / "fields.json").string(), song},
       150,
       "the contents of the state file " + (dir_ / "fields.json").string()},
  };
  std::ofstream(dir_ / "out.wav") << "an earlier render";
  const std::map<std::string, std::string> before = snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held + " under " + std::to_string(c.limit_mib) + " MiB");
    tool_run::Launch launch;
    launch.address_space_limit = c.limit_mib << 20;
    std::vector<std::string> arguments = c.inputs;
    arguments.push_back((dir_ / "out.wav").string());
    const Finished result = tool_run::run(with_plugin(arguments), dir_, launch);
    EXPECT_EQ(result.signal, 0) << result.err;
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.err, "quarvent-render: not enough memory to hold " + c.held + "\n");
    EXPECT_EQ(snapshot(), before);
  }
}

TEST_F(RenderFiles, InputIsReadUpToItsLimitAndRefusedOneByteBeyond) {
  constexpr std::size_t k_limit = 10;
  const fs::path input = dir_ / "input";
  const std::size_t sizes[] = {0, 1, k_limit - 1, k_limit, k_limit + 1, 3 * k_limit};
  for (const std::size_t size : sizes) {
    SCOPED_TRACE(size);
    const std::string bytes(size, 'x');
    std::ofstream(input, std::ios::binary) << bytes;
    const auto read = render::read_input_file(input.string(), k_limit);
    if (size <= k_limit) {
      ASSERT_TRUE(std::holds_alternative<render::InputFile>(read)) << std::get<std::string>(read);
      EXPECT_EQ(std::get<render::InputFile>(read).bytes, bytes);
    } else {
      ASSERT_TRUE(std::holds_alternative<std::string>(read));
      EXPECT_NE(std::get<std::string>(read).find("larger than"), std::string::npos);
    }
  }
}

// A render long enough to pass 4 GiB is told by its length, so a short write
// shows the format it gets.
TEST_F(RenderFiles, RenderPastTheWavLimitIsRf64AndReadsBackWhole) {
  struct Case {
    render::SampleFormat format;
    std::uint64_t frames;  // the render's announced length
    int container;
  };
  const Case cases[] = {
      {render::SampleFormat::Float32, 536'000'000, SF_FORMAT_WAV},
      {render::SampleFormat::Float32, 537'000'000, SF_FORMAT_RF64},
      {render::SampleFormat::Pcm24, 715'000'000, SF_FORMAT_WAV},
      {render::SampleFormat::Pcm24, 716'000'000, SF_FORMAT_RF64},
  };
  const fs::path out = dir_ / "out.wav";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    auto output = render::OutputFile::open(out.string(), {});
    ASSERT_TRUE(std::holds_alternative<render::OutputFile>(output));
    auto opened = render::WavWriter::open(std::move(std::get<render::OutputFile>(output)), 48000,
                                          c.format, c.frames);
    ASSERT_TRUE(std::holds_alternative<render::WavWriter>(opened));
    std::vector<float> block(2 * 1000);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = std::sin(0.01f * i);
    render::WavWriter& writer = std::get<render::WavWriter>(opened);
    ASSERT_FALSE(writer.write(block));
    ASSERT_FALSE(writer.finish());
    const std::optional<Wav> wav = tool_run::read_wav(out);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->format & SF_FORMAT_TYPEMASK, c.container);
    EXPECT_EQ(wav->frames, 1000);
    EXPECT_NEAR(wav->samples[1999], block[1999], 1e-6);
  }
}

// Legal names up to the system's 255 bytes, and paths past the 4,096 it takes in one call.
TEST_F(RenderFiles, LongNamesAndPathsRenderInFull) {
  struct Case {
    int depth;                  // folders nested in the work folder, at least one
    std::size_t folder_length;  // of each folder's name
    std::size_t name_length;    // of the output's name
    bool replaces_a_file;
  };
  const Case cases[] = {
      {1, 8, 255, true},     // the temporary's suffix would pass the limit
      {1, 8, 241, false},    // the shortest name it would pass it with
      {5, 200, 40, false},   // past the sound-file library's limit on paths
      {20, 250, 255, true},  // past the system's limit on paths
  };
  for (const Case& c : cases) {
    const NestedFolders folders(dir_, c.depth, c.folder_length);
    const std::string name = std::string(c.name_length - 4, 'n') + ".wav";
    const std::string path = folders.relative_path() + name;
    SCOPED_TRACE(std::to_string(path.size()) + " bytes of path, a name of " +
                 std::to_string(name.size()));
    if (c.replaces_a_file) folders.write_file(name, "an earlier render");
    // The song beside it, read by its long path too; both relative to the work folder, as a
    // script in it would name them.
    folders.write_file("song.mid", read_bytes(song_));
    const Finished result = render({folders.relative_path() + "song.mid", path, "--tail", "0.5"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << result.out;
    EXPECT_EQ(result.out.rfind(path + ": 1.50 s", 0), 0u) << result.out.substr(0, 300);
    EXPECT_EQ(folders.frames_of(name), std::llround(1.5 * k_rate));
    EXPECT_EQ(folders.entries(), (std::vector<std::string>{name, "song.mid"}));
  }
}

TEST_F(RenderFiles, UnwritableLongPathsFailBeforeTheRender) {
  const fs::path hour = dir_ / "hour.mid";
  midi_bytes::save(hour, midi_note_lasting(3600.0));
  struct Case {
    int depth;
    std::size_t folder_length;
    std::string rest;  // after the nested folders
    std::string reason;
  };
  const Case cases[] = {
      {1, 8, std::string(252, 'n') + ".wav", "File name too long"},
      {5, 220, "file/out.wav", "Not a directory"},
      {20, 250, "missing/" + std::string(251, 'n') + ".wav", "No such file or directory"},
  };
  for (const Case& c : cases) {
    const NestedFolders folders(dir_, c.depth, c.folder_length);
    folders.write_file("file", "");
    const std::string path = folders.relative_path() + c.rest;
    SCOPED_TRACE(std::to_string(path.size()) + " bytes: " + c.reason);
    // An hour, which would not finish within the time limit had it begun.
    const Finished result = tool_run::run(with_plugin({hour.string(), path}), dir_, 20);
    EXPECT_EQ(result.status, 2) << result.err.substr(0, 300);
    EXPECT_EQ(result.err.rfind("quarvent-render: cannot write " + path + ": " + c.reason, 0), 0u)
        << result.err.substr(0, 300);
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
    EXPECT_EQ(folders.entries(), std::vector<std::string>{"file"});
  }
}

// A finished render is kept when it cannot be moved into place: it is the hour the user waited
// for. A folder moved during the render takes the render with it, under the output's name.
TEST_F(RenderFiles, FinishedRenderThatCannotTakeItsNameIsKeptAndNamed) {
  const fs::path midi = dir_ / "long.mid";
  midi_bytes::save(midi, midi_note_lasting(20.0));
  const std::int64_t frames = std::llround((20.0 + k_demo_tail_s) * k_rate);
  const fs::path renders = dir_ / "renders";
  const fs::path out = renders / "out.wav";
  struct Case {
    std::string during;  // what happens while the render runs
    int status;
    fs::path finished_as;  // where the render is found, with the folder as it is after the run
  };
  const Case cases[] = {
      {"a folder takes the output's name", 1, ""},
      {"the output's folder is moved", 0, dir_ / "moved" / "out.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.during);
    fs::remove_all(renders);
    fs::remove_all(dir_ / "moved");
    fs::create_directory(renders);
    const tool_run::Started child =
        tool_run::start(with_plugin({"--block", "4096", midi.string(), out.string()}), dir_, 120);
    ASSERT_GT(child.pid, 0);
    const auto started = std::chrono::steady_clock::now();
    while (fs::is_empty(renders) &&
           std::chrono::steady_clock::now() - started < std::chrono::seconds(30)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Stopped while it acts, so that the render cannot finish first.
    kill(child.pid, SIGSTOP);
    EXPECT_FALSE(fs::is_empty(renders)) << "the render was over before the test could act";
    if (c.status == 1) {
      fs::create_directories(out / "inside");
    } else {
      fs::rename(renders, dir_ / "moved");
    }
    kill(child.pid, SIGCONT);
    const Finished result = tool_run::finish(child);
    ASSERT_EQ(result.status, c.status) << result.err;
    if (c.status == 0) {
      EXPECT_EQ(tool_run::read_wav_header(c.finished_as).value_or(Wav{}).frames, frames);
      EXPECT_EQ(std::distance(fs::directory_iterator(c.finished_as.parent_path()),
                              fs::directory_iterator()),
                1);
      continue;
    }
    // One line that says why and where the finished render is.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    const std::string reason = "quarvent-render: cannot move the finished render into place as " +
                               out.string() + ": Is a directory; it is kept as ";
    ASSERT_EQ(result.err.rfind(reason, 0), 0u) << result.err;
    const fs::path kept = result.err.substr(reason.size(), result.err.size() - reason.size() - 1);
    EXPECT_EQ(kept.parent_path(), renders);
    EXPECT_EQ(kept.filename().string().rfind("out.wav.partial-", 0), 0u) << kept;
    EXPECT_EQ(tool_run::read_wav_header(kept).value_or(Wav{}).frames, frames);
    EXPECT_EQ(kind_of(out / "inside"), "directory");
    EXPECT_EQ(std::distance(fs::directory_iterator(renders), fs::directory_iterator()), 2);
  }
}

TEST_F(RenderFiles, NamesWithControlCharactersAreEscapedInTheirOneLine) {
  const std::string odd_song = "so\nng.mid";
  fs::copy_file(song_, dir_ / odd_song);
  struct Case {
    std::vector<std::string> arguments;  // with the fixture's plug-in unless they name one
    int status;
    std::string line;  // the start of what the tool prints, on standard output or error
  };
  const Case cases[] = {
      {{"--tail", "0", odd_song, "a\nb.wav"}, 0, "\"a\\nb.wav\": 1.00 s"},
      {{"--tail", "0", odd_song, "t\tab\x1b[31m\"q\".wav"},
       0,
       "\"t\\tab\\x1b[31m\\\"q\\\".wav\": 1.00 s"},
      {{"--tail", "0", odd_song, "c1\xc2\x9b.wav"}, 0, "\"c1\\u009b.wav\": 1.00 s"},
      {{odd_song, "no\r/out.wav"},
       2,
       "quarvent-render: cannot write \"no\\r/out.wav\": No such file or directory"},
      {{"mis\nsing.mid", "out.wav"},
       2,
       "quarvent-render: cannot read MIDI file \"mis\\nsing.mid\""},
      {{"--state", "st\nate.json", odd_song, "out.wav"},
       2,
       "quarvent-render: cannot read state file \"st\\nate.json\""},
      {{"--preset", "a\nb", odd_song, "out.wav"},
       2,
       "quarvent-render: unknown preset \"a\\nb\" (--preset list shows them)"},
      {{"--tail", "1\n", odd_song, "out.wav"}, 2, "quarvent-render: --tail: cannot read \"1\\n\";"},
      {{"--set", "tuning=4\n40", odd_song, "out.wav"},
       2,
       "quarvent-render: tuning: cannot read \"4\\n40\";"},
      {{"--set", "tuning=4\n", odd_song, "out.wav"},
       2,
       "quarvent-render: tuning: 4 Hz is outside 415.0 to 466.0 Hz"},
      {{"--plugin", "p\x7f.clap", odd_song, "out.wav"},
       2,
       "quarvent-render: cannot load plug-in \"p\\x7f.clap\": cannot open shared object file"},
      {{odd_song, odd_song},
       2,
       "quarvent-render: the output \"so\\nng.mid\" is the same file as the MIDI file "
       "\"so\\nng.mid\"; choose another output"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const bool names_a_plugin = c.arguments.front() == "--plugin";
    const Finished result = names_a_plugin ? tool_run::run(c.arguments, dir_) : render(c.arguments);
    EXPECT_EQ(result.status, c.status) << result.err;
    const std::string& printed = c.status == 0 ? result.out : result.err;
    EXPECT_EQ(result.out.size() + result.err.size(), printed.size());
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_EQ(printed.rfind(c.line, 0), 0u) << printed;
    if (c.status == 0) {
      EXPECT_EQ(tool_run::read_wav_header(dir_ / c.arguments.back()).value_or(Wav{}).frames,
                std::llround(k_rate));
    }
  }
}

}  // namespace
