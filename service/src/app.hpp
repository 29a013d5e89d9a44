#pragma once
// Everything a request handler may reach: settings, clock, database, sign-in throttle, the
// CORS policy and the live events. One per running service.
#include <memory>
#include <string>

#include "auth/login_throttle.hpp"
#include "db/sqlite.hpp"
#include "events/hub.hpp"
#include "http/cors.hpp"
#include "settings.hpp"
#include "util/clock.hpp"
#include "util/secret_box.hpp"

namespace corvel {

struct app {
  explicit app(settings s);

  settings config;
  corvel::clock clock;
  db::pool db;
  auth::login_throttle throttle;
  http::cors_policy cors;
  events::hub events;
  // Signs media addresses for web views; made at start, so links die with the process.
  std::string url_key;
  // Seals provider tokens before they are stored.
  secret_box secrets;
};

}  // namespace corvel
