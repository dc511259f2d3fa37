// quarvent_fuzz: keeps creating instances of the built plug-in and driving them like a careless
// host (random life cycle, block sizes, buffers, notes, MIDI bytes, parameter values, transports,
// states) for a given time, and reports the first crash, hang or faulty block with its seed.
// Usage: quarvent_fuzz [--format clap|vst3] [--seconds N] [--seed S]

#include "audio_thread.hpp"
#include "block_checks.hpp"
#include "plugin_driver.hpp"
#include "random_host_input.hpp"
#include "thread_recorder.hpp"

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace integration {
namespace {

using Clock = std::chrono::steady_clock;

// These are globals because a signal handler receives nothing but the signal number, and it has to
// name the seed.
std::atomic<std::uint32_t> g_seed{0};
std::atomic<std::uint64_t> g_progress{0};

void report_crash(int signal) {
  char line[96];
  const int n = std::snprintf(line, sizeof line, "quarvent_fuzz: signal %d at seed %u\n", signal,
                              g_seed.load());
  if (n > 0) static_cast<void>(write(STDERR_FILENO, line, static_cast<std::size_t>(n)));
  // Restoring the default action before raising again lets the process die from the original
  // signal, so its parent sees a crash and this handler is not entered twice.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "quarvent_fuzz: %s at seed %u\n", what.c_str(), g_seed.load());
  std::exit(1);
}

// One instance driven for a few hundred random host moves.
std::uint64_t drive_instance(Format format, std::uint32_t seed) {
  // Locals are destroyed in reverse order, so the recorder and audio thread declared here outlive
  // the driver that was given them.
  ThreadRecorder recorder;
  AudioThread audio(recorder);
  RandomHostInput random(seed);
  const std::unique_ptr<PluginDriver> driver = make_driver(format, recorder, audio);
  const std::vector<ParamInfo> infos = driver->params();
  const double rates[] = {1000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 768000.0};
  const BufferLayout layouts[] = {BufferLayout::separate, BufferLayout::contiguous,
                                  BufferLayout::reused};
  driver->set_output_channels(random.uniform(1, 3));
  driver->set_layout(layouts[random.uniform(0, 2)]);
  std::uint64_t blocks = 0;
  const std::uint32_t moves = random.uniform(50, 400);
  for (std::uint32_t move = 0; move < moves; ++move) {
    // Counting moves rather than instances lets the watchdog time a single stuck call, however
    // long the whole instance runs.
    g_progress.fetch_add(1);
    if (!driver->is_active()) {
      if (!driver->activate(rates[random.uniform(0, 6)], 1, random.uniform(1, 4096))) {
        fail("activation refused");
      }
      continue;
    }
    if (!driver->is_processing()) {
      switch (random.uniform(0, 5)) {
        case 0:
          driver->deactivate();
          break;
        case 1:
          driver->reset();
          break;
        default:
          if (!driver->start_processing()) fail("start_processing refused");
          break;
      }
      continue;
    }
    // Of the 100 values, 0 and 1 stop, 2 and 3 reset, 4 and 5 flush, 6 and 7 save and reload, 8
    // loads random bytes, and the other 91 process a block.
    const std::uint32_t choice = random.uniform(0, 99);
    if (choice < 2) {
      driver->stop_processing();
    } else if (choice < 4) {
      driver->reset();
    } else if (choice < 6) {
      driver->flush(random.param_values(infos, 1, random.uniform(1, 8)));
    } else if (choice < 8) {
      const std::optional<std::string> saved = driver->save();
      if (!saved) fail("state not saved");
      if (!driver->load(*saved, random.uniform(1, 4096))) fail("own state refused");
    } else if (choice < 9) {
      std::string garbage(random.uniform(0, 4096), '\0');
      for (char& byte : garbage) byte = static_cast<char>(random.uniform(0, 255));
      if (driver->load(garbage, random.uniform(1, 512))) fail("random bytes taken as a state");
    } else {
      const std::uint32_t frames = random.uniform(1, driver->max_frames());
      std::vector<HostEvent> events = random.notes_and_midi(frames);
      if (random.chance(0.3)) {
        const std::vector<HostEvent> values =
            random.param_values(infos, frames, random.uniform(1, 12));
        events.insert(events.end(), values.begin(), values.end());
        // The parameter values were appended behind the notes, so the merged list has to be put
        // back into time order before process() gets it.
        sort_by_time(events);
      }
      const TransportInfo transport = random.transport();
      const BlockReport report =
          driver->process(frames, events, random.chance(0.2) ? nullptr : &transport);
      if (const std::optional<std::string> fault = block_fault(*driver, report)) fail(*fault);
      ++blocks;
    }
  }
  for (const std::string& violation : recorder.violations()) fail(violation);
  return blocks;
}

int run(int argc, char** argv) {
  Format format = Format::clap;
  double seconds = 10.0;
  std::uint32_t seed = 1;
  // Arguments are read in pairs, so a last flag without a value is ignored and its default stays.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--format") {
      format = std::strcmp(argv[i + 1], "vst3") == 0 ? Format::vst3 : Format::clap;
    } else if (flag == "--seconds") {
      seconds = std::atof(argv[i + 1]);
    } else if (flag == "--seed") {
      seed = static_cast<std::uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
    } else {
      std::fprintf(stderr, "usage: %s [--format clap|vst3] [--seconds N] [--seed S]\n", argv[0]);
      return 2;
    }
  }
  // Refused random states are expected by the thousand: keep the log to errors.
  setenv("QUARVENT_LOG_LEVEL", "error", 0);
  // SIGABRT is included because failed assertions and uncaught exceptions end in abort().
  for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    std::signal(signal, report_crash);
  }
  // A host waits at most a few seconds for one call.
  std::atomic<bool> done{false};
  // Polls every 100 ms and gives up after 20 s without a new move. Creating and destroying an
  // instance count towards that time too, since g_progress rises only inside the move loop.
  std::thread watchdog([&] {
    std::uint64_t seen = g_progress.load();
    Clock::time_point last = Clock::now();
    while (!done.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (g_progress.load() != seen) {
        seen = g_progress.load();
        last = Clock::now();
      } else if (Clock::now() - last > std::chrono::seconds(20)) {
        std::fprintf(stderr, "quarvent_fuzz: hang at seed %u\n", g_seed.load());
        // _Exit skips destructors and exit handlers, which could themselves wait for the stuck
        // call. Status 3 marks a hang, 1 a fault and 2 wrong usage.
        std::_Exit(3);
      }
    }
  });
  const Clock::time_point end =
      Clock::now() + std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0));
  std::uint32_t instances = 0;
  std::uint64_t blocks = 0;
  // The deadline is checked only between instances, so even --seconds 0 drives one, and a run can
  // last longer than asked.
  do {
    // The seed is published before the instance exists, so a crash during creation is reported
    // correctly too. Instance n, counted from 0, uses seed + n: with --seed 10 the third one runs
    // on 12, and --seed 12 --seconds 0 drives that one alone.
    g_seed.store(seed + instances);
    blocks += drive_instance(format, seed + instances);
    ++instances;
  } while (Clock::now() < end);
  // The watchdog loops until this is set, so join() would not return without it.
  done.store(true);
  watchdog.join();
  std::printf(
      "quarvent_fuzz %s: %u instances, %llu blocks, seeds %u..%u: no crash, hang or fault\n",
      format_name(format), instances, static_cast<unsigned long long>(blocks), seed,
      seed + instances - 1);
  return 0;
}

}  // namespace
}  // namespace integration

int main(int argc, char** argv) {
  return integration::run(argc, argv);
}
