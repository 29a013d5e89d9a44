/*
 * Serves the organization's audit events as a JSON array, newest first, to callers holding the
 * audit.view permission. Each stored event maps field for field onto an object; a missing actor
 * becomes null.
 */
#include "domains/audit/routes.hpp"

#include "app.hpp"
#include "domains/audit/audit.hpp"
#include "http/envelopes.hpp"

namespace corvel::audit {
namespace {

nlohmann::json to_json(const stored_event& e) {
  return {{"id", e.id},
          {"actor_id", e.actor_id ? nlohmann::json(*e.actor_id) : nlohmann::json()},
          {"actor_display_name", e.actor_display_name},
          {"action", e.action},
          {"entity_type", e.entity_type},
          {"entity_id", e.entity_id},
          {"entity_label", e.entity_label},
          {"summary", e.summary},
          {"changes", e.changes},
          {"metadata", e.metadata},
          {"severity", e.severity},
          {"created_at", e.created_at}};
}

}  // namespace

void register_routes(http::router& r) {
  // A bare array, newest first, capped: the client filters and searches what it holds.
  r.get("/api/v1/audit", http::needs("audit.view"), [](http::context& ctx) {
    // The pooled connection is leased for the handler and goes back to the pool when the lease
    // leaves scope.
    auto db = ctx.app.db.acquire();
    // list_cap bounds the reply to the 500 newest events; older ones are not reachable through
    // this route.
    ctx.send(http::collection(list(*db, ctx.caller().organization_id, list_cap), to_json));
  });
}

}  // namespace corvel::audit
