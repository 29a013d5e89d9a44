// The command registry and the capability that guards it. Each native command is one
// function registered next to its grant, so what a page may call and what runs when it
// does can be read side by side; the capability is checked before any handler runs.
#pragma once

#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/json.hpp"
#include "shell/result.hpp"

namespace corvel {

/// A native command: named arguments in, a JSON value or an error text out. Handlers run on
/// the worker pool and must not touch the window or the web view.
using command_handler = std::function<result<json>(const json& args)>;

/// The window a command is granted to. The host has one window, labelled `main`.
struct grant {
  std::string_view window;
};
inline constexpr grant main_window{"main"};

struct command {
  std::string name;
  grant granted;
  command_handler run;
};

class command_registry {
 public:
  /// Registers a command; a name registered twice is a programming error and is refused.
  result<void> add(std::string name, grant granted, command_handler run);
  /// Registers each command of a set, stopping at the first refusal.
  result<void> add_all(std::span<const command> commands);
  [[nodiscard]] const command* find(std::string_view name) const;
  [[nodiscard]] std::vector<std::string> names() const;

 private:
  std::map<std::string, command, std::less<>> commands_;
};

/// Where a call came from, as the shell saw it when the message arrived.
struct caller {
  std::string window;
  std::string page_uri;
};

class capability {
 public:
  /// `trusted_origins`: the origins whose pages may call commands (the embedded origin, or
  /// the development server in a development build).
  explicit capability(std::vector<std::string> trusted_origins);

  /// The command to run, or a permission error naming the command.
  [[nodiscard]] result<const command*> check(const command_registry& registry, const caller& from,
                                             std::string_view command_name) const;

  [[nodiscard]] const std::vector<std::string>& trusted_origins() const { return trusted_origins_; }

 private:
  std::vector<std::string> trusted_origins_;
};

}  // namespace corvel
