#include "domains/team/routes.hpp"

#include "app.hpp"
#include "domains/team/repository.hpp"
#include "http/envelopes.hpp"
#include "http/problem.hpp"

namespace corvel::team {
namespace {

nlohmann::json to_json(const member& m) {
  return {{"membership_id", m.membership_id},
          {"user_id", m.user_id},
          {"first_name", m.first_name},
          {"last_name", m.last_name},
          {"display_name", m.display_name},
          {"email", m.email},
          {"role_id", m.role_id},
          {"role_name", m.role_name},
          {"role_type", m.role_type},
          {"status", m.status},
          {"joined_at", m.joined_at}};
}

}  // namespace

void register_routes(http::router& r) {
  // A small collection: a bare array, in the order members joined.
  r.get("/api/v1/team", http::needs("team.view"), [](http::context& ctx) {
    auto db = ctx.app.db.acquire();
    ctx.send(http::collection(list_members(*db, ctx.caller().organization_id), to_json));
  });

  r.get("/api/v1/team/{id}", http::needs("team.view"), [](http::context& ctx) {
    auto db = ctx.app.db.acquire();
    auto m = find_member(*db, ctx.caller().organization_id, ctx.param("id"));
    if (!m) throw http::not_found("Team member not found");
    ctx.send(to_json(*m));
  });
}

}  // namespace corvel::team
