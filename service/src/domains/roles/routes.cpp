#include "domains/roles/routes.hpp"

#include "app.hpp"
#include "domains/roles/repository.hpp"
#include "http/envelopes.hpp"
#include "http/problem.hpp"

namespace corvel::roles {
namespace {

nlohmann::json to_json(const role& r) {
  return {{"id", r.id},
          {"name", r.name},
          {"description", r.description},
          {"role_type", r.role_type},
          {"permissions", r.permissions},
          {"member_count", r.member_count},
          {"is_default", r.is_default},
          {"is_system", r.is_system},
          {"created_at", r.created_at},
          {"updated_at", r.updated_at}};
}

}  // namespace

void register_routes(http::router& r) {
  r.get("/api/v1/roles", http::needs("roles.view"), [](http::context& ctx) {
    auto db = ctx.app.db.acquire();
    ctx.send(http::collection(list_roles(*db, ctx.caller().organization_id), to_json));
  });

  r.get("/api/v1/roles/{id}", http::needs("roles.view"), [](http::context& ctx) {
    auto db = ctx.app.db.acquire();
    auto role = find_role(*db, ctx.caller().organization_id, ctx.param("id"));
    if (!role) throw http::not_found("Role not found");
    ctx.send(to_json(*role));
  });
}

}  // namespace corvel::roles
