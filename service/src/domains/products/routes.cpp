#include "domains/products/routes.hpp"

#include "app.hpp"
#include "http/problem.hpp"
#include "http/query.hpp"
#include "util/money.hpp"

namespace corvel::products {

using nlohmann::json;

namespace {

void list_products(http::context& ctx) {
  const auto& req = ctx.req;
  list_query q;
  q.search = http::query_text(req, "search").value_or("");
  if (http::query_text(req, "availability") != "all")
    q.availability = http::query_choice(req, "availability", availabilities);
  q.page = http::read_page(req, 20, 100);
  auto db = ctx.app.db.acquire();
  auto page = list(*db, ctx.caller().organization_id, q);
  ctx.send(http::paged(http::items_of(page.items, [](const product& p) { return to_json(p); }),
                       page.total, q.page));
}

void get_product(http::context& ctx) {
  auto db = ctx.app.db.acquire();
  auto p = find(*db, ctx.caller().organization_id, ctx.param("id"));
  if (!p) throw http::not_found("Product not found");
  ctx.send(to_json(*p));
}

}  // namespace

json to_json(const product& p) {
  return {{"id", p.id},
          {"name", p.name},
          {"sku", p.sku ? json(*p.sku) : json()},
          {"description", p.description},
          {"category", p.category},
          {"unit_price", money::format(p.unit_price_minor)},
          {"currency", "KES"},
          {"stock_quantity", p.stock_quantity},
          {"availability", p.availability},
          {"image_placeholder", p.image_placeholder},
          {"variants", json::array()},
          {"version", p.version},
          {"created_at", p.created_at},
          {"updated_at", p.updated_at}};
}

void register_routes(http::router& r) {
  r.get("/api/v1/products", http::needs("products.view"), list_products);
  r.get("/api/v1/products/{id}", http::needs("products.view"), get_product);
}

}  // namespace corvel::products
