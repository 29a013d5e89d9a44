#include "domains/audit/routes.hpp"

#include "app.hpp"
#include "domains/audit/audit.hpp"

namespace corvel::audit {

void register_routes(http::router& r) {
  // A bare array, newest first, capped: the client filters and searches what it holds.
  r.get("/api/v1/audit", http::needs("audit.view"), [](http::context& ctx) {
    auto db = ctx.app.db.acquire();
    ctx.send(list(*db, ctx.caller().organization_id, list_cap));
  });
}

}  // namespace corvel::audit
