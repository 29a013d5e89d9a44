// The opener on freedesktop systems: URLs go to xdg-open, files are shown through the file
// manager's D-Bus interface (falling back to opening the folder). Nothing passes through a
// shell: each program gets its arguments as a vector.
#include <gio/gio.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>

#include "commands/opener.hpp"
#include "shell/handle.hpp"

namespace corvel::opener {
namespace {

using gerror = handle<GError, g_error_free>;
using gchars = handle<gchar, g_free>;

result<void> spawn(const std::string& program, const std::string& argument) {
  std::string prog = program;
  std::string arg = argument;
  std::array<gchar*, 3> argv{prog.data(), arg.data(), nullptr};
  GError* raw = nullptr;
  if (g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &raw) == FALSE) {
    const gerror error(raw);
    return fail("cannot start " + program + ": " + error->message);
  }
  return success();
}

class xdg_handler final : public system_handler {
 public:
  result<void> open_url(const std::string& url) override { return spawn("xdg-open", url); }

  result<void> reveal(const std::filesystem::path& item) override {
    const gchars uri(g_filename_to_uri(item.c_str(), nullptr, nullptr));
    if (!uri) {
      return fail("cannot reveal " + item.string());
    }
    GError* raw = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw);
    const gerror bus_error(raw);
    if (bus != nullptr) {
      const handle<GDBusConnection, g_object_unref> owned(bus);
      const std::array<const char*, 2> uris{uri.get(), nullptr};
      raw = nullptr;
      GVariant* reply = g_dbus_connection_call_sync(
          bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
          "ShowItems", g_variant_new("(^ass)", uris.data(), ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &raw);
      const gerror call_error(raw);
      if (reply != nullptr) {
        g_variant_unref(reply);
        return success();
      }
    }
    // No file manager answers on the bus: open the folder that holds the item.
    return spawn("xdg-open", item.parent_path().string());
  }
};

// For tests: records what would have been opened, one line per request, and opens nothing.
class logging_handler final : public system_handler {
 public:
  explicit logging_handler(std::string file) : file_(std::move(file)) {}

  result<void> open_url(const std::string& url) override { return append(url); }
  result<void> reveal(const std::filesystem::path& item) override { return append("reveal " + item.string()); }

 private:
  result<void> append(const std::string& line) {
    const std::lock_guard lock(mutex_);
    std::ofstream out(file_, std::ios::app);
    out << line << '\n';
    if (!out) {
      return fail("cannot write " + file_);
    }
    return success();
  }

  std::string file_;
  std::mutex mutex_;
};

}  // namespace

std::unique_ptr<system_handler> platform_handler() {
  // Read once at start-up, before any worker thread exists.
  const char* log = std::getenv("CORVEL_OPENER_LOG");  // NOLINT(concurrency-mt-unsafe)
  if (log != nullptr && *log != '\0') {
    return std::make_unique<logging_handler>(log);
  }
  return std::make_unique<xdg_handler>();
}

}  // namespace corvel::opener
