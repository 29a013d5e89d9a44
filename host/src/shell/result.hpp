// Value-or-error results for every boundary of the host (bridge, commands, database, assets).
// Errors carry a text meant for the page or the log; they never travel as exceptions.
#pragma once

#include <cassert>
#include <concepts>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace corvel {

struct failure {
  std::string message;
};

inline failure fail(std::string message) { return failure{std::move(message)}; }

template <typename T>
class [[nodiscard]] result {
 public:
  using value_type = T;

  result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT(google-explicit-constructor)
  /// Anything the value type is built from, e.g. a string or a number for a json result.
  template <typename U>
  requires(!std::same_as<std::remove_cvref_t<U>, T> && !std::same_as<std::remove_cvref_t<U>, failure> &&
           !std::same_as<std::remove_cvref_t<U>, result> && std::constructible_from<T, U&&>)
      result(U&& value)  // NOLINT(google-explicit-constructor,bugprone-forwarding-reference-overload)
      : state_(std::in_place_index<0>, std::forward<U>(value)) {}
  result(failure error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT(google-explicit-constructor)

  [[nodiscard]] bool ok() const noexcept { return state_.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }

  [[nodiscard]] T& value() & {
    assert(ok());
    return std::get<0>(state_);
  }
  [[nodiscard]] const T& value() const& {
    assert(ok());
    return std::get<0>(state_);
  }
  [[nodiscard]] T&& value() && {
    assert(ok());
    return std::get<0>(std::move(state_));
  }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  [[nodiscard]] const failure& error() const& {
    assert(!ok());
    return std::get<1>(state_);
  }
  [[nodiscard]] failure error() && {
    assert(!ok());
    return std::get<1>(std::move(state_));
  }

 private:
  std::variant<T, failure> state_;
};

template <>
class [[nodiscard]] result<void> {
 public:
  result() = default;
  result(failure error) : error_(std::move(error)), ok_(false) {}  // NOLINT(google-explicit-constructor)

  [[nodiscard]] bool ok() const noexcept { return ok_; }
  explicit operator bool() const noexcept { return ok_; }
  [[nodiscard]] const failure& error() const& {
    assert(!ok_);
    return error_;
  }
  [[nodiscard]] failure error() && {
    assert(!ok_);
    return std::move(error_);
  }

 private:
  failure error_;
  bool ok_ = true;
};

inline result<void> success() { return {}; }

}  // namespace corvel
