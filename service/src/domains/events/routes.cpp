#include "domains/events/routes.hpp"

#include <charconv>
#include <iostream>

#include "app.hpp"
#include "auth/authenticate.hpp"
#include "events/hub.hpp"
#include "http/problem.hpp"

namespace corvel::events {
namespace {

using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

// Proxies and browsers drop a connection that stays silent for long; a comment now and then
// keeps it open and lets the stream notice a peer that went away.
constexpr auto keep_alive = 15s;
constexpr const char* stream_key = "inbox.view";

std::optional<std::int64_t> last_event_id(const httplib::Request& req) {
  if (!req.has_header("Last-Event-ID")) return std::nullopt;
  const auto text = req.get_header_value("Last-Event-ID");
  std::int64_t value = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // An id this service never gave: nothing after it can be found, so the reader resyncs.
  if (ec != std::errc{} || end != text.data() + text.size()) return -1;
  return value;
}

struct stream_state;
void end(stream_state& s, httplib::DataSink& sink);

struct stream_state {
  reader who;
  std::string token;
  std::int64_t after = 0;
  bool resync = false;
  bool opened = false;
  std::uint64_t seen_recheck = 0;
  steady::time_point next_keep_alive;
  std::unique_ptr<stream_slot> slot;
};

// The slot goes first, so a client that saw the end can open a new stream at once.
void end(stream_state& s, httplib::DataSink& sink) {
  s.slot.reset();
  sink.done();
}

std::string frame(std::int64_t id, const std::string& name, const std::string& data) {
  return "id: " + std::to_string(id) + "\nevent: " + name + "\ndata: " + data + "\n\n";
}

// The caller as they are now: the stream ends with their session (sign-out, expiry, a
// suspension) or when their role no longer lets them read the inbox.
bool still_allowed(corvel::app& app, stream_state& s) {
  auto db = app.db.acquire();
  auto who = auth::authenticate(*db, s.token, app.clock.now());
  if (!who || !who->can(stream_key)) return false;
  s.who.permissions = who->permissions;
  return true;
}

bool next_part(corvel::app& app, stream_state& st, httplib::DataSink& sink);

void stream(http::context& ctx) {
  auto& app = ctx.app;
  const auto& caller = ctx.caller();
  auto slot = app.events.open_stream();
  if (!slot) throw http::api_error(503, "Too many live event streams are open. Try again shortly.");
  auto s = std::make_shared<stream_state>();
  s->who = {caller.organization_id, caller.user_id, caller.permissions};
  s->token = auth::bearer_token(ctx.req.get_header_value("Authorization"));
  s->seen_recheck = app.events.recheck_generation();
  const auto start = app.events.start_after(last_event_id(ctx.req));
  s->after = start.after;
  s->resync = start.resync;
  s->slot = std::move(slot);

  ctx.res.status = 200;
  ctx.res.set_header("Cache-Control", "no-store");
  ctx.res.set_header("X-Accel-Buffering", "no");
  ctx.res.set_chunked_content_provider(
      "text/event-stream", [s, &app](std::size_t, httplib::DataSink& sink) {
        try {
          return next_part(app, *s, sink);
        } catch (const std::exception& e) {
          // The answer has begun: no error shape now. The client reconnects with its last id.
          std::cerr << "corvel-crm-service: GET /api/v1/events failed: " << e.what() << std::endl;
          return false;
        }
      });
}

// Writes what the stream has to say next: the opening, events, a keep-alive, or the end.
bool next_part(corvel::app& app, stream_state& s, httplib::DataSink& sink) {
  std::string out;
  if (!s.opened) {
    // Sent at once, so the client knows the stream is live from here on.
    out = ": connected\n\n";
    if (s.resync) out += frame(s.after, "resync", "{}");
    s.opened = true;
    s.next_keep_alive = steady::now() + keep_alive;
    if (app.events.closed()) {
      end(s, sink);
      return true;
    }
    return sink.write(out.data(), out.size());
  }
  auto b = app.events.wait(s.who, s.after, s.seen_recheck, s.next_keep_alive);
  if (b.closing) {
    end(s, sink);
    return true;
  }
  const bool due = steady::now() >= s.next_keep_alive;
  if (b.recheck || due) {
    s.seen_recheck = app.events.recheck_generation();
    if (!still_allowed(app, s)) {
      end(s, sink);
      return true;
    }
  }
  for (const auto& e : b.events) out += frame(e.id, e.name, e.data);
  if (b.resync) out += frame(b.after, "resync", "{}");
  s.after = b.after;
  if (due) {
    out += ": keep-alive\n\n";
    s.next_keep_alive = steady::now() + keep_alive;
  }
  return out.empty() || sink.write(out.data(), out.size());
}

}  // namespace

void register_routes(http::router& r) { r.get("/api/v1/events", http::needs(stream_key), stream); }

}  // namespace corvel::events
