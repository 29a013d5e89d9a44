/*
 * Starts the desktop host. It answers --help and --version first, then creates the platform shell
 * and parses what is left of the arguments. It registers the opener, SQL and
 * application-information command sets in one registry and exposes them to the page through a
 * bridge. The bridge runs on a worker pool and grants the commands only to the configured origin.
 * It then serves the embedded UI under its own scheme, adds the link-interception script, sets the
 * window icon when the embedded SVG decompresses, and blocks in the shell until the window closes.
 * The registry, pool, bridge and asset store are locals, so they outlive every request only
 * because the shell's run call returns from inside this function.
 */
#include "app/app.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <system_error>
#include <thread>

#include "app/config.hpp"
#include "assets/assets.hpp"
#include "commands/opener.hpp"
#include "commands/sql.hpp"
#include "shell/bridge.hpp"
#include "shell/commands.hpp"
#include "shell/rendering.hpp"
#include "shell/shell.hpp"
#include "shell/worker_pool.hpp"

namespace corvel::app {
namespace {

constexpr const char* usage =
    "Usage: corvel-crm [--automation]\n"
    "  --automation  accept a WebDriver session (WebKitWebDriver)\n"
    "  --version     print the version\n";

struct options {
  bool automation = false;
};

// Unset, empty and "0" count as off; any other value, such as "1" or "yes", counts as on.
bool env_flag(const char* name) {
  const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe)
  return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

// Skips the program name. --help and --version never reach here because run answers them first, so
// any argument other than --automation is an error.
result<options> parse(std::span<char*> args) {
  options parsed;
  for (const std::string_view arg : args.subspan(1)) {
    if (arg == "--automation") {
      parsed.automation = true;
    } else {
      return fail("unknown option " + std::string(arg) + " (see --help)");
    }
  }
  return parsed;
}

// The shell's read-only application information, granted by default.
result<void> register_app_commands(command_registry& registry) {
  // Turns a fixed string into a handler that ignores its arguments; the lambda keeps its own copy
  // of the text.
  const auto constant = [](std::string_view value) -> command_handler {
    return [text = std::string(value)](const json&) -> result<json> { return text; };
  };
  const std::array<command, 3> table{{
      {"plugin:app|name", main_window, constant(product_name)},
      {"plugin:app|version", main_window, constant(build::version)},
      {"plugin:app|identifier", main_window, constant(identifier)},
  }};
  return registry.add_all(table);
}

// The store already falls back to index.html for unknown paths, so 404 only comes from a wrong
// host. A damaged asset, or a table with no index.html, becomes a 500 carrying the error message.
scheme_response serve_asset(const assets::asset_store& store, std::string_view host, std::string_view path) {
  // One origin only: corvel://localhost. Any other host of the scheme answers nothing.
  if (host != asset_host) {
    return {404, "text/plain; charset=utf-8", "Not found"};
  }
  auto served = store.serve(path);
  if (!served) {
    return {500, "text/plain; charset=utf-8", served.error().message};
  }
  return {200, std::string(served->mime_type), std::move(served->body)};
}

}  // namespace

result<void> run(int argc, char** argv) {
  const std::span<char*> all(argv, static_cast<std::size_t>(argc));
  // Help is checked before version, so with both flags only the usage is printed.
  if (std::ranges::any_of(all.subspan(1), [](std::string_view a) { return a == "--help" || a == "-h"; })) {
    std::fputs(usage, stdout);
    return success();
  }
  if (std::ranges::any_of(all.subspan(1), [](std::string_view a) { return a == "--version"; })) {
    std::printf("%s %s\n", std::string(product_name).c_str(), std::string(build::version).c_str());
    return success();
  }

  const app_info info{std::string(product_name), std::string(build::version), std::string(identifier)};
  auto created = shell::create(info, argc, argv);  // takes the toolkit's own options out of argv
  if (!created) {
    return std::move(created).error();
  }
  auto& window_shell = **created;
  // Must run after shell::create, or the toolkit's options would still be in argv and be rejected
  // as unknown.
  auto opts = parse(std::span<char*>(argv, static_cast<std::size_t>(argc)));
  if (!opts) {
    return std::move(opts).error();
  }

  // Only the data folder is created here, and failing to create it stops the start.
  const auto config_dir = user_config_dir() / identifier;
  const auto data_dir = user_data_dir() / identifier;
  const auto cache_dir = user_cache_dir() / identifier;
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  if (ec) {
    return fail("cannot create " + data_dir.string() + ": " + ec.message());
  }

  // Start sequence: the opener command set (with link interception), then the SQL command
  // set with the cache database's migrations. No database is opened until the page loads it.
  const auto opener_handler = opener::platform_handler();
  sql::sql_service databases(config_dir, {{std::string(cache_database), cache_migrations()}});
  command_registry registry;
  // Every element of the initializer list is built before the loop, so all three sets are
  // registered even when an earlier one fails. The first failure in the order opener, SQL, app is
  // the one returned.
  for (auto added : {opener::register_opener_commands(registry, *opener_handler),
                     sql::register_sql_commands(registry, databases), register_app_commands(registry)}) {
    if (!added) {
      return added;
    }
  }

  const std::string origin(build::dev_server ? dev_server_origin : embedded_origin);
  const capability granted({origin});
  // hardware_concurrency may return 0, which the clamp lifts to 2; an 8-thread machine gets 4
  // workers.
  worker_pool workers(std::clamp(std::thread::hardware_concurrency(), 2U, 4U));
  bridge commands(registry, granted, workers, window_shell.poster());
  window_shell.attach_bridge(commands);

  const assets::asset_store store(assets::embedded_assets());
  if (auto served = window_shell.serve_scheme(
          std::string(asset_scheme),
          [&store](std::string_view host, std::string_view path) { return serve_asset(store, host, path); });
      !served) {
    return served;
  }
  if (auto added = window_shell.add_page_script(opener::link_interception_script()); !added) {
    return added;
  }

  window_options window = main_window_options();
  // Without the icon, or if it fails to decompress, the window simply opens with no icon and no
  // error.
  if (const auto* icon = store.find(icon_asset)) {
    if (auto svg = assets::decompress(*icon)) {
      window.icon_svg = std::move(*svg);
    }
  }
  web_options web;
  web.start_url = std::string(build::dev_server ? dev_server_start : embedded_start);
  web.trusted_origins = {origin};
  web.data_dir = data_dir;
  web.cache_dir = cache_dir;
  web.automation = opts->automation;
  web.developer_tools = build::dev_server;
  web.gpu = has_render_node();
  web.trace_startup = env_flag("CORVEL_TRACE_STARTUP");
  return window_shell.run(window, web);
}

}  // namespace corvel::app
