// One RAII owner for every C handle the host holds: sqlite3 connections and statements,
// GObject references, Brotli decoders. Release is the library's own free function.
#pragma once

#include <utility>

namespace corvel {

template <typename T, auto Release>
class handle {
 public:
  handle() noexcept = default;
  explicit handle(T* owned) noexcept : ptr_(owned) {}
  ~handle() { reset(); }

  handle(handle&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  handle& operator=(handle&& other) noexcept {
    if (this != &other) {
      reset(std::exchange(other.ptr_, nullptr));
    }
    return *this;
  }
  handle(const handle&) = delete;
  handle& operator=(const handle&) = delete;

  [[nodiscard]] T* get() const noexcept { return ptr_; }
  T* operator->() const noexcept { return ptr_; }
  explicit operator bool() const noexcept { return ptr_ != nullptr; }

  /// Gives up ownership without releasing.
  [[nodiscard]] T* release() noexcept { return std::exchange(ptr_, nullptr); }

  void reset(T* owned = nullptr) noexcept {
    if (T* old = std::exchange(ptr_, owned)) {
      Release(old);
    }
  }

 private:
  T* ptr_ = nullptr;
};

}  // namespace corvel
