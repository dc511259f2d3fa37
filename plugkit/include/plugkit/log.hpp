// The process-wide logger: levels down to trace, a non-blocking writer thread.
// Any thread except the audio thread (formatting and queueing allocate).
#pragma once

#include <functional>
#include <string_view>

namespace plugkit {

enum class LogLevel { error = 0, warn = 1, info = 2, debug = 3, trace = 4 };

// Sets the logger up once per process (later calls do nothing): QUARVENT_LOG = "stderr" or a file
// path (appended to; standard error when it cannot be opened), QUARVENT_LOG_LEVEL = error, warn,
// info, debug or trace in any case (default info; another value is reported once and ignored).
void init_logging();
// Changes the most detailed level recorded.
void set_log_level(LogLevel level) noexcept;
// Whether a record of `level` would be written; check it before formatting costly messages.
bool log_enabled(LogLevel level) noexcept;
// One record: "<level> <target>: <message>". Dropped when the writer is more than a few thousand
// records behind; never blocks on output.
void log(LogLevel level, std::string_view target, std::string_view message);
// Blocks until the writer has written every record queued so far (tests, shutdown).
void flush_log();

// Receives every record that passes the level, synchronously in the logging thread, instead of
// the output; an empty function restores the output. For tests.
using LogObserver =
    std::function<void(LogLevel level, std::string_view target, std::string_view message)>;
void set_log_observer(LogObserver observer);

}  // namespace plugkit
