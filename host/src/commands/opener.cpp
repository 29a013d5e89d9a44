/*
 * Decides which URLs the page may hand to the desktop and registers the two opener commands, both
 * granted to main_window. Each command reads one string argument from its JSON object, checks it
 * (a scheme allow-list for URLs, an existing absolute path for items), and only then calls the
 * shared system_handler, passing its failure through unchanged and answering null on success.
 */
#include "commands/opener.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>

namespace corvel::opener {

bool in_scope(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos) {
    return false;
  }
  // Control characters never belong in a URL handed to another program.
  if (std::ranges::any_of(url, [](unsigned char c) { return c < 0x20 || c == 0x7f; })) {
    return false;
  }
  std::string scheme(url.substr(0, colon));
  std::ranges::transform(scheme, scheme.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const std::string_view rest = url.substr(colon + 1);
  if (scheme == "http" || scheme == "https") {
    return rest.starts_with("//") && rest.size() > 2;
  }
  if (scheme == "mailto" || scheme == "tel") {
    return !rest.empty();
  }
  return false;
}

result<void> register_opener_commands(command_registry& registry, system_handler& handler) {
  const std::array<command, 2> table{{
      {"plugin:opener|open_url", main_window,
       [&handler](const json& args) -> result<json> {
         const auto url = args.find("url");
         if (url == args.end() || !url->is_string()) {
           return fail("plugin:opener|open_url: \"url\" must be a string");
         }
         const auto& text = url->get_ref<const std::string&>();
         if (!in_scope(text)) {
           return fail("plugin:opener|open_url not allowed: " + text + " is outside the opener's URL scope");
         }
         if (auto opened = handler.open_url(text); !opened) {
           return std::move(opened).error();
         }
         return json(nullptr);
       }},
      {"plugin:opener|reveal_item_in_dir", main_window,
       [&handler](const json& args) -> result<json> {
         const auto path = args.find("path");
         if (path == args.end() || !path->is_string()) {
           return fail("plugin:opener|reveal_item_in_dir: \"path\" must be a string");
         }
         const std::filesystem::path item(path->get<std::string>());
         std::error_code ec;
         // exists takes an error_code, so an unreadable path counts as missing instead of
         // throwing; the handler then gets the normal form, e.g. /a/./b/../c becomes /a/c.
         if (!item.is_absolute() || !std::filesystem::exists(item, ec)) {
           return fail("plugin:opener|reveal_item_in_dir: " + item.string() + " is not an existing absolute path");
         }
         if (auto shown = handler.reveal(item.lexically_normal()); !shown) {
           return std::move(shown).error();
         }
         return json(nullptr);
       }},
  }};
  return registry.add_all(table);
}

}  // namespace corvel::opener
