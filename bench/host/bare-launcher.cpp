// The benchmark's baseline: the least a WebKitGTK program needs to show the built UI. One
// window, one web view on the default context, the files of dist/ read from disk on each
// request through a plain custom scheme (the page uses absolute paths, so file:// would not
// do). Prints "first-paint <epoch ms>" like the host does with CORVEL_TRACE_STARTUP.
//   bare-launcher <dist folder>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

namespace {

// Set once in main before the main loop starts; on_request joins it directly with the request
// path, so every file is read from under this folder.
std::string dist;

// Body of the async function that on_load runs in the page: it resolves to an epoch time in
// milliseconds, performance.timeOrigin plus the first-contentful-paint start time. The observer is
// created only after the load has finished, and buffered: true lets it still see a paint that came
// earlier. Where paint entries are not supported it falls back to the time after two animation
// frames.
const char* first_paint = R"js(
  return await new Promise((resolve) => {
    const at = (t) => resolve(performance.timeOrigin + t);
    if (!PerformanceObserver.supportedEntryTypes.includes('paint')) {
      requestAnimationFrame(() => requestAnimationFrame(() => at(performance.now())));
      return;
    }
    new PerformanceObserver((list) => {
      const entry = list.getEntriesByName('first-contentful-paint')[0];
      if (entry) at(entry.startTime);
    }).observe({ type: 'paint', buffered: true });
  });
)js";

// Knows only the four types the built UI needs; any other extension, for example ".woff2", is sent
// as application/octet-stream.
const char* mime_for(const std::string& path) {
  if (path.ends_with(".html")) return "text/html";
  if (path.ends_with(".js")) return "text/javascript";
  if (path.ends_with(".css")) return "text/css";
  if (path.ends_with(".svg")) return "image/svg+xml";
  return "application/octet-stream";
}

// Reads the whole file from disk on every request, with no caching. An empty path or "/" is served
// as index.html, and a read failure ends the request with the GError, which is then freed here.
void on_request(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/") path = "/index.html";
  gchar* contents = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  if (!g_file_get_contents((dist + path).c_str(), &contents, &length, &error)) {
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // g_free is the stream's destroy function, so the buffer from g_file_get_contents lives as long
  // as the stream and is freed with it.
  GInputStream* stream = g_memory_input_stream_new_from_data(contents, static_cast<gssize>(length), g_free);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(length), mime_for(path));
  g_object_unref(stream);
}

// The error is not collected, so if the script fails nothing is printed; "%.0f" rounds the time to
// whole milliseconds.
void on_painted(GObject* view, GAsyncResult* result, gpointer) {
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  if (value != nullptr) {
    std::printf("first-paint %.0f\n", jsc_value_to_double(value));
    std::fflush(stdout);
    g_object_unref(value);
  }
}

// Fires on every finished load, so a reload would print a second first-paint line. A length of -1
// means the script is NUL-terminated, and "bench" is the script world it runs in.
void on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_FINISHED) {
    webkit_web_view_call_async_javascript_function(view, first_paint, -1, nullptr, "bench", nullptr, nullptr,
                                                   on_painted, nullptr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bare-launcher <dist folder>\n");
    return 2;
  }
  dist = argv[1];
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_get_default();
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "bare");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bare");
  webkit_web_context_register_uri_scheme(context, "bare", on_request, nullptr, nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // The same default size as the host's main window, 1440 by 900.
  gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  // Closing the window ends gtk_main, so main returns 0.
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://localhost/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
