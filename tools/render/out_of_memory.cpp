#include "out_of_memory.hpp"

#include <exception>

namespace render {
namespace {

// The message of the innermost Holding on this thread; null on the plug-in's threads.
thread_local const std::string* t_held = nullptr;

}  // namespace

Holding::Holding(const std::string& message) : previous_(t_held) {
  t_held = &message;
}

Holding::~Holding() {
  t_held = previous_;
}

const std::string* shortage_in_flight() {
  const std::exception_ptr in_flight = std::current_exception();
  if (t_held == nullptr || !in_flight) return nullptr;
  try {
    std::rethrow_exception(in_flight);
  } catch (const std::bad_alloc&) {
    return t_held;
  } catch (...) {
  }
  return nullptr;
}

}  // namespace render
