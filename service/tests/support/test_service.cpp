/*
 * Starts the real service for one test in a fresh temporary folder, on a loopback port the OS
 * chooses, and runs it on a background thread until the object is destroyed. The constructor fills
 * default settings, lets the caller adjust them, then constructs and binds the service before the
 * thread starts, so the port is known once the constructor returns. Each HTTP helper opens a new
 * client against that port and adds a bearer header only when a token is given. sign_in builds on
 * post_json, body_of and cookie_value, and the free functions read answers without throwing on bad
 * JSON.
 */
#include "support/test_service.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace corvel::testing {

test_service::test_service(const std::function<void(settings&)>& adjust) {
  // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable array, not a
  // string literal.
  char pattern[] = "/tmp/corvel-service-test-XXXXXX";
  const char* dir = mkdtemp(pattern);
  if (dir == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = dir;
  settings s;
  s.bind = "127.0.0.1";
  // Port 0 lets the OS pick a free port, so tests running side by side do not collide; client()
  // reads the chosen port back after bind.
  s.port = 0;
  s.db_path = folder_ + "/crm.db";
  s.seed = "demo";
  s.password_cost = auth::hash_cost::minimum;
  // The adjustment runs last, so a test can override any default set above.
  if (adjust) adjust(s);
  try {
    service_ = std::make_unique<corvel::service>(s);
    service_->bind();
  } catch (...) {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    throw;
  }
  // The thread starts only after bind succeeded; it captures this, so the destructor must join it
  // before the service goes away.
  thread_ = std::thread([this] { service_->run(); });
}

test_service::~test_service() {
  // stop comes first so that run() returns, and join comes before reset so the thread never
  // touches a destroyed service.
  service_->stop();
  if (thread_.joinable()) thread_.join();
  service_.reset();
  std::error_code ec;
  // Removal errors go into ec, so the destructor does not throw.
  std::filesystem::remove_all(folder_, ec);
}

httplib::Client test_service::client() const {
  httplib::Client c("127.0.0.1", service_->port());
  c.set_connection_timeout(5);
  c.set_read_timeout(10);
  return c;
}

httplib::Result test_service::get(const std::string& path, const std::string& token,
                                  httplib::Headers headers) const {
  // An empty token sends no Authorization header, which is how tests make unauthenticated calls.
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  return client().Get(path, headers);
}

httplib::Result test_service::post(const std::string& path, const std::string& body,
                                   const std::string& token, httplib::Headers headers) const {
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  return client().Post(path, headers, body, "application/json");
}

httplib::Result test_service::post_json(const std::string& path, const json& body,
                                        httplib::Headers headers) const {
  // post_json always sends an empty token, so it never authenticates.
  return post(path, body.dump(), {}, std::move(headers));
}

httplib::Result test_service::refresh(const std::string& cookie) const {
  // The body is empty; the only credential is the refresh cookie.
  return post("/api/v1/auth/refresh", "", {}, {{"Cookie", "corvel_refresh=" + cookie}});
}

signed_in test_service::sign_in(const std::string& email, bool remember_me,
                                const std::string& password) {
  auto res = post_json("/api/v1/auth/login", {{"email", email},
                                              {"password", password},
                                              {"organization_slug", ""},
                                              {"remember_me", remember_me}});
  if (!res || res->status != 200) {
    ADD_FAILURE() << "sign-in of " << email << " failed: " << (res ? res->body : "no answer");
    return {};
  }
  signed_in out;
  out.access_token = body_of(res).value("access_token", "");
  out.set_cookie = res->get_header_value("Set-Cookie");
  // Empty when the Set-Cookie header does not start with the refresh cookie's name.
  out.refresh_cookie = cookie_value(out.set_cookie, "corvel_refresh");
  return out;
}

std::int64_t test_service::count(const std::string& table) {
  auto db = app().db.acquire();
  // The table name is pasted into the SQL text, so callers pass literal table names.
  auto st = db->prepare("SELECT COUNT(*) FROM " + table);
  // COUNT(*) yields exactly one row, so one step is enough.
  st.step();
  return st.integer(0);
}

json body_of(const httplib::Result& res) {
  if (!res) return {};
  // With exceptions off, a malformed body parses to a discarded value instead of throwing; a
  // missing answer gives null.
  return json::parse(res->body, nullptr, false);
}

std::string detail_of(const httplib::Result& res) {
  auto body = body_of(res);
  // Any non-object body, including null and discarded values, gives an empty detail.
  return body.is_object() ? body.value("detail", "") : "";
}

std::string cookie_value(const std::string& set_cookie, const std::string& name) {
  const std::string prefix = name + "=";
  // rfind at position 0 only tests whether the header begins with "name=".
  if (set_cookie.rfind(prefix, 0) != 0) return {};
  const auto end = set_cookie.find(';');
  // The length excludes the prefix: for "a=xyz; HttpOnly" and name "a", the prefix is 2 long and
  // ';' is at 5, so 3 characters give "xyz"; without ';' the rest of the header is taken.
  return set_cookie.substr(prefix.size(),
                           end == std::string::npos ? std::string::npos : end - prefix.size());
}

}  // namespace corvel::testing
