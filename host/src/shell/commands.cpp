/*
 * Keeps native commands in a map ordered by name and decides, for each call, whether the caller
 * may reach one. Registration goes through add, which refuses an empty name, an empty handler or a
 * name already present; add_all feeds each entry of a set to add. capability::check first matches
 * the origin of the caller's page against the trusted list. It then looks the command up and
 * compares its granted window with the caller's window, and returns the command pointer only when
 * both checks pass.
 */
#include "shell/commands.hpp"

#include <algorithm>

#include "shell/origin.hpp"

namespace corvel {

result<void> command_registry::add(std::string name, grant granted, command_handler run) {
  if (name.empty() || !run) {
    return fail("a command needs a name and a handler");
  }
  if (commands_.contains(name)) {
    return fail("command " + name + " is registered twice");
  }
  // The key is a separate copy because name itself is moved into the command's own name field
  // within the same emplace call.
  auto key = name;
  commands_.emplace(std::move(key), command{std::move(name), granted, std::move(run)});
  return success();
}

result<void> command_registry::add_all(std::span<const command> commands) {
  for (const auto& c : commands) {
    // There is no rollback: commands added before a refused one stay registered.
    if (auto added = add(c.name, c.granted, c.run); !added) {
      return added;
    }
  }
  return success();
}

const command* command_registry::find(std::string_view name) const {
  const auto it = commands_.find(name);
  // The pointer refers into a map node, and std::map keeps nodes in place when later commands are
  // inserted.
  return it == commands_.end() ? nullptr : &it->second;
}

std::vector<std::string> command_registry::names() const {
  std::vector<std::string> out;
  out.reserve(commands_.size());
  for (const auto& [name, _] : commands_) {
    out.push_back(name);
  }
  return out;
}

capability::capability(std::vector<std::string> trusted_origins) : trusted_origins_(std::move(trusted_origins)) {}

result<const command*> capability::check(const command_registry& registry, const caller& from,
                                         std::string_view command_name) const {
  const std::string name(command_name);
  const std::string origin = origin_of(from.page_uri);
  if (std::ranges::find(trusted_origins_, origin) == trusted_origins_.end()) {
    return fail(name + " not allowed: pages from " + origin + " may not call native commands");
  }
  const command* found = registry.find(command_name);
  // An unknown command gets the same window error as a known command granted to another window.
  if (found == nullptr || found->granted.window != from.window) {
    return fail(name + " not allowed: the command is not granted to window \"" + from.window + "\"");
  }
  return found;
}

}  // namespace corvel
