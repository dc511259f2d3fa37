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

// While one lives, the calling thread holds what `message` names, for a shortage where the
// runtime cannot unwind to holding()'s catch: see shortage_in_flight().
class Holding {
 public:
  explicit Holding(const std::string& message);
  ~Holding();
  Holding(const Holding&) = delete;
  Holding& operator=(const Holding&) = delete;

 private:
  const std::string* previous_;
};

// What `call` returns, or OutOfMemory for `what` when it cannot be held.
template <typename Call>
auto holding(const std::string& what, Call call) -> decltype(call()) {
  // Worded before the shortage, which may leave no room to word it.
  OutOfMemory shortage{"not enough memory to hold " + what};
  const Holding held(shortage.message);
  try {
    return call();
  } catch (const std::bad_alloc&) {
    throw std::move(shortage);
  }
}

// For a terminate handler: the one line of the innermost holding() on the calling thread when
// memory ran out inside it in a frame that may not throw (a library's destructor that
// allocates), which ends the tool through std::terminate; otherwise null.
const std::string* shortage_in_flight();

}  // namespace render
