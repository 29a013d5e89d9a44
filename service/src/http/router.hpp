#pragma once
// Registers the routes of every domain. Each route states who may call it (anyone, any
// signed-in member, or members holding one permission key); the router authenticates,
// checks the key, runs the handler, and turns every failure into the one error shape.
#include <httplib.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "auth/caller.hpp"
#include "http/body.hpp"

namespace corvel {
struct app;
}

namespace corvel::http {

struct guard {
  enum class kind { open, signed_in, permission };
  kind type;
  std::string key;  // for kind::permission
  // A second key that opens the route as well, for a change two screens offer to holders of
  // different keys; empty for most routes.
  std::string other_key{};
};

inline guard open_to_all() { return {guard::kind::open, {}}; }
inline guard signed_in() { return {guard::kind::signed_in, {}}; }
inline guard needs(std::string key) { return {guard::kind::permission, std::move(key)}; }
inline guard needs_either(std::string key, std::string other_key) {
  return {guard::kind::permission, std::move(key), std::move(other_key)};
}

struct route_info {
  std::string method;
  std::string path;  // with {name} placeholders, e.g. /api/v1/team/{id}
  guard access;
};

class context {
 public:
  context(const httplib::Request& req, httplib::Response& res, corvel::app& app,
          const std::vector<std::string>& param_names)
      : req(req), res(res), app(app), param_names_(param_names) {}

  const httplib::Request& req;
  httplib::Response& res;
  corvel::app& app;

  // The signed-in caller; only on routes that are not open to all.
  [[nodiscard]] const auth::caller& caller() const { return *caller_; }
  [[nodiscard]] std::string param(std::string_view name) const;
  [[nodiscard]] http::body body() const { return http::body(req); }

  void send(const nlohmann::json& value, int status = 200);
  void no_content();

 private:
  friend class router;
  const std::vector<std::string>& param_names_;
  std::optional<auth::caller> caller_;
};

using handler = std::function<void(context&)>;

class router {
 public:
  router(httplib::Server& server, corvel::app& app) : server_(server), app_(app) {}

  router& get(const std::string& path, guard access, handler h);
  router& post(const std::string& path, guard access, handler h);
  router& put(const std::string& path, guard access, handler h);
  router& patch(const std::string& path, guard access, handler h);
  router& del(const std::string& path, guard access, handler h);

  [[nodiscard]] const std::vector<route_info>& routes() const { return routes_; }
  // The running service's state, for domains whose routes depend on its settings.
  [[nodiscard]] corvel::app& application() const { return app_; }

 private:
  router& add(const std::string& method, const std::string& path, guard access, handler h);

  httplib::Server& server_;
  corvel::app& app_;
  std::vector<route_info> routes_;
};

// The error mapping for exceptions that escape everything else, and the JSON body for
// errors the server produces itself (unknown path, oversized body).
void install_error_handling(httplib::Server& server);

}  // namespace corvel::http
