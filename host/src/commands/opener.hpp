// The opener command set: hand a URL to the system's handler (browser, mail client,
// dialler) or show a file in its folder. Only http, https, mailto and tel URLs are in scope.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "shell/commands.hpp"
#include "shell/result.hpp"

namespace corvel::opener {

/// Whether a URL is in the opener's scope: http://*, https://*, mailto:*, tel:*.
bool in_scope(std::string_view url);

/// What the desktop does with an opened URL or a revealed file; the platform supplies it.
class system_handler {
 public:
  system_handler() = default;
  virtual ~system_handler() = default;
  system_handler(const system_handler&) = delete;
  system_handler& operator=(const system_handler&) = delete;
  system_handler(system_handler&&) = delete;
  system_handler& operator=(system_handler&&) = delete;
  virtual result<void> open_url(const std::string& url) = 0;
  virtual result<void> reveal(const std::filesystem::path& item) = 0;
};

/// The handler of this platform (xdg-open and the FreeDesktop file manager interface).
/// With CORVEL_OPENER_LOG set, it appends each request to that file instead, for tests.
std::unique_ptr<system_handler> platform_handler();

/// Registers plugin:opener|open_url and plugin:opener|reveal_item_in_dir.
result<void> register_opener_commands(command_registry& registry, system_handler& handler);

/// The page script that hands external link clicks to plugin:opener|open_url.
std::string_view link_interception_script();

}  // namespace corvel::opener
