#pragma once
// Cross-origin calls: an allow-list of origins with credentials, never "*".
#include <httplib.h>

#include <string>
#include <string_view>
#include <vector>

namespace corvel::http {

class cors_policy {
 public:
  // Set up before the server listens; read-only afterwards.
  void allow(std::string origin);
  [[nodiscard]] bool allows(std::string_view origin) const;
  [[nodiscard]] const std::vector<std::string>& origins() const { return origins_; }

  // Before routing: answers preflights, and refuses any change coming from a page whose
  // origin is not on the list (the browser would hide the answer, but the change would
  // still happen).
  httplib::Server::HandlerResponse before(const httplib::Request& req,
                                          httplib::Response& res) const;
  // After routing: the CORS headers for an allowed origin on every answer.
  void after(const httplib::Request& req, httplib::Response& res) const;

  // SameSite of the refresh cookie. A page on the desktop host's custom scheme is cross-site
  // to the service, so the cookie must be SameSite=None to travel; it cannot also be Secure
  // because the service speaks plain HTTP on loopback. Pages on http(s) origins (the
  // service's own, the dev server on the same loopback host) are same-site: Lax.
  [[nodiscard]] std::string_view cookie_same_site(const httplib::Request& req) const;

 private:
  std::vector<std::string> origins_;
};

}  // namespace corvel::http
