// The application's configuration, compiled in.
#pragma once

#include <string_view>

#include "app/build_config.hpp"
#include "commands/sql.hpp"
#include "shell/shell.hpp"

namespace corvel::app {

inline constexpr std::string_view product_name = "Corvel CRM";
inline constexpr std::string_view identifier = "com.nortessa.corvelcrm";

// The embedded UI's private origin; pages live at corvel://localhost/index.html.
inline constexpr std::string_view asset_scheme = "corvel";
// serve_asset answers 404 for any host of the scheme other than this one.
inline constexpr std::string_view asset_host = "localhost";
inline constexpr std::string_view embedded_origin = "corvel://localhost";
inline constexpr std::string_view embedded_start = "corvel://localhost/index.html";
// Used only when build::dev_server is set; then the start URL and the trusted origin both switch
// to the dev server.
inline constexpr std::string_view dev_server_origin = "http://127.0.0.1:1420";
inline constexpr std::string_view dev_server_start = "http://127.0.0.1:1420/";

// Looked up as an exact key in the embedded table, so it needs its leading slash.
inline constexpr std::string_view icon_asset = "/corvel-crm-mark.svg";

inline window_options main_window_options() {
  window_options w;
  w.label = "main";
  w.title = std::string(product_name);
  w.width = 1440;
  w.height = 900;
  w.min_width = 960;
  w.min_height = 600;
  w.centered = true;
  w.maximized = true;
  w.resizable = true;
  w.decorations = true;
  w.visible = true;
  w.focused = true;
  return w;
}

// The key under which app.cpp hands cache_migrations to the SQL service.
inline constexpr std::string_view cache_database = "sqlite:cache.db";

/// The migrations of the local cache database, by version.
inline std::vector<sql::migration> cache_migrations() {
  // The composite primary key (entity_type, cache_key) keeps one payload per key. IF NOT EXISTS
  // lets version 1 run on a database that already has the table.
  return {
      {1, "create_cache_entries",
       "CREATE TABLE IF NOT EXISTS cache_entries (entity_type TEXT NOT NULL, cache_key TEXT NOT NULL, payload_json "
       "TEXT NOT NULL, cached_at INTEGER NOT NULL, PRIMARY KEY (entity_type, cache_key));"},
  };
}

}  // namespace corvel::app
