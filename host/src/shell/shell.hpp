// The shell: one window with a web view, a private scheme serving the UI, and the command
// bridge. Public methods check their input and then call the backend's hooks; the backend
// (GTK/WebKitGTK here, in gtk_*.cpp) is chosen by the build, never by #ifdef.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/bridge.hpp"
#include "shell/result.hpp"

namespace corvel {

struct app_info {
  std::string name;        // product name, e.g. "Corvel CRM"
  std::string version;     // "major.minor.patch"
  std::string identifier;  // reverse-domain application identifier
};

struct window_options {
  std::string label;
  std::string title;
  int width = 0;  // restored inner size, logical pixels
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  bool centered = true;
  bool maximized = false;
  bool resizable = true;
  bool decorations = true;
  bool visible = true;
  bool focused = true;
  std::string icon_svg;  // the window and taskbar icon; empty for none
};

struct web_options {
  std::string start_url;                     // the page the window opens
  std::vector<std::string> trusted_origins;  // pages that get the bridge and its scripts
  std::filesystem::path data_dir;            // local storage, cookies (kept across runs)
  std::filesystem::path cache_dir;           // the web view's disk cache
  bool automation = false;                   // accept a WebDriver session
  bool developer_tools = false;
  bool gpu = true;             // composite on the GPU; false paints in software only
  bool trace_startup = false;  // print "first-paint <epoch ms>" once the page has painted
};

struct scheme_response {
  int status = 200;
  std::string content_type;
  std::string body;
};

/// Answers one request of a private scheme: the URL's host and path.
using scheme_handler = std::function<scheme_response(std::string_view host, std::string_view path)>;

class shell {
 public:
  /// The backend's state, defined by the backend's own files.
  struct impl;
  struct impl_deleter {
    void operator()(impl* backend) const noexcept;
  };
  using impl_ptr = std::unique_ptr<impl, impl_deleter>;

  /// Connects to the display. `argc`/`argv` lose the toolkit's own options.
  static result<std::unique_ptr<shell>> create(const app_info& info, int& argc, char**& argv);
  ~shell();
  shell(const shell&) = delete;
  shell& operator=(const shell&) = delete;
  shell(shell&&) = delete;
  shell& operator=(shell&&) = delete;

  /// Serves `scheme` (lower-case, not a web scheme) from `handler`. The scheme is a secure,
  /// CORS-enabled origin, so its pages may call web services with credentials.
  result<void> serve_scheme(const std::string& scheme, scheme_handler handler);

  /// A script run in trusted pages' own world, in the top frame, before the page's scripts
  /// and after the bridge object exists.
  result<void> add_page_script(std::string_view source);

  /// Where the page's calls go. Must outlive run().
  void attach_bridge(bridge& target);

  /// Runs a function on the main loop; callable from any thread.
  [[nodiscard]] main_loop_post poster() const;

  /// Creates the window, loads the start page and runs until the window is closed.
  result<void> run(const window_options& window, const web_options& web);

 private:
  explicit shell(impl_ptr backend);
  impl_ptr impl_;
};

/// Per-user folders of the platform (XDG here), without the application's subfolder.
std::filesystem::path user_config_dir();
std::filesystem::path user_data_dir();
std::filesystem::path user_cache_dir();

}  // namespace corvel
