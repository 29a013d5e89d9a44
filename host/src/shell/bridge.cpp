#include "shell/bridge.hpp"

#include <exception>
#include <memory>
#include <utility>

namespace corvel {

std::string reply_envelope(const json& id, const result<json>& outcome) {
  json envelope = {{"id", id}, {"ok", outcome.ok()}};
  if (outcome) {
    envelope["value"] = *outcome;
  } else {
    envelope["error"] = outcome.error().message;
  }
  // Text from SQLite is not always valid UTF-8; replace bad bytes rather than failing.
  return envelope.dump(-1, ' ', false, json::error_handler_t::replace);
}

bridge::bridge(const command_registry& registry, const capability& granted, worker_pool& workers, main_loop_post post)
    : registry_(registry), capability_(granted), workers_(workers), post_(std::move(post)) {}

void bridge::dispatch(const caller& from, std::string_view message, reply_sink reply) {
  const json parsed = json::parse(message, nullptr, /*allow_exceptions=*/false);
  const json id = parsed.is_object() && parsed.contains("id") ? parsed["id"] : json(nullptr);
  if (!parsed.is_object() || !parsed.contains("cmd") || !parsed["cmd"].is_string()) {
    reply(reply_envelope(id, fail("invalid command message")));
    return;
  }
  const std::string name = parsed["cmd"].get<std::string>();
  const auto allowed = capability_.check(registry_, from, name);
  if (!allowed) {
    reply(reply_envelope(id, allowed.error()));
    return;
  }
  json args = parsed.contains("args") ? parsed["args"] : json::object();
  if (args.is_null()) {
    args = json::object();
  }
  if (!args.is_object()) {
    reply(reply_envelope(id, fail(name + ": arguments must be an object")));
    return;
  }
  const command* target = *allowed;
  // The job holds its own copy of the main-loop hook: queued work may outlive the bridge.
  workers_.post([post = post_, target, id, args = std::move(args), reply = std::move(reply)]() mutable {
    result<json> outcome = fail("");
    try {
      outcome = target->run(args);
    } catch (const std::exception& e) {
      // Handlers return errors as values; this only guards against a missed case.
      outcome = fail(target->name + ": " + e.what());
    }
    auto text = std::make_shared<std::string>(reply_envelope(id, outcome));
    post([reply = std::move(reply), text] { reply(std::move(*text)); });
  });
}

}  // namespace corvel
