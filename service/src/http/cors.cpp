/*
 * Decides cross-origin handling from a list of exact origin strings. allow fills the list; before
 * runs ahead of routing, answering OPTIONS preflights and stopping state-changing requests from
 * unlisted origins; after adds the credentialed CORS headers to the finished answer.
 * cookie_same_site picks the refresh cookie's SameSite value from the same list. The request-time
 * methods only read the list, so every allow call has to come before serving.
 */
#include "http/cors.hpp"

#include <algorithm>

#include "http/problem.hpp"

namespace corvel::http {
namespace {

constexpr const char* allowed_methods = "GET, POST, PUT, PATCH, DELETE, OPTIONS";
constexpr const char* allowed_headers = "Authorization, Content-Type, Accept, Idempotency-Key";

bool is_web_scheme(std::string_view origin) {
  return origin.starts_with("http://") || origin.starts_with("https://");
}

}  // namespace

void cors_policy::allow(std::string origin) {
  if (!allows(origin)) origins_.push_back(std::move(origin));
}

bool cors_policy::allows(std::string_view origin) const {
  return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

httplib::Server::HandlerResponse cors_policy::before(const httplib::Request& req,
                                                     httplib::Response& res) const {
  using R = httplib::Server::HandlerResponse;
  const bool has_origin = req.has_header("Origin");
  const std::string origin = req.get_header_value("Origin");
  // A preflight is answered here in full and never reaches a route. One without Origin still gets
  // 204 and Allow, just no CORS headers.
  if (req.method == "OPTIONS") {
    // Set before either branch, so both the 403 and the 204 tell caches that the answer depends on
    // Origin.
    res.set_header("Vary", "Origin");
    if (has_origin && !allows(origin)) {
      send_problem(res, {403, "Origin not allowed"});
      return R::Handled;
    }
    if (has_origin) {
      // The exact origin is echoed rather than "*", which browsers reject together with
      // Allow-Credentials true.
      res.set_header("Access-Control-Allow-Origin", origin);
      res.set_header("Access-Control-Allow-Credentials", "true");
      res.set_header("Access-Control-Allow-Methods", allowed_methods);
      res.set_header("Access-Control-Allow-Headers", allowed_headers);
      res.set_header("Access-Control-Max-Age", "600");
    }
    res.set_header("Allow", allowed_methods);
    res.status = 204;
    return R::Handled;
  }
  // GET and HEAD from an unlisted origin reach the handler, but after adds no CORS headers, so the
  // browser withholds the answer. A POST from an unlisted page is stopped here, before any change
  // happens.
  const bool reads_only = req.method == "GET" || req.method == "HEAD";
  if (has_origin && !reads_only && !allows(origin)) {
    res.set_header("Vary", "Origin");
    send_problem(res, {403, "Origin not allowed"});
    return R::Handled;
  }
  return R::Unhandled;
}

void cors_policy::after(const httplib::Request& req, httplib::Response& res) const {
  // A Vary already set is kept; otherwise every answer gets one, with or without Origin.
  if (!res.has_header("Vary")) res.set_header("Vary", "Origin");
  // Preflights got their headers in before, and requests without Origin get none.
  if (req.method == "OPTIONS" || !req.has_header("Origin")) return;
  const std::string origin = req.get_header_value("Origin");
  if (!allows(origin)) return;
  res.set_header("Access-Control-Allow-Origin", origin);
  res.set_header("Access-Control-Allow-Credentials", "true");
  // Lets page scripts read Retry-After; other non-safelisted headers stay hidden from them.
  res.set_header("Access-Control-Expose-Headers", "Retry-After");
}

std::string_view cors_policy::cookie_same_site(const httplib::Request& req) const {
  const std::string origin = req.get_header_value("Origin");
  if (!origin.empty() && allows(origin) && !is_web_scheme(origin)) return "None";
  return "Lax";
}

}  // namespace corvel::http
