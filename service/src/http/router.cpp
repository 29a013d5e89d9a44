/*
 * Binds route definitions to the httplib server. Each add turns a path with {name} placeholders
 * into a regex, records the route, and registers a wrapper. The wrapper vets control characters,
 * authenticates by bearer token when the guard asks, checks permission keys, and then runs the
 * handler with a context. It catches api_error, database errors and any other std::exception and
 * answers each with a problem body. install_error_handling covers whatever escapes the wrappers
 * and the errors the server raises itself.
 */
#include "http/router.hpp"

#include <iostream>
#include <memory>
#include <regex>

#include "app.hpp"
#include "auth/authenticate.hpp"
#include "http/problem.hpp"
#include "http/query.hpp"
#include "util/text.hpp"

namespace corvel::http {
namespace {

// /api/v1/team/{id} → ^/api/v1/team/([^/]+)$ and the list of placeholder names.
std::string to_pattern(const std::string& path, std::vector<std::string>& names) {
  // Only lowercase letters and underscores count as a placeholder name, so "{Id}" stays literal
  // text in the pattern.
  static const std::regex placeholder(R"(\{([a-z_]+)\})");
  std::string pattern;
  auto begin = std::sregex_iterator(path.begin(), path.end(), placeholder);
  std::size_t last = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    // Copies the literal text between the previous match and this one.
    pattern += path.substr(last, static_cast<std::size_t>(it->position()) - last);
    pattern += "([^/]+)";
    // Names are pushed in order of appearance, so the i-th name pairs with capture group i + 1.
    names.push_back((*it)[1]);
    last = static_cast<std::size_t>(it->position() + it->length());
  }
  // Appends the text after the last placeholder; a path with no placeholders comes back unchanged.
  pattern += path.substr(last);
  return pattern;
}

void log_failure(const httplib::Request& req, std::string_view what) {
  // The path only: query strings and bodies may carry personal data.
  std::cerr << "corvel-crm-service: " << req.method << ' ' << req.path << " failed: " << what
            << std::endl;
}

}  // namespace

std::string context::param(std::string_view name) const {
  // For /api/v1/team/{id}/notes/{note_id} and the request /api/v1/team/7/notes/9, param("note_id")
  // is matches[2], "9". An unknown name gives an empty string.
  for (std::size_t i = 0; i < param_names_.size(); ++i)
    if (param_names_[i] == name && i + 1 < req.matches.size()) return req.matches[i + 1].str();
  return {};
}

void context::send(const nlohmann::json& value, int status) { send_json(res, status, value); }

void context::no_content() {
  // Clearing the body means a 204 carries no content, even if the handler had set some earlier.
  res.status = 204;
  res.body.clear();
}

router& router::get(const std::string& path, guard access, handler h) {
  return add("GET", path, std::move(access), std::move(h));
}
router& router::post(const std::string& path, guard access, handler h) {
  return add("POST", path, std::move(access), std::move(h));
}
router& router::put(const std::string& path, guard access, handler h) {
  return add("PUT", path, std::move(access), std::move(h));
}
router& router::patch(const std::string& path, guard access, handler h) {
  return add("PATCH", path, std::move(access), std::move(h));
}
router& router::del(const std::string& path, guard access, handler h) {
  return add("DELETE", path, std::move(access), std::move(h));
}

router& router::add(const std::string& method, const std::string& path, guard access, handler h) {
  // The list is shared with the wrapper lambda, so it lives as long as the registered handler;
  // each context only holds a reference to it.
  auto names = std::make_shared<std::vector<std::string>>();
  const std::string pattern = to_pattern(path, *names);
  routes_.push_back({method, path, access});

  // Captures this to reach app_, so the router must outlive the server's handling of requests.
  auto run = [this, names, access = std::move(access), h = std::move(h)](
                 const httplib::Request& req, httplib::Response& res) {
    context ctx(req, res, app_, *names);
    try {
      // Runs before authentication, so a malformed query is refused without touching the database.
      refuse_control_characters(req);
      // Path captures are checked here because refuse_control_characters sees only the query. The
      // i + 1 bound skips names that have no capture.
      for (std::size_t i = 0; i < names->size() && i + 1 < req.matches.size(); ++i)
        if (text::has_control(req.matches[i + 1].str()))
          throw bad_request((*names)[i] + ": must not contain control characters");
      // Open routes skip authentication entirely; caller_ then stays empty, and caller() must not
      // be used on them.
      if (access.type != guard::kind::open) {
        const auto token = auth::bearer_token(req.get_header_value("Authorization"));
        auto who = [&] {
          // The connection is held only inside this lambda, for the lookup, and not while the
          // handler runs.
          auto db = app_.db.acquire();
          return auth::authenticate(*db, token, app_.clock.now());
        }();
        // The authentication failure is thrown as its own problem, so its status and headers reach
        // the answer unchanged.
        if (!who) throw api_error(who.error());
        // needs_either("a", "b") admits a caller holding either key. With needs("a"), other_key is
        // empty and only "a" counts; the 403 detail names the keys that were missing.
        if (access.type == guard::kind::permission && !who->can(access.key) &&
            (access.other_key.empty() || !who->can(access.other_key)))
          throw forbidden("You do not have permission to do this (" + access.key +
                          (access.other_key.empty() ? "" : " or " + access.other_key) + ")");
        // The caller is stored only after every check has passed.
        ctx.caller_ = std::move(*who);
      }
      h(ctx);
    } catch (const api_error& e) {
      send_problem(res, e.get());
    } catch (const db::error& e) {
      log_failure(req, e.what());
      // Another writer held the database past the busy timeout: worth a retry, not a bug.
      const bool busy = (e.code() & 0xff) == SQLITE_BUSY || (e.code() & 0xff) == SQLITE_LOCKED;
      send_problem(res, busy ? problem{503, "The service is busy. Try again."}
                             : problem{500, "Internal server error"});
    } catch (const std::exception& e) {
      log_failure(req, e.what());
      send_problem(res, {500, "Internal server error"});
    }
  };

  // add is private and reached only through the five methods above, so exactly one branch matches.
  if (method == "GET")
    server_.Get(pattern, run);
  else if (method == "POST")
    server_.Post(pattern, run);
  else if (method == "PUT")
    server_.Put(pattern, run);
  else if (method == "PATCH")
    server_.Patch(pattern, run);
  else if (method == "DELETE")
    server_.Delete(pattern, run);
  return *this;
}

void install_error_handling(httplib::Server& server) {
  server.set_exception_handler(
      [](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        try {
          // Rethrowing is how the message gets read; a null pointer skips logging and goes
          // straight to the 500.
          if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
          log_failure(req, e.what());
        } catch (...) {
          log_failure(req, "unknown exception");
        }
        // Cleared so that headers a handler set before it threw do not go out with the 500.
        res.headers.clear();
        send_problem(res, {500, "Internal server error"});
      });
  // Errors the server raises itself come without a body; give them the JSON shape.
  using R = httplib::Server::HandlerResponse;
  server.set_error_handler(httplib::Server::HandlerWithResponse(
      [](const httplib::Request&, httplib::Response& res) -> R {
        // A non-empty body means a handler already wrote one, as send_problem does for a thrown
        // not_found; that answer is kept.
        if (!res.body.empty()) return R::Unhandled;
        // An unknown path gets 404 with {"detail": "Not found"}; a status not listed here, such as
        // 416, gets "Request failed".
        const char* text = res.status == 404   ? "Not found"
                           : res.status == 405 ? "Method not allowed"
                           : res.status == 413 ? "Request body too large"
                           : res.status == 400 ? "Bad request"
                                               : "Request failed";
        send_json(res, res.status, nlohmann::json{{"detail", text}});
        return R::Handled;
      }));
}

}  // namespace corvel::http
