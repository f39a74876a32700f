/*
 * Carries a success value or an error as an ordinary return value. Implicit constructors let a
 * function return either one directly, and Failure marks an error where the types alone cannot
 * tell. Callers test the result before they reach for the value or the error, since the accessors
 * only assert that the right one is present.
 */
#pragma once
// A value or a failure. Commands and everything below them return failures as values;
// nothing throws across a command's boundary.
#include <cassert>
#include <type_traits>
#include <utility>
#include <variant>

namespace quillora {

template <class E>
struct Failure {
  E error;
};
template <class E>
Failure(E) -> Failure<E>;

template <class T, class E>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  // Drops out when T and E are the same type: a plain Result<std::string, std::string> built from
  // a string is then a success, and an error has to be wrapped in Failure.
  template <class U = E, std::enable_if_t<!std::is_same_v<std::decay_t<U>, std::decay_t<T>>, int> = 0>
  Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}                     // NOLINT
  Result(Failure<E> failure) : state_(std::in_place_index<1>, std::move(failure.error)) {}  // NOLINT
  // Anything that only makes an error (a CommandError where the error type wraps one).
  template <class U,
            std::enable_if_t<!std::is_same_v<std::decay_t<U>, E> && !std::is_same_v<std::decay_t<U>, T> &&
                                 !std::is_constructible_v<T, U&&> && std::is_constructible_v<E, U&&>,
                             int> = 0>
  Result(U&& error) : state_(std::in_place_index<1>, E(std::forward<U>(error))) {}  // NOLINT

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // With asserts compiled out, asking a failure for its value makes std::get throw
  // std::bad_variant_access.
  T& value() & {
    assert(ok());
    return std::get<0>(state_);
  }
  const T& value() const& {
    assert(ok());
    return std::get<0>(state_);
  }
  // Returns a reference into this object, so the caller must move the value out before the Result
  // is destroyed.
  T&& value() && {
    assert(ok());
    return std::get<0>(std::move(state_));
  }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  E& error() & {
    assert(!ok());
    return std::get<1>(state_);
  }
  const E& error() const& {
    assert(!ok());
    return std::get<1>(state_);
  }
  E&& error() && {
    assert(!ok());
    return std::get<1>(std::move(state_));
  }

 private:
  std::variant<T, E> state_;
};

// With no value to hold, success is a flag beside the error. An empty error string therefore still
// counts as a failure, and E must be default constructible.
template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  // Lets a function report success with "return {}".
  Result() = default;
  Result(E error) : error_(std::move(error)), failed_(true) {}                     // NOLINT
  Result(Failure<E> failure) : error_(std::move(failure.error)), failed_(true) {}  // NOLINT

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  E& error() & {
    assert(failed_);
    return error_;
  }
  const E& error() const& {
    assert(failed_);
    return error_;
  }
  E&& error() && {
    assert(failed_);
    return std::move(error_);
  }

 private:
  E error_{};
  bool failed_ = false;
};

}  // namespace quillora
