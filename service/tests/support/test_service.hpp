#pragma once
// The real service on an OS-chosen loopback port, with a fresh SQLite file and the demo
// organization, for one test. Hashing runs at the lowest Argon2id cost to keep starts cheap.
#include <gtest/gtest.h>
#include <httplib.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "service.hpp"

namespace corvel::testing {

using nlohmann::json;

inline const std::string demo_password = "karibu-demo-2026";
inline const std::string owner = "wanjiru@savannahome.co.ke";
inline const std::string administrator = "otieno@savannahome.co.ke";
inline const std::string manager = "achieng@savannahome.co.ke";
inline const std::string agent = "kiprono@savannahome.co.ke";
inline const std::string viewer = "njeri@savannahome.co.ke";

struct signed_in {
  std::string access_token;
  std::string refresh_cookie;  // the cookie's value
  std::string set_cookie;      // the whole Set-Cookie header
};

class test_service {
 public:
  explicit test_service(const std::function<void(settings&)>& adjust = {});
  ~test_service();
  test_service(const test_service&) = delete;
  test_service& operator=(const test_service&) = delete;

  [[nodiscard]] httplib::Client client() const;
  [[nodiscard]] corvel::service& svc() { return *service_; }
  [[nodiscard]] corvel::app& app() { return service_->state(); }
  [[nodiscard]] std::string origin() const { return service_->origin(); }
  [[nodiscard]] const std::string& folder() const { return folder_; }

  httplib::Result get(const std::string& path, const std::string& token = {},
                      httplib::Headers headers = {}) const;
  httplib::Result post(const std::string& path, const std::string& body,
                       const std::string& token = {}, httplib::Headers headers = {}) const;
  httplib::Result post_json(const std::string& path, const json& body,
                            httplib::Headers headers = {}) const;
  // POST /api/v1/auth/refresh presenting the given refresh cookie.
  httplib::Result refresh(const std::string& cookie) const;

  // Signs in (a failed sign-in fails the test).
  signed_in sign_in(const std::string& email, bool remember_me = true,
                    const std::string& password = demo_password);
  // Counts rows of a table, to show that a refused change wrote nothing.
  std::int64_t count(const std::string& table);

 private:
  std::string folder_;
  std::unique_ptr<corvel::service> service_;
  std::thread thread_;
};

json body_of(const httplib::Result& res);
std::string detail_of(const httplib::Result& res);
// The value a Set-Cookie header gives the named cookie, or empty.
std::string cookie_value(const std::string& set_cookie, const std::string& name);

}  // namespace corvel::testing
