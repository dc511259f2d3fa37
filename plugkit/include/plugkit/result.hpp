// A value or a readable error message, returned by fallible operations instead of throwing.
// Plain value type; any thread.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace plugkit {

template <typename T = std::monostate>
class Result {
 public:
  static Result success(T value = T{}) { return Result(std::in_place_index<0>, std::move(value)); }
  static Result failure(std::string message) {
    return Result(std::in_place_index<1>, std::move(message));
  }

  bool ok() const noexcept { return data_.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }
  // Only when ok().
  const T& value() const& { return std::get<0>(data_); }
  T& value() & { return std::get<0>(data_); }
  // Only when !ok().
  const std::string& error() const& { return std::get<1>(data_); }

 private:
  template <std::size_t I, typename V>
  Result(std::in_place_index_t<I> index, V&& v) : data_(index, std::forward<V>(v)) {}

  std::variant<T, std::string> data_;
};

}  // namespace plugkit
