// The hooks each backend implements (gtk_shell.cpp here). Only shell.cpp calls them, after
// checking what it passes.
#pragma once

#include <memory>
#include <string_view>

#include "shell/shell.hpp"

namespace corvel {

result<shell::impl_ptr> backend_create(const app_info& info, int& argc, char**& argv);
result<void> backend_serve_scheme(shell::impl& self, const std::string& scheme, scheme_handler handler);
result<void> backend_add_page_script(shell::impl& self, std::string_view source);
void backend_attach_bridge(shell::impl& self, bridge& target);
main_loop_post backend_poster(const shell::impl& self);
result<void> backend_run(shell::impl& self, const window_options& window, const web_options& web);

}  // namespace corvel
