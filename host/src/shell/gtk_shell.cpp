// The GTK 3 / WebKitGTK backend of the shell.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "shell/handle.hpp"
#include "shell/json.hpp"
#include "shell/scripts.hpp"
#include "shell/shell_backend.hpp"

namespace corvel {
namespace {

// Each alias binds a GLib type to its release function, so handle frees it at scope exit; gobject
// drops one reference, so the pointer it takes must carry a reference of its own.
template <typename T>
using gobject = handle<T, g_object_unref>;
using gchars = handle<gchar, g_free>;
using gerror = handle<GError, g_error_free>;

// The bridge's script world and message channel. Only our own isolated script runs in
// that world, so only it can post to the channel; the page reaches it through events.
constexpr const char* bridge_world = "corvel-bridge";
constexpr const char* bridge_channel = "corvel";
// With the default limit, the fourth termination that follows within crash_window_us of the one
// before it stops the shell instead of reloading.
constexpr int max_crash_reloads = 3;
constexpr gint64 crash_window_us = 60 * G_USEC_PER_SEC;

// Resolves with the wall-clock time (ms since the epoch) of the page's first contentful
// paint, or of the first frame where paint timing is not offered.
constexpr const char* first_paint_script = R"js(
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

// A page call waiting for its answer: the reply object and the script context whose
// values WebKit accepts as the answer.
struct pending_reply {
  // Both members hold their own reference, taken in on_bridge_message, so the answer can still be
  // sent after the signal handler has returned.
  handle<WebKitScriptMessageReply, webkit_script_message_reply_unref> reply;
  gobject<JSCContext> context;

  void send(const std::string& envelope) const {
    // The envelope becomes a JS string in the page's context; the value handle releases its
    // reference at scope end, after return_value has been called.
    const gobject<JSCValue> value(jsc_value_new_string(context.get(), envelope.c_str()));
    webkit_script_message_reply_return_value(reply.get(), value.get());
  }
};

// Keeps only the media type: "text/html; charset=utf-8" gives "text/html", and with no ';' find
// returns npos and substr keeps the whole string.
std::string content_type_essence(const std::string& content_type) {
  return content_type.substr(0, content_type.find(';'));
}

}  // namespace

// Backend state that GTK and WebKit callbacks receive as their user data pointer; signals and the
// scheme handler hold &self, so it must outlive gtk_main.
struct shell::impl {
  app_info info;
  std::string scheme;
  scheme_handler on_scheme_request;
  std::vector<std::string> page_scripts;
  // Set by backend_attach_bridge; while it is null each page message is answered with an error.
  bridge* target = nullptr;

  std::string window_label;
  GtkWidget* window = nullptr;    // owned by GTK from show to destroy
  WebKitWebView* view = nullptr;  // owned by the window
  gobject<WebKitWebContext> context;
  gobject<WebKitUserContentManager> content;
  bool trace_startup = false;
  // Keeps the first-paint probe to the first finished load, so reloads do not print again.
  bool traced = false;
  // crash_reloads counts terminations in the current burst; last_crash_us is the monotonic time of
  // the latest one.
  int crash_reloads = 0;
  gint64 last_crash_us = 0;
  std::string fatal;  // set when the shell stops because it cannot go on
};

// The temporary unique_ptr deletes the impl here, in the file where impl is a complete type.
void shell::impl_deleter::operator()(impl* backend) const noexcept { std::unique_ptr<impl>{backend}; }

namespace {

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<shell::impl*>(data);
  // A URI that does not parse gives a null uri and an empty host; a missing path becomes "/".
  const handle<GUri, g_uri_unref> uri(
      g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr));
  const char* host = uri ? g_uri_get_host(uri.get()) : nullptr;
  const char* path = webkit_uri_scheme_request_get_path(request);
  scheme_response answer = self->on_scheme_request(host != nullptr ? host : "", path != nullptr ? path : "/");

  // The body moves to the heap so the GBytes can read it in place without a copy and delete it
  // through its free function when the last reference goes.
  auto body = std::make_unique<std::string>(std::move(answer.body));
  const auto size = static_cast<gint64>(body->size());
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(),
      [](gpointer owned) { std::unique_ptr<std::string>{static_cast<std::string*>(owned)}; }, body.get());
  static_cast<void>(body.release());  // now owned by the GBytes
  const gobject<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  // The memory stream keeps its own reference to the bytes, so the local one is dropped here.
  g_bytes_unref(bytes);

  const gobject<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), nullptr);
  // WebKit gets the bare media type, while the full value with parameters such as charset goes in
  // the Content-Type header below.
  webkit_uri_scheme_response_set_content_type(response.get(), content_type_essence(answer.content_type).c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", answer.content_type.c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

gboolean on_bridge_message(WebKitUserContentManager* /*manager*/, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer data) {
  auto* self = static_cast<shell::impl*>(data);
  // Without an attached bridge or a live view there is nothing to answer with or no page address
  // to check, so the call is refused at once; only string messages pass, since dispatch parses
  // text.
  if (self->target == nullptr || self->view == nullptr || jsc_value_is_string(value) == FALSE) {
    webkit_script_message_reply_return_error_message(reply, "invalid command message");
    return TRUE;
  }
  const gchars text(jsc_value_to_string(value));
  const char* page = webkit_web_view_get_uri(self->view);
  // The page address is read now, on the main loop, as the message arrives: a page that
  // navigated away from the trusted origin is refused by the capability.
  const caller from{self->window_label, page != nullptr ? page : ""};
  // The pending reply is shared through a shared_ptr because a reply_sink is a std::function,
  // which must be copyable, while pending_reply holds move-only handles.
  auto waiting = std::make_shared<pending_reply>(pending_reply{
      decltype(pending_reply::reply)(webkit_script_message_reply_ref(reply)),
      gobject<JSCContext>(JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))),
  });
  // dispatch returns at once and answers later on the main loop; returning TRUE tells WebKit that
  // the reply will come through the referenced reply object.
  self->target->dispatch(from, text.get(), [waiting](const std::string& envelope) { waiting->send(envelope); });
  return TRUE;
}

void on_first_paint(GObject* source, GAsyncResult* result, gpointer /*data*/) {
  GError* raw = nullptr;
  const gobject<JSCValue> value(
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &raw));
  // The GError is wrapped whether or not it was set, so it is freed on every path.
  const gerror error(raw);
  // A result that is not a number, such as undefined after a script error, prints unknown with the
  // error message when there is one.
  if (value && jsc_value_is_number(value.get()) != FALSE) {
    std::printf("first-paint %.0f\n", jsc_value_to_double(value.get()));
  } else {
    std::printf("first-paint unknown (%s)\n", error ? error->message : "no paint timing");
  }
  // The line goes to stdout and is flushed at once, so it appears even when stdout is a pipe or a
  // file.
  std::fflush(stdout);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<shell::impl*>(data);
  if (event == WEBKIT_LOAD_FINISHED) {
    // traced is set before the async call starts, so another finished load, such as a crash
    // reload, does not start a second probe; the probe runs in bridge_world, not the page's own
    // world.
    if (self->trace_startup && !self->traced) {
      self->traced = true;
      webkit_web_view_call_async_javascript_function(view, first_paint_script, -1, nullptr, bridge_world, nullptr,
                                                     nullptr, on_first_paint, self);
    }
  }
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* self = static_cast<shell::impl*>(data);
  const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED                 ? "crashed"
                    : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "exceeded its memory limit"
                                                                         : "was ended";
  // A termination requested through the API is not a crash, so it neither reloads nor counts.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
    return;
  }
  // A page process that dies now and then is reloaded; one that keeps dying (again within a
  // minute of the last time) is fatal rather than a reload loop.
  const gint64 now = g_get_monotonic_time();
  // The gap is measured from the latest crash, not the first: crashes at 0, 50, 100 and 150
  // seconds each fall within 60 s of the one before, so the count reaches 4 and the fourth is
  // fatal; a gap over 60 s resets the count to 0 and this crash counts as 1.
  if (now - self->last_crash_us > crash_window_us) {
    self->crash_reloads = 0;
  }
  self->last_crash_us = now;
  if (++self->crash_reloads > max_crash_reloads) {
    // fatal is set before the window is destroyed, so backend_run, once gtk_main returns through
    // on_window_destroy, reports failure instead of success.
    self->fatal = std::string("the web view's process ") + why + " repeatedly";
    if (self->window != nullptr) {
      gtk_widget_destroy(self->window);
    }
    return;
  }
  std::fprintf(stderr, "Corvel CRM: the web view's process %s; reloading\n", why);
  webkit_web_view_reload(view);
}

WebKitWebView* on_create_web_view(WebKitAutomationSession* /*session*/, gpointer data) {
  // One window: every browsing context WebDriver asks for is the main view.
  return static_cast<shell::impl*>(data)->view;
}

void on_automation_started(WebKitWebContext* /*context*/, WebKitAutomationSession* session, gpointer data) {
  auto* self = static_cast<shell::impl*>(data);
  // The session reports the app's name and, when the version starts with a number, its version;
  // parts that are missing stay 0, so "2.1" gives 2.1.0.
  const handle<WebKitApplicationInfo, webkit_application_info_unref> info(webkit_application_info_new());
  webkit_application_info_set_name(info.get(), self->info.name.c_str());
  unsigned major = 0;
  unsigned minor = 0;
  unsigned micro = 0;
  if (std::sscanf(self->info.version.c_str(), "%u.%u.%u", &major, &minor, &micro) >= 1) {  // NOLINT(cert-err34-c)
    webkit_application_info_set_version(info.get(), static_cast<guint64>(major), static_cast<guint64>(minor),
                                        static_cast<guint64>(micro));
  }
  webkit_automation_session_set_application_info(session, info.get());
  // Each browsing context that WebDriver asks for during the session is answered by this handler.
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), self);
}

gboolean on_terminate_signal(gpointer data) {
  // SIGTERM/SIGINT close the window as the user would, so that queued commands finish.
  auto* self = static_cast<shell::impl*>(data);
  if (self->window != nullptr) {
    gtk_widget_destroy(self->window);
  }
  // The source stays installed, so a later signal is handled too; once the window is gone that
  // call does nothing, and backend_run removes the source after gtk_main returns.
  return G_SOURCE_CONTINUE;
}

// Runs when the page asks to close its window, and closes the whole window the same way the other
// paths do.
void on_view_close(WebKitWebView* /*view*/, gpointer data) {
  auto* self = static_cast<shell::impl*>(data);
  if (self->window != nullptr) {
    gtk_widget_destroy(self->window);
  }
}

void on_window_destroy(GtkWidget* /*window*/, gpointer data) {
  auto* self = static_cast<shell::impl*>(data);
  // The pointers are cleared before quitting, so later callbacks such as on_bridge_message or the
  // signal handlers find no window or view and do not use them.
  self->window = nullptr;
  self->view = nullptr;
  gtk_main_quit();
}

gobject<GdkPixbuf> load_icon(const std::string& svg) {
  // The loader scales the SVG to 256 by 256 pixels as it renders it.
  const gobject<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
  constexpr int icon_size = 256;
  gdk_pixbuf_loader_set_size(loader.get(), icon_size, icon_size);
  GError* raw = nullptr;
  const bool written =
      gdk_pixbuf_loader_write(
          loader.get(),
          reinterpret_cast<const guchar*>(svg.data()),  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
          svg.size(), &raw) != FALSE;
  // raw is wrapped and then cleared after each step, so both errors are kept and freed and the
  // close call gets an empty GError slot, which GLib requires.
  const gerror write_error(raw);
  raw = nullptr;
  const bool closed = gdk_pixbuf_loader_close(loader.get(), &raw) != FALSE;
  const gerror close_error(raw);
  // Either failure prints the write error first if there is one, else the close error, and returns
  // an empty handle, so the caller sets no icon.
  if (!written || !closed) {
    std::fprintf(stderr, "Corvel CRM: cannot load the window icon: %s\n",
                 write_error ? write_error->message : (close_error ? close_error->message : "unknown error"));
    return {};
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  // The loader owns its pixbuf, so a reference is added before the loader is released at return.
  return gobject<GdkPixbuf>(pixbuf != nullptr ? GDK_PIXBUF(g_object_ref(pixbuf)) : nullptr);
}

// WebKit's URL patterns match scheme and host but not the port, so each script also checks
// the exact origin itself before it runs.
std::string guarded(std::string_view source, const std::vector<std::string>& origins) {
  std::string list;
  for (const auto& origin : origins) {
    list += (list.empty() ? "" : ",") + json(origin).dump();
  }
  return "if ([" + list + "].includes(location.protocol + '//' + location.host)) {\n" + std::string(source) + "\n}\n";
}

std::string url_pattern(const std::string& origin) {
  const auto authority = origin.find("://");
  const auto port = origin.rfind(':');
  const bool has_port = authority != std::string::npos && port > authority + 2 && origin.back() != ']';
  return (has_port ? origin.substr(0, port) : origin) + "/*";
}

void add_script(WebKitUserContentManager* content, std::string_view source, const char* world,
                const std::vector<std::string>& origins) {
  std::vector<std::string> patterns;
  patterns.reserve(origins.size());
  for (const auto& origin : origins) {
    patterns.push_back(url_pattern(origin));
  }
  // allow holds pointers into patterns, so patterns must stay alive and unchanged until the script
  // is built; WebKit expects the list to end with a null pointer.
  std::vector<const char*> allow;
  allow.reserve(patterns.size() + 1);
  for (const auto& pattern : patterns) {
    allow.push_back(pattern.c_str());
  }
  allow.push_back(nullptr);
  const std::string text = guarded(source, origins);
  // A null world puts the script in the page's own world, and a named world keeps it apart from
  // the page's scripts; both inject into the top frame only, at document start.
  WebKitUserScript* script =
      world != nullptr
          ? webkit_user_script_new_for_world(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, allow.data(), nullptr)
          : webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow.data(), nullptr);
  webkit_user_content_manager_add_script(content, script);
  // The content manager keeps its own reference to the script, so the local one is dropped.
  webkit_user_script_unref(script);
}

}  // namespace

result<shell::impl_ptr> backend_create(const app_info& info, int& argc, char**& argv) {
  // argc and argv are passed by reference because GTK may remove its own options from them; when
  // no display opens, the error names DISPLAY if it is set.
  if (gtk_init_check(&argc, &argv) == FALSE) {
    const char* display = std::getenv("DISPLAY");  // NOLINT(concurrency-mt-unsafe)
    return fail(display != nullptr && *display != '\0'
                    ? std::string("cannot open the display ") + display
                    : std::string("no display to open a window on (DISPLAY is not set)"));
  }
  g_set_prgname(info.identifier.c_str());
  g_set_application_name(info.name.c_str());
  auto self = std::make_unique<shell::impl>();
  self->info = info;
  // Ownership moves to impl_ptr, whose deleter frees the impl.
  return shell::impl_ptr(self.release());
}

result<void> backend_serve_scheme(shell::impl& self, const std::string& scheme, scheme_handler handler) {
  // Only one scheme is kept, so a second call is refused; an empty scheme leaves the slot open,
  // and backend_run then registers nothing.
  if (!self.scheme.empty()) {
    return fail("the shell serves one private scheme");
  }
  self.scheme = scheme;
  self.on_scheme_request = std::move(handler);
  return success();
}

result<void> backend_add_page_script(shell::impl& self, std::string_view source) {
  // Scripts collected here are installed only in backend_run, so they must be added before it is
  // called.
  self.page_scripts.emplace_back(source);
  return success();
}

// The bridge is held by pointer and not owned; it must outlive the main loop, since
// on_bridge_message calls into it.
void backend_attach_bridge(shell::impl& self, bridge& target) { self.target = &target; }

main_loop_post backend_poster(const shell::impl& /*self*/) {
  // The returned function ignores self and may be called from any thread:
  // g_main_context_invoke_full on the default context queues the work there, or runs it at once
  // when the calling thread owns that context.
  return [](std::function<void()> work) {
    // The function is boxed on the heap so a plain pointer can cross into GLib; the destroy notify
    // deletes the box once GLib has finished with it.
    auto boxed = std::make_unique<std::function<void()>>(std::move(work));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          // G_SOURCE_REMOVE makes each posted piece of work run once.
          return G_SOURCE_REMOVE;
        },
        boxed.release(),
        [](gpointer data) { std::unique_ptr<std::function<void()>>{static_cast<std::function<void()>*>(data)}; });
  };
}

result<void> backend_run(shell::impl& self, const window_options& window, const web_options& web) {
  // The load and bridge callbacks read these fields, so they are set before any signal is
  // connected.
  self.window_label = window.label;
  self.trace_startup = web.trace_startup;

  // Profile: local storage and cookies kept on disk in the data folder. The CRM service is
  // a different origin from the page, so its cookies (the refresh cookie) must be accepted
  // as third-party ones, and tracking prevention must not partition them away.
  const gobject<WebKitWebsiteDataManager> data(WEBKIT_WEBSITE_DATA_MANAGER(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", web.data_dir.c_str(),
                   "base-cache-directory", web.cache_dir.c_str(), nullptr)));
  webkit_website_data_manager_set_itp_enabled(data.get(), FALSE);
  WebKitCookieManager* cookies = webkit_website_data_manager_get_cookie_manager(data.get());
  const std::string cookie_file = (web.data_dir / "cookies.sqlite").string();
  webkit_cookie_manager_set_persistent_storage(cookies, cookie_file.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  webkit_cookie_manager_set_accept_policy(cookies, WEBKIT_COOKIE_POLICY_ACCEPT_ALWAYS);
  self.context = gobject<WebKitWebContext>(webkit_web_context_new_with_website_data_manager(data.get()));

  // The scheme is marked secure and CORS-enabled and its handler registered on the context, before
  // any view exists that could load from it.
  if (!self.scheme.empty()) {
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(self.context.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, self.scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, self.scheme.c_str());
    // &self goes to WebKit with no destroy notify, so self must outlive the context.
    webkit_web_context_register_uri_scheme(self.context.get(), self.scheme.c_str(), on_scheme_request, &self, nullptr);
  }
  if (web.automation) {
    webkit_web_context_set_automation_allowed(self.context.get(), TRUE);
    g_signal_connect(self.context.get(), "automation-started", G_CALLBACK(on_automation_started), &self);
  }

  self.content = gobject<WebKitUserContentManager>(webkit_user_content_manager_new());
  // The detailed signal name, script-message-with-reply-received::corvel, limits on_bridge_message
  // to messages on this channel.
  g_signal_connect(self.content.get(), (std::string("script-message-with-reply-received::") + bridge_channel).c_str(),
                   G_CALLBACK(on_bridge_message), &self);
  if (webkit_user_content_manager_register_script_message_handler_with_reply(self.content.get(), bridge_channel,
                                                                             bridge_world) == FALSE) {
    return fail("cannot register the command bridge");
  }
  if (!web.gpu) {
    // The page cannot tell on its own: WebKit names every WebGL renderer "Apple GPU". Marked
    // before the page's own scripts run, its check keeps this mark and the styles that spare a
    // software painter (no backdrop blur, tighter shadows) apply from the first frame. The
    // attribute says nothing about the page's origin, so every page gets it.
    WebKitUserScript* mark = webkit_user_script_new(
        "document.documentElement.setAttribute('data-compositing', 'software');", WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(self.content.get(), mark);
    webkit_user_script_unref(mark);
  }
  // The isolated bridge script goes in first, then the page-world bridge, then the scripts from
  // backend_add_page_script; each is limited to the trusted origins twice, by URL pattern and by
  // its own origin guard.
  add_script(self.content.get(), scripts::bridge_isolated(), bridge_world, web.trusted_origins);
  add_script(self.content.get(), scripts::bridge_page(), nullptr, web.trusted_origins);
  for (const auto& source : self.page_scripts) {
    add_script(self.content.get(), source, nullptr, web.trusted_origins);
  }

  const gobject<WebKitSettings> settings(webkit_settings_new());
  webkit_settings_set_enable_developer_extras(settings.get(), web.developer_tools ? TRUE : FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
  if (!web.gpu) {
    webkit_settings_set_hardware_acceleration_policy(settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }

  // The new view starts with a floating reference that the window takes over in gtk_container_add,
  // which is why view is a raw pointer.
  self.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", self.context.get(),
                                           "user-content-manager", self.content.get(), "settings", settings.get(),
                                           "is-controlled-by-automation", web.automation ? TRUE : FALSE, nullptr));
  // Each of these signals gets &self, so self must stay alive for the whole run.
  g_signal_connect(self.view, "load-changed", G_CALLBACK(on_load_changed), &self);
  g_signal_connect(self.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &self);
  g_signal_connect(self.view, "close", G_CALLBACK(on_view_close), &self);

  self.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* win = GTK_WINDOW(self.window);
  gtk_window_set_title(win, window.title.c_str());
  gtk_window_set_default_size(win, window.width, window.height);
  // The minimum is the web view's, so it bounds the inner size whatever the decorations.
  gtk_widget_set_size_request(GTK_WIDGET(self.view), window.min_width, window.min_height);
  gtk_window_set_position(win, window.centered ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
  gtk_window_set_resizable(win, window.resizable ? TRUE : FALSE);
  gtk_window_set_decorated(win, window.decorations ? TRUE : FALSE);
  if (!window.icon_svg.empty()) {
    // An icon that fails to load is reported and skipped; the window still opens.
    if (const auto icon = load_icon(window.icon_svg)) {
      gtk_window_set_icon(win, icon.get());
      gtk_window_set_default_icon(icon.get());
    }
  }
  gtk_container_add(GTK_CONTAINER(self.window), GTK_WIDGET(self.view));
  // In this file gtk_main_quit is called only from the destroy handler, so closing from the title
  // bar, from the page, by a signal or after repeated crashes all end the run through this signal.
  g_signal_connect(self.window, "destroy", G_CALLBACK(on_window_destroy), &self);
  if (window.maximized) {
    gtk_window_maximize(win);
  }

  // Unix signal sources run on_terminate_signal on the main loop, so a SIGTERM or SIGINT closes
  // the window from the thread that owns it.
  const guint term = g_unix_signal_add(SIGTERM, on_terminate_signal, &self);
  const guint interrupt = g_unix_signal_add(SIGINT, on_terminate_signal, &self);

  // The load starts before the window is shown; when visible is false the page still loads while
  // the window stays hidden.
  webkit_web_view_load_uri(self.view, web.start_url.c_str());
  if (window.visible) {
    gtk_widget_show_all(self.window);
    if (window.focused) {
      gtk_window_present(win);
    }
  }
  // Blocks until on_window_destroy calls gtk_main_quit.
  gtk_main();

  // The signal sources are removed so a later SIGTERM or SIGINT no longer calls into self.
  g_source_remove(term);
  g_source_remove(interrupt);
  // fatal is set only on the repeated-crash path, so an ordinary close returns success.
  if (!self.fatal.empty()) {
    return fail(self.fatal);
  }
  return success();
}

// GLib gives the XDG base directories, e.g. ~/.config when XDG_CONFIG_HOME is unset.
std::filesystem::path user_config_dir() { return g_get_user_config_dir(); }
std::filesystem::path user_data_dir() { return g_get_user_data_dir(); }
std::filesystem::path user_cache_dir() { return g_get_user_cache_dir(); }

}  // namespace corvel
