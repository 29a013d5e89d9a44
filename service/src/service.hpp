#pragma once
// The local CRM service: storage, routes, CORS and the optional UI, on one HTTP server.
#include <httplib.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app.hpp"
#include "domains/automations/scheduler.hpp"
#include "domains/conversations/delivery.hpp"
#include "http/router.hpp"
#include "seed/demo_chatter.hpp"

namespace corvel {

class service {
 public:
  // Opens (or creates) the database, brings its schema up to date and, when asked, adds the
  // demo organization. Throws std::exception with a message for the terminal.
  explicit service(settings s);
  service(const service&) = delete;
  service& operator=(const service&) = delete;
  ~service();

  // Binds the listening socket and returns the port (the OS picks one for port 0).
  int bind();
  // Serves until stop(); returns false when the server failed.
  bool run();
  // Safe from any thread, also before run() started.
  void stop();

  [[nodiscard]] std::string origin() const;
  [[nodiscard]] int port() const { return port_; }
  [[nodiscard]] bool demo_seeded() const { return demo_seeded_; }
  [[nodiscard]] corvel::app& state() { return *app_; }
  [[nodiscard]] const std::vector<http::route_info>& routes() const { return router_->routes(); }
  // The simulated WhatsApp provider, for tests that move messages on by hand.
  [[nodiscard]] conversations::delivery& delivery() { return *delivery_; }
  // The demo customers who write in by themselves (--demo-chatter), for tests that ask one to.
  [[nodiscard]] seed::demo_chatter& chatter() { return *chatter_; }
  // The look for overdue tasks that fires "task overdue", for tests that wait on its passes.
  [[nodiscard]] automations::overdue_scheduler& overdue() { return *overdue_; }

 private:
  void serve_ui(const std::string& dir);

  // Before app_: the constructor fills it in while it builds the app's settings.
  std::string temporary_media_dir_;  // removed at the end, for a database in memory
  std::unique_ptr<corvel::app> app_;
  httplib::Server server_;
  std::unique_ptr<http::router> router_;
  std::unique_ptr<conversations::delivery> delivery_;
  std::unique_ptr<seed::demo_chatter> chatter_;
  std::unique_ptr<automations::overdue_scheduler> overdue_;
  int port_ = 0;
  bool demo_seeded_ = false;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> finished_{false};
};

}  // namespace corvel
