// The page-to-native command bridge, independent of the web view that carries it. The
// backend hands over each message with where it came from; the bridge checks the
// capability, runs the handler on the worker pool and answers on the main loop.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "shell/commands.hpp"
#include "shell/worker_pool.hpp"

namespace corvel {

/// Runs a function on the shell's main loop (the thread that owns the window).
using main_loop_post = std::function<void(std::function<void()>)>;

/// Receives the reply envelope, on the main loop, exactly once per message.
using reply_sink = std::function<void(std::string envelope)>;

class bridge {
 public:
  bridge(const command_registry& registry, const capability& granted, worker_pool& workers, main_loop_post post);

  /// Handles one message from the page, `{"id", "cmd", "args"}`. Must be called on the main
  /// loop. The reply is `{"id", "ok": true, "value"}` or `{"id", "ok": false, "error"}`.
  void dispatch(const caller& from, std::string_view message, reply_sink reply);

 private:
  const command_registry& registry_;
  const capability& capability_;
  worker_pool& workers_;
  main_loop_post post_;
};

/// The reply envelope for one call; the only place where results become wire text.
std::string reply_envelope(const json& id, const result<json>& outcome);

}  // namespace corvel
