// A fresh folder per test, removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace corvel::testing {

class temp_folder {
 public:
  temp_folder() {
    // mkdtemp rewrites the trailing XXXXXX in place, so afterwards pattern holds the name of the
    // folder it created.
    std::string pattern = (std::filesystem::temp_directory_path() / "corvel-host-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
  }
  ~temp_folder() {
    std::error_code ec;
    // Uses the error_code overload so the destructor never throws.
    std::filesystem::remove_all(path_, ec);
  }
  // Not copyable, so no two objects remove the same folder.
  temp_folder(const temp_folder&) = delete;
  temp_folder& operator=(const temp_folder&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace corvel::testing
