/*
 * Formats log records on the calling thread and hands them to one background thread that writes
 * them, so callers don't wait for file output. The free functions at the end forward to a single
 * Logger created on first use. A record passes the level check, then goes either to an installed
 * observer or, as a finished line, into a bounded queue that the writer empties in batches. One
 * mutex guards the queue and its flags, a second guards the observer, and the level is atomic so
 * it can be checked without a lock.
 */
#include "plugkit/log.hpp"

#include "plugkit/formatters.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace plugkit {

namespace {

constexpr std::size_t k_max_pending = 4096;

const char* level_name(LogLevel level) noexcept {
  switch (level) {
    case LogLevel::error:
      return "ERROR";
    case LogLevel::warn:
      return "WARN";
    case LogLevel::info:
      return "INFO";
    case LogLevel::debug:
      return "DEBUG";
    case LogLevel::trace:
      return "TRACE";
  }
  return "?";
}

// The level whose name is `text` in any case.
std::optional<LogLevel> level_named(std::string_view text) {
  constexpr LogLevel levels[] = {LogLevel::error, LogLevel::warn, LogLevel::info, LogLevel::debug,
                                 LogLevel::trace};
  for (const LogLevel candidate : levels) {
    // In ASCII case: std::toupper follows the process locale, and a Turkish one keeps "i" small.
    if (equals_ignore_case(level_name(candidate), text)) return candidate;
  }
  return std::nullopt;
}

// The clock is read once, so the seconds and the milliseconds belong to the same instant. The text
// is UTC with a fixed width of 24 characters, such as 2024-01-31T09:05:07.042Z, which fits the
// buffer.
std::string timestamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32] = {};
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  std::snprintf(text + length, sizeof text - length, ".%03dZ", static_cast<int>(millis));
  return text;
}

// Owns the output and the writer thread; lives until the library is unloaded.
class Logger {
 public:
  // Setting the flag under the lock keeps the writer from missing it between its check and its
  // wait. The writer drains what is queued before it returns, and the file is closed only after
  // the join, when nothing can write to it.
  ~Logger() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (writer_.joinable()) writer_.join();
    if (out_ != nullptr && out_ != stderr) std::fclose(out_);
  }

  // Takes effect once; later calls return at the flag. An unset or empty variable keeps the
  // default: level info, output to standard error.
  void init() {
    std::lock_guard lock(mutex_);
    if (initialized_) return;
    initialized_ = true;
    const char* level = std::getenv("QUARVENT_LOG_LEVEL");
    if (level != nullptr && *level != '\0') {
      if (const std::optional<LogLevel> named = level_named(level)) {
        level_.store(static_cast<int>(*named), std::memory_order_relaxed);
      } else {
        // Queued directly because write() would lock mutex_ a second time, which a std::mutex does
        // not allow.
        pending_.push_back(timestamp() + " WARN plugkit::log: unknown QUARVENT_LOG_LEVEL \"" +
                           level + "\" (error, warn, info, debug or trace), logging at info\n");
      }
    }
    const char* target = std::getenv("QUARVENT_LOG");
    if (target != nullptr && *target != '\0' && std::string(target) != "stderr") {
      if (std::FILE* file = std::fopen(target, "a")) {
        out_ = file;
      } else {
        pending_.push_back(timestamp() + " WARN plugkit::log: cannot open " + target +
                           ", logging to standard error\n");
      }
    }
    start_writer_locked();
  }

  void set_level(LogLevel level) noexcept {
    level_.store(static_cast<int>(level), std::memory_order_relaxed);
  }

  bool enabled(LogLevel level) const noexcept {
    // Relaxed order is enough: the level is a lone number and no other data is published through
    // it.
    return static_cast<int>(level) <= level_.load(std::memory_order_relaxed);
  }

  void write(LogLevel level, std::string_view target, std::string_view message) {
    if (!enabled(level)) return;
    {
      std::lock_guard lock(observer_mutex_);
      if (observer_) {
        // The observer replaces the queue for this record. It runs on the caller's thread with
        // observer_mutex_ held, so it must not log or change the observer itself.
        observer_(level, target, message);
        return;
      }
    }
    std::string line = timestamp();
    line += ' ';
    line += level_name(level);
    line += ' ';
    line += target;
    line += ": ";
    line += message;
    line += '\n';
    {
      std::lock_guard lock(mutex_);
      // Starts the writer if init() has not, so records logged before it are still written.
      start_writer_locked();
      // A full queue drops the new record and counts it rather than block the caller or grow
      // without limit.
      if (pending_.size() >= k_max_pending) {
        ++dropped_;
        return;
      }
      pending_.push_back(std::move(line));
    }
    wake_.notify_one();
  }

  void flush() {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough, since the last batch may still be on its way to the file;
    // writing_ covers that gap. With no writer started there is nothing to wait for.
    idle_.wait(lock, [this] { return (pending_.empty() && !writing_) || !writer_.joinable(); });
  }

  void set_observer(LogObserver observer) {
    std::lock_guard lock(observer_mutex_);
    observer_ = std::move(observer);
  }

 private:
  // The caller must hold mutex_. Once stopping_ is set no new thread is started.
  void start_writer_locked() {
    if (writer_.joinable() || stopping_) return;
    writer_ = std::thread([this] { run(); });
  }

  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
      if (pending_.empty() && stopping_) return;
      std::deque<std::string> batch;
      // Taking the whole queue in one swap lets the lock go during the slow output, so callers can
      // keep queuing.
      batch.swap(pending_);
      std::size_t dropped = dropped_;
      dropped_ = 0;
      writing_ = true;
      lock.unlock();
      for (const std::string& line : batch) std::fputs(line.c_str(), out_);
      if (dropped != 0) std::fprintf(out_, "(%zu log records dropped)\n", dropped);
      std::fflush(out_);
      lock.lock();
      writing_ = false;
      idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::string> pending_;
  std::size_t dropped_ = 0;
  bool writing_ = false;
  bool stopping_ = false;
  bool initialized_ = false;
  std::FILE* out_ = stderr;
  std::atomic<int> level_{static_cast<int>(LogLevel::info)};
  std::thread writer_;

  std::mutex observer_mutex_;
  LogObserver observer_;
};

// A function-local static is built on first use, and the language makes that safe when threads
// race to it.
Logger& logger() {
  static Logger instance;
  return instance;
}

}  // namespace

void init_logging() {
  logger().init();
}

void set_log_level(LogLevel level) noexcept {
  logger().set_level(level);
}

bool log_enabled(LogLevel level) noexcept {
  return logger().enabled(level);
}

void log(LogLevel level, std::string_view target, std::string_view message) {
  logger().write(level, target, message);
}

void flush_log() {
  logger().flush();
}

void set_log_observer(LogObserver observer) {
  logger().set_observer(std::move(observer));
}

}  // namespace plugkit
