// The shell's checks, shared by every backend; the backend's hooks live in <backend>_shell.cpp.
#include "shell/shell.hpp"

#include <algorithm>
#include <cctype>

#include "shell/origin.hpp"
#include "shell/shell_backend.hpp"

namespace corvel {

shell::shell(impl_ptr backend) : impl_(std::move(backend)) {}
shell::~shell() = default;

// The name and identifier are checked before backend_create runs, so invalid input never reaches
// the display connection.
result<std::unique_ptr<shell>> shell::create(const app_info& info, int& argc, char**& argv) {
  if (info.name.empty() || info.identifier.empty()) {
    return fail("the application needs a name and an identifier");
  }
  // The backend may strip the toolkit's own options from argc/argv. Because both are passed by
  // reference, the caller sees the shortened list.
  auto backend = backend_create(info, argc, argv);
  if (!backend) {
    return std::move(backend).error();
  }
  // The constructor is private, so the shell is built with new inside its own member rather than
  // through make_unique.
  return std::unique_ptr<shell>(new shell(std::move(*backend)));
}

result<void> shell::serve_scheme(const std::string& scheme, scheme_handler handler) {
  // Only lower-case ASCII letters pass, so "corvel2", "my-app" or an empty scheme are all refused.
  const bool well_formed =
      !scheme.empty() && std::ranges::all_of(scheme, [](unsigned char c) { return std::islower(c) != 0; });
  // The built-in web schemes are refused so that a handler cannot take over their addresses.
  if (!well_formed || scheme == "http" || scheme == "https" || scheme == "file" || scheme == "data" ||
      scheme == "blob" || scheme == "about") {
    return fail("cannot serve the scheme \"" + scheme + "\"");
  }
  if (!handler) {
    return fail("the scheme " + scheme + " needs a handler");
  }
  return backend_serve_scheme(*impl_, scheme, std::move(handler));
}

result<void> shell::add_page_script(std::string_view source) {
  if (source.empty()) {
    return fail("an empty page script");
  }
  return backend_add_page_script(*impl_, source);
}

void shell::attach_bridge(bridge& target) { backend_attach_bridge(*impl_, target); }

main_loop_post shell::poster() const { return backend_poster(*impl_); }

result<void> shell::run(const window_options& window, const web_options& web) {
  if (window.label.empty()) {
    return fail("the window needs a label");
  }
  // For example, 800x600 with a minimum of 1024x0 fails because min_width exceeds width. A zero
  // minimum means no minimum.
  if (window.width <= 0 || window.height <= 0 || window.min_width < 0 || window.min_height < 0 ||
      window.min_width > window.width || window.min_height > window.height) {
    return fail("window size " + std::to_string(window.width) + "x" + std::to_string(window.height) +
                " does not fit its minimum " + std::to_string(window.min_width) + "x" +
                std::to_string(window.min_height));
  }
  if (web.trusted_origins.empty() ||
      std::ranges::find(web.trusted_origins, origin_of(web.start_url)) == web.trusted_origins.end()) {
    return fail("the start page " + web.start_url + " is not from a trusted origin");
  }
  // A relative data folder would depend on the working directory, so only an absolute one is
  // accepted.
  if (web.data_dir.empty() || !web.data_dir.is_absolute()) {
    return fail("the web view needs an absolute data folder");
  }
  return backend_run(*impl_, window, web);
}

}  // namespace corvel
