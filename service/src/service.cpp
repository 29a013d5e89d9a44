#include "service.hpp"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "db/migrations.hpp"
#include "domains/registry.hpp"
#include "http/problem.hpp"
#include "seed/demo.hpp"

namespace corvel {
namespace {

namespace fs = std::filesystem;

// Origins whose pages may call the service with credentials, besides its own: the desktop
// host's custom scheme and the UI's development server.
constexpr const char* built_in_origins[] = {
    "corvel://localhost",
    "http://127.0.0.1:1420",
    "http://localhost:1420",
};

void prepare_folder(const std::string& db_path) {
  if (db_path == ":memory:" || db_path.starts_with("file:")) return;
  const auto parent = fs::path(db_path).parent_path();
  if (parent.empty()) return;
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) throw std::runtime_error("cannot create " + parent.string() + ": " + ec.message());
}

// Uploaded media live in media/ beside the database file; a database in memory gets a
// temporary folder that goes with it.
std::string media_folder_for(const std::string& db_path, std::string& temporary) {
  if (db_path == ":memory:" || db_path.starts_with("file:")) {
    char pattern[] = "/tmp/corvel-media-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("cannot create a media folder");
    temporary = pattern;
    return temporary;
  }
  const auto parent = fs::path(db_path).parent_path();
  return ((parent.empty() ? fs::path(".") : parent) / "media").string();
}

// CORVEL_AUTOMATION_TICK_MS: how often the service looks for tasks that became overdue.
std::chrono::milliseconds automation_tick() {
  const auto text = process_env("CORVEL_AUTOMATION_TICK_MS");
  if (!text || text->empty()) return std::chrono::milliseconds(30'000);
  std::int64_t value = 0;
  const auto* end = text->data() + text->size();
  const auto [ptr, ec] = std::from_chars(text->data(), end, value);
  if (ec != std::errc{} || ptr != end || value <= 0)
    throw std::runtime_error("CORVEL_AUTOMATION_TICK_MS must be a positive whole number, not \"" +
                             *text + "\"");
  return std::chrono::milliseconds(value);
}

settings checked(settings s, std::string& temporary_media_dir) {
  prepare_folder(s.db_path);
  if (s.media_dir.empty()) s.media_dir = media_folder_for(s.db_path, temporary_media_dir);
  return s;
}

}  // namespace

service::service(settings s)
    : app_(std::make_unique<corvel::app>(checked(std::move(s), temporary_media_dir_))) {
  const auto tick = automation_tick();
  {
    auto db = app_->db.acquire();
    db::migrate(*db);
    if (app_->config.seed == "demo")
      demo_seeded_ = seed::seed_demo(*db, app_->config, app_->clock.now(), &app_->secrets);
    db::refresh_statistics(*db);
  }

  for (const char* origin : built_in_origins) app_->cors.allow(origin);
  for (const auto& origin : app_->config.allowed_origins) app_->cors.allow(origin);

  // Media uploads may carry 16 MiB plus the form around them; JSON bodies stay within
  // 1 MiB (http::body refuses larger ones).
  server_.set_payload_max_length(17 * 1024 * 1024);
  // Small JSON answers: without TCP_NODELAY each one waits on a delayed ACK (~40 ms).
  server_.set_tcp_nodelay(true);
  // A worker serves one keep-alive connection at a time, so a few browser tabs (six
  // connections each) plus a launcher must not exhaust the pool; the threads mostly wait.
  // An open event stream holds a worker for as long as it lasts, so the pool has a thread
  // for each stream the hub lets open on top. The server takes ownership of the queue.
  server_.new_task_queue = [this] {
    return new httplib::ThreadPool(32 + app_->events.max_streams());
  };
  server_.set_keep_alive_max_count(100);
  server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    // A request without Content-Length or Transfer-Encoding has an empty body (RFC 9112
    // 6.3), but this HTTP library would wait for the peer to close the connection; `curl -X
    // POST` sends exactly that. The request object is the server's own mutable one.
    if ((req.method == "POST" || req.method == "PUT" || req.method == "PATCH" ||
         req.method == "DELETE") &&
        !req.has_header("Content-Length") && !req.has_header("Transfer-Encoding"))
      const_cast<httplib::Request&>(req).set_header("Content-Length", "0");
    // The library would compress an event stream, and a compressor holds events back until
    // its buffer fills; each event must leave when it happens.
    if (req.path == "/api/v1/events")
      const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
    // Given the choice the library compresses with Brotli at its highest quality: about 40 ms
    // for a 35 KB page of messages, against under a millisecond for gzip, whose answer is only
    // a little larger. Every browser that offers br offers gzip too.
    else if (const auto offered = req.get_header_value("Accept-Encoding");
             offered.find("br") != std::string::npos) {
      auto& headers = const_cast<httplib::Request&>(req).headers;
      headers.erase("Accept-Encoding");
      if (offered.find("gzip") != std::string::npos) headers.emplace("Accept-Encoding", "gzip");
    }
    return app_->cors.before(req, res);
  });
  server_.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    app_->cors.after(req, res);
    res.set_header("X-Content-Type-Options", "nosniff");
  });
  http::install_error_handling(server_);

  router_ = std::make_unique<http::router>(server_, *app_);
  // For scripts and launchers that wait until the service answers.
  router_->get("/api/v1/health", http::open_to_all(), [](http::context& ctx) {
    ctx.send({{"status", "ok"}});
  });
  domains::register_routes(*router_);

  delivery_ = std::make_unique<conversations::delivery>(*app_);
  delivery_->start(std::chrono::milliseconds(app_->config.delivery_tick_ms));
  chatter_ = std::make_unique<seed::demo_chatter>(*app_);
  chatter_->start(std::chrono::seconds(app_->config.demo_chatter_seconds));
  overdue_ = std::make_unique<automations::overdue_scheduler>(*app_);
  overdue_->start(tick);

  if (!app_->config.ui_dir.empty()) serve_ui(app_->config.ui_dir);
}

service::~service() {
  stop();
  if (overdue_) overdue_->stop();
  if (chatter_) chatter_->stop();
  if (delivery_) delivery_->stop();
  if (!temporary_media_dir_.empty()) {
    std::error_code ec;
    fs::remove_all(temporary_media_dir_, ec);
  }
}

void service::serve_ui(const std::string& dir) {
  const fs::path root(dir);
  const auto index = root / "index.html";
  if (!fs::is_regular_file(index))
    throw std::runtime_error("--ui " + dir + " holds no index.html (build the UI first)");
  server_.set_file_extension_and_mimetype_mapping("map", "application/json");
  server_.set_file_extension_and_mimetype_mapping("webmanifest", "application/manifest+json");
  // Built assets carry a content hash in their names, so they never change under one URL.
  if (fs::is_directory(root / "assets"))
    server_.set_mount_point("/assets", (root / "assets").string(),
                            {{"Cache-Control", "public, max-age=31536000, immutable"}});
  server_.set_mount_point("/", root.string(), {{"Cache-Control", "no-cache"}});
  // Every other path outside /api is a route of the single-page app: answer index.html.
  server_.Get(R"(/(?!api(?:/|$)).*)", [index](const httplib::Request&, httplib::Response& res) {
    std::ifstream in(index, std::ios::binary);
    if (!in) {
      http::send_problem(res, {404, "Not found"});
      return;
    }
    std::ostringstream content;
    content << in.rdbuf();
    res.set_header("Cache-Control", "no-cache");
    res.set_content(content.str(), "text/html; charset=utf-8");
  });
}

int service::bind() {
  const auto& c = app_->config;
  if (c.port == 0) {
    port_ = server_.bind_to_any_port(c.bind);
    if (port_ <= 0) throw std::runtime_error("cannot listen on " + c.bind);
  } else {
    if (!server_.bind_to_port(c.bind, c.port))
      throw std::runtime_error("cannot listen on " + c.bind + ":" + std::to_string(c.port) +
                               " (is another service using the port?)");
    port_ = c.port;
  }
  // The service's own origin, under the names a browser may use for loopback.
  app_->cors.allow(origin());
  app_->cors.allow("http://127.0.0.1:" + std::to_string(port_));
  app_->cors.allow("http://localhost:" + std::to_string(port_));
  return port_;
}

std::string service::origin() const {
  const auto& host = app_->config.bind;
  const bool any = host == "0.0.0.0" || host == "::" || host.empty();
  const bool v6 = host.find(':') != std::string::npos;
  return "http://" +
         (any  ? std::string("127.0.0.1")
          : v6 ? "[" + host + "]"
               : host) +
         ":" + std::to_string(port_);
}

bool service::run() {
  if (stopping_) {
    finished_ = true;
    return true;
  }
  const bool ok = server_.listen_after_bind();
  finished_ = true;
  return ok || stopping_;
}

void service::stop() {
  stopping_ = true;
  // Open event streams hold server threads until they end; the server waits for its threads.
  app_->events.close();
  // stop() only reaches a server that is already listening; wait for it to get there.
  using namespace std::chrono_literals;
  for (int i = 0; i < 300 && !server_.is_running() && !finished_; ++i) {
    if (port_ == 0) return;  // never bound: nothing will listen
    std::this_thread::sleep_for(10ms);
  }
  server_.stop();
}

}  // namespace corvel
