#pragma once
// One RAII owner for every C handle the service holds (sqlite3, sqlite3_stmt, ...).
#include <utility>

namespace corvel {

template <class T, auto Release>
class handle {
 public:
  handle() noexcept = default;
  explicit handle(T* raw) noexcept : raw_(raw) {}
  handle(const handle&) = delete;
  handle& operator=(const handle&) = delete;
  handle(handle&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)) {}
  handle& operator=(handle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.raw_, nullptr));
    return *this;
  }
  ~handle() { reset(); }

  void reset(T* raw = nullptr) noexcept {
    if (raw_ != nullptr) static_cast<void>(Release(raw_));
    raw_ = raw;
  }
  [[nodiscard]] T* get() const noexcept { return raw_; }
  [[nodiscard]] T* release() noexcept { return std::exchange(raw_, nullptr); }
  explicit operator bool() const noexcept { return raw_ != nullptr; }

  // For C functions that hand a new handle back through an out parameter.
  T** out() noexcept {
    reset();
    return &raw_;
  }

 private:
  T* raw_ = nullptr;
};

}  // namespace corvel
