#pragma once
// Memory that runs out in the tool's own work (reading its inputs, checking the state, building
// the score, one block's events), told in one line that names what could not be held. Main thread.

#include <new>
#include <string>
#include <utility>

namespace render {

// Memory ran out while holding something; `message` is the one line that says so.
struct OutOfMemory {
  std::string message;
};

// What `call` returns, or OutOfMemory for `what` when it cannot be held.
template <typename Call>
auto holding(const std::string& what, Call call) -> decltype(call()) {
  // Worded before the shortage, which may leave no room to word it.
  OutOfMemory shortage{"not enough memory to hold " + what};
  try {
    return call();
  } catch (const std::bad_alloc&) {
    throw std::move(shortage);
  }
}

}  // namespace render
