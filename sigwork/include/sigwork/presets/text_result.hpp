#pragma once
// The outcome of reading or writing a preset text or the clipboard: a value, or
// a readable message for the status line. Editor thread.

#include <cstddef>
#include <string>
#include <utility>
#include <variant>

namespace sigwork {

// The value of an operation that only reports whether it failed.
struct Done {
  bool operator==(const Done&) const = default;
};

template <typename T>
class TextResult {
 public:
  static TextResult success(T value) {
    return TextResult(std::in_place_index<0>, std::move(value));
  }
  static TextResult failure(std::string message) {
    return TextResult(std::in_place_index<1>, std::move(message));
  }

  bool ok() const { return state_.index() == 0; }
  // Only valid when ok().
  const T& value() const { return std::get<0>(state_); }
  T& value() { return std::get<0>(state_); }
  // Only valid when !ok().
  const std::string& error() const { return std::get<1>(state_); }

 private:
  template <std::size_t I, typename... A>
  explicit TextResult(std::in_place_index_t<I> index, A&&... args)
      : state_(index, std::forward<A>(args)...) {}

  std::variant<T, std::string> state_;
};

}  // namespace sigwork
