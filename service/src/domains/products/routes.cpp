/*
 * Serves the product HTTP API: listing, reading, creating, patching and deleting products,
 * changing stock, setting availability and bulk-editing variants, each route gated by a permission
 * key at registration. Write handlers parse the body before taking a connection, then do their
 * reads, guards and writes inside one audit::in_transaction lambda, which returns the audit event
 * or nullopt when nothing changed. The handlers pair each stock change they make with a movement
 * row holding its before and after values, and a product with variants is kept at the sum of its
 * variants' stock. Responses after a write are read back with find, so they show stored versions
 * and catalogue ids.
 */
#include "domains/products/routes.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "app.hpp"
#include "domains/audit/audit.hpp"
#include "domains/products/input.hpp"
#include "http/problem.hpp"
#include "http/query.hpp"
#include "util/clock.hpp"
#include "util/ids.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace corvel::products {

using nlohmann::json;

namespace {

// Sent when a version or expected stock in the request no longer matches the stored row.
const std::string stale_version =
    "This record was modified by another user. Reload the page and try again.";
// Used when a product with variants gets a stock change that names no variant_id.
const std::string choose_variant =
    "This product's stock is the sum of its variants: choose a variant.";
// Used when a PATCH sends a product stock that disagrees with its variants.
const std::string sum_of_variants =
    "This product's stock is the sum of its variants: change a variant's stock.";

// Maps an absent optional to JSON null, so a missing SKU, variant or actor still appears as a key
// with a null value.
json optional_json(const std::optional<std::string>& value) {
  return value ? json(*value) : json();
}

// Scoped by the caller's organization, so another organization's id gets the same 404 as an
// unknown one. Returns a copy that handlers can edit as their "after" state.
product require(db::connection& db, const http::context& ctx) {
  auto p = find(db, ctx.caller().organization_id, ctx.param("id"));
  if (!p) throw http::not_found("Product not found");
  return *p;
}

// Handlers that write several rows take this once, so the product, its variants and its movements
// share one timestamp.
std::string now_of(const http::context& ctx) { return iso_time_ms(ctx.app.clock.now_ms()); }

// The entity label is the name passed in: update passes the new name, and delete passes the last
// name before removal.
audit::event product_event(const http::context& ctx, const product& p, std::string action,
                           std::string summary) {
  return {.organization_id = p.organization_id,
          .by = audit::actor_of(ctx.caller()),
          .action = std::move(action),
          .entity_type = "product",
          .entity_id = p.id,
          .entity_label = p.name,
          .summary = std::move(summary)};
}

// One movement by the caller, now: of the variant when there is one, else of the product.
void record_movement(db::connection& db, const http::context& ctx, const product& p,
                     const variant* v, std::int64_t before, std::int64_t after,
                     const std::string& reason, const std::string& now) {
  movement m;
  m.id = ids::random_id();
  m.organization_id = p.organization_id;
  m.product_id = p.id;
  if (v != nullptr) {
    m.variant_id = v->id;
    m.variant_name = v->name;
  }
  // Derived from the two stocks: removing a variant that holds 7 passes before 7 and after 0,
  // giving a delta of -7.
  m.quantity_delta = after - before;
  m.stock_before = before;
  m.stock_after = after;
  m.reason = reason;
  // Only the user id is written; actor_name stays unset here.
  m.actor_user_id = ctx.caller().user_id;
  m.created_at = now;
  add_movement(db, m);
}

// A SKU names at most one product or variant of the organization, whatever its case: among
// this product's own and against every other. Run inside the write's transaction.
void check_skus(db::connection& db, const product& p) {
  const std::string taken = "A product or variant with this SKU already exists.";
  // Lowercased SKUs already met in this product, so "AB-1" on the product and "ab-1" on a variant
  // conflict before the database is asked.
  std::set<std::string> seen;
  const auto check = [&](const std::optional<std::string>& sku) {
    if (!sku) return;
    if (!seen.insert(text::lower(*sku)).second) throw http::conflict(taken);
    // sku_taken excludes this product and its variants, so their stored SKUs, which are about to
    // be rewritten, don't count against the new ones.
    if (sku_taken(db, p.organization_id, *sku, p.id)) throw http::conflict(taken);
  };
  check(p.sku);
  for (const auto& v : p.variants) check(v.sku);
}

void check_catalogues(db::connection& db, const std::string& organization_id,
                      const std::vector<std::string>& ids) {
  // One unknown id fails the whole request before anything is written.
  if (!unknown_catalogues(db, organization_id, ids).empty())
    throw http::invalid_field("catalogue_ids", "must name catalogues of this organization");
}

// Returns 0 for an empty list, so callers test for variants before treating this as the product's
// stock.
std::int64_t sum_of(const std::vector<variant>& variants) {
  std::int64_t sum = 0;
  for (const auto& v : variants) sum += v.stock_quantity;
  return sum;
}

std::optional<std::int64_t> read_expected_version(const http::body& body) {
  // Versions count from 1.
  if (!body.given("expected_version")) return std::nullopt;
  // A sent value must lie between 1 and INT64_MAX; an absent one means no version check.
  return body.number("expected_version", 1, INT64_MAX);
}

// ---- Handlers ----------------------------------------------------------------------------

void list_products(http::context& ctx) {
  const auto& req = ctx.req;
  list_query q;
  q.search = http::query_text(req, "search").value_or("");
  // Only the literal "all" skips the filter; any other value goes through query_choice against the
  // three availabilities.
  if (http::query_text(req, "availability") != "all")
    q.availability = http::query_choice(req, "availability", availabilities);
  q.page = http::read_page(req, 20, 100);
  auto db = ctx.app.db.acquire();
  auto page = list(*db, ctx.caller().organization_id, q);
  // Items use the same JSON shape as a single product.
  ctx.send(http::paged(http::items_of(page.items, [](const product& p) { return to_json(p); }),
                       page.total, q.page));
}

void get_product(http::context& ctx) {
  auto db = ctx.app.db.acquire();
  ctx.send(to_json(require(*db, ctx)));
}

void create_product(http::context& ctx) {
  const auto body = ctx.body();
  const auto& org = ctx.caller().organization_id;
  const auto now = now_of(ctx);
  product p;
  p.id = ids::random_id();
  p.organization_id = org;
  p.name = read_name(body);
  p.sku = read_sku(body);
  p.description = read_description(body);
  p.category = read_category(body);
  // An absent price is stored as 0.
  p.unit_price_minor = body.optional_money("unit_price").value_or(0);
  (void)body.choice("currency", {"KES"}, "KES");
  (void)body.flag("track_inventory", true);
  // The currency and track_inventory reads above keep no result; to_json always reports KES and
  // true.
  p.stock_quantity = read_stock(body, "stock_quantity", 0);
  p.availability = body.choice("availability", availabilities, "active");
  p.image_placeholder = read_image_placeholder(body);
  p.created_at = p.updated_at = now;
  const auto wanted = read_variants(body, false);
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    variant v;
    v.id = ids::random_id();
    v.organization_id = org;
    v.product_id = p.id;
    // Positions follow the order of the request's list and start at 0.
    v.position = static_cast<std::int64_t>(i);
    v.name = wanted[i].name;
    v.sku = wanted[i].sku;
    // A variant without its own price inherits the product's: a product at 1500 with a priceless
    // variant gives that variant 1500.
    v.unit_price_minor = wanted[i].unit_price_minor.value_or(p.unit_price_minor);
    v.stock_quantity = wanted[i].stock_quantity.value_or(0);
    v.created_at = v.updated_at = now;
    p.variants.push_back(std::move(v));
  }
  // With variants, any stock_quantity sent is replaced by their sum: variants holding 3 and 4 give
  // the product 7.
  if (!p.variants.empty()) p.stock_quantity = sum_of(p.variants);
  const auto catalogue_ids = body.ids("catalogue_ids", 100);

  auto db = ctx.app.db.acquire();
  // The checks run first, so an unknown catalogue or a SKU conflict leaves no row behind, and all
  // later writes commit together.
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    check_catalogues(*db, org, catalogue_ids);
    check_skus(*db, p);
    // The product row goes in before the variants that point at it.
    insert(*db, p);
    for (auto& v : p.variants) {
      insert_variant(*db, v);
      // Only positive initial stock gets a movement; a variant starting at 0 gets none.
      if (v.stock_quantity > 0)
        record_movement(*db, ctx, p, &v, 0, v.stock_quantity, "initial stock", now);
    }
    // A product with variants has only variant movements, so its total stock is never recorded
    // twice.
    if (p.variants.empty() && p.stock_quantity > 0)
      record_movement(*db, ctx, p, nullptr, 0, p.stock_quantity, "initial stock", now);
    set_catalogues(*db, p.id, catalogue_ids, now);
    auto e = product_event(ctx, p, "product.created",
                           ctx.caller().display_name + " added the product " + p.name + ".");
    e.metadata = {{"unit_price", money::format(p.unit_price_minor)},
                  {"stock_quantity", p.stock_quantity},
                  {"variant_count", p.variants.size()},
                  {"availability", p.availability}};
    return e;
  });
  // Read back in the same transaction's connection, so the response carries the stored state,
  // including catalogue ids.
  ctx.send(to_json(*find(*db, org, p.id)), 201);
}

// What a PATCH body asks for; each field absent stays as it is.
struct product_changes {
  std::optional<std::string> name;
  // The outer nullopt means the SKU was not sent; an inner nullopt means it was sent empty and
  // clears the SKU.
  std::optional<std::optional<std::string>> sku;  // the inner nullopt clears it
  std::optional<std::string> description;
  std::optional<std::string> category;
  std::optional<std::int64_t> unit_price_minor;
  std::optional<std::string> availability;
  std::optional<std::string> image_placeholder;
  std::optional<std::int64_t> stock_quantity;
  std::optional<std::vector<variant_input>> variants;
  std::optional<std::vector<std::string>> catalogue_ids;
  std::optional<std::int64_t> expected_version;
};

product_changes read_changes(const http::body& body) {
  product_changes c;
  if (body.has("name")) c.name = read_name(body);
  if (body.has("sku")) c.sku = read_sku(body);
  if (body.has("description")) c.description = read_description(body);
  if (body.has("category")) c.category = read_category(body);
  c.unit_price_minor = body.optional_money("unit_price");
  if (body.given("availability")) c.availability = body.choice("availability", availabilities);
  if (body.has("image_placeholder")) c.image_placeholder = read_image_placeholder(body);
  if (body.given("stock_quantity")) c.stock_quantity = read_stock(body, "stock_quantity");
  if (body.given("variants")) c.variants = read_variants(body, true);
  if (body.given("catalogue_ids")) c.catalogue_ids = body.ids("catalogue_ids", 100);
  (void)body.choice("currency", {"KES"}, "KES");
  (void)body.flag("track_inventory", true);
  // Like every field here, nothing is compared yet; the check against the stored version happens
  // inside the transaction.
  c.expected_version = read_expected_version(body);
  return c;
}

// The variant list a PATCH asks for, from the held one: held variants named by id keep their
// id, version and what the item leaves out; the others are new. Refuses ids of other products.
std::vector<variant> next_variants(const product& before, const std::vector<variant_input>& items,
                                   std::int64_t unit_price, const std::string& now) {
  std::vector<variant> out;
  std::set<std::string> named;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& item = items[i];
    variant v;
    if (item.id) {
      const auto at = std::find_if(before.variants.begin(), before.variants.end(),
                                   [&](const variant& held) { return held.id == *item.id; });
      const auto field = "variants[" + std::to_string(i) + "].id";
      if (at == before.variants.end())
        throw http::invalid_field(field, "is not a variant of this product");
      if (!named.insert(*item.id).second) throw http::invalid_field(field, "is listed twice");
      // Copying the held variant keeps its id, version, created_at, and the price and stock the
      // item leaves out.
      v = *at;
    } else {
      v.id = ids::random_id();
      v.organization_id = before.organization_id;
      v.product_id = before.id;
      // A new variant that sends no price takes the product's price as it will stand after this
      // PATCH.
      v.version = 0;  // counted up to 1 below, as it is written
      v.unit_price_minor = unit_price;
      v.created_at = now;
    }
    // Position comes from the list order, so reordering variants changes them and counts as an
    // edit.
    v.position = static_cast<std::int64_t>(i);
    v.name = item.name;
    // Name and SKU always come from the item: an item without a SKU clears the held one.
    v.sku = item.sku;
    if (item.unit_price_minor) v.unit_price_minor = *item.unit_price_minor;
    // A held variant keeps its stock when the item omits it; a new one starts at 0.
    if (item.stock_quantity) v.stock_quantity = *item.stock_quantity;
    out.push_back(std::move(v));
  }
  return out;
}

// Compares only the fields a PATCH or bulk update can set; id, version and timestamps are ignored,
// so resending an unchanged variant bumps nothing.
bool same_variant(const variant& a, const variant& b) {
  return a.position == b.position && a.name == b.name && a.sku == b.sku &&
         a.unit_price_minor == b.unit_price_minor && a.stock_quantity == b.stock_quantity;
}

void update_product(http::context& ctx) {
  const auto c = read_changes(ctx.body());
  const auto& org = ctx.caller().organization_id;
  const auto now = now_of(ctx);
  auto db = ctx.app.db.acquire();
  product answer;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    // Read inside the transaction, so the version check and the writes see the same row.
    const auto before = require(*db, ctx);
    if (c.expected_version && *c.expected_version != before.version)
      throw http::conflict(stale_version);
    if (c.catalogue_ids) check_catalogues(*db, org, *c.catalogue_ids);
    // Starts as a copy of the stored product; only fields that differ from it are written and
    // logged.
    auto after = before;
    std::vector<audit::field_change> changes;
    const auto text_change = [&](const char* field, std::string& held,
                                 const std::optional<std::string>& wanted) {
      // An absent field or one equal to the stored value gives no change entry.
      if (!wanted || *wanted == held) return;
      changes.push_back({field, held, *wanted});
      held = *wanted;
    };
    text_change("name", after.name, c.name);
    text_change("description", after.description, c.description);
    text_change("category", after.category, c.category);
    text_change("availability", after.availability, c.availability);
    text_change("image_placeholder", after.image_placeholder, c.image_placeholder);
    // Compares optionals, so clearing an already empty SKU is not a change.
    if (c.sku && *c.sku != before.sku) {
      changes.push_back({"sku", optional_json(before.sku), optional_json(*c.sku)});
      after.sku = *c.sku;
    }
    if (c.unit_price_minor && *c.unit_price_minor != before.unit_price_minor) {
      changes.push_back({"unit_price", money::format(before.unit_price_minor),
                         money::format(*c.unit_price_minor)});
      after.unit_price_minor = *c.unit_price_minor;
    }

    // The variants as they will stand, and the stock that follows from them.
    if (c.variants)
      after.variants = next_variants(before, *c.variants, after.unit_price_minor, now);
    // had_variants and has_variants together pick how the product's stock and its movements are
    // derived below.
    const bool had_variants = !before.variants.empty();
    const bool has_variants = !after.variants.empty();
    // With variants, a sent stock passes if it equals either the old total or the new sum: for a
    // stored total of 10 and new variants summing 12, sending 10 or 12 passes and sending 11
    // fails.
    if (has_variants) {
      after.stock_quantity = sum_of(after.variants);
      // The form shows the sum and sends it back; only a different number is a change.
      if (c.stock_quantity && *c.stock_quantity != before.stock_quantity &&
          *c.stock_quantity != after.stock_quantity)
        throw http::invalid_field("stock_quantity", sum_of_variants);
    } else {
      // Removing the last variant leaves the product its own stock, counted from zero.
      after.stock_quantity = c.stock_quantity.value_or(had_variants ? 0 : before.stock_quantity);
    }
    // Runs on the final product, with every SKU it will hold, before anything is written.
    check_skus(*db, after);

    bool variants_changed = false;
    if (c.variants) {
      // Pointers into after.variants, which is not resized in this block.
      std::map<std::string, const variant*> kept;
      for (const auto& v : after.variants) kept[v.id] = &v;
      for (const auto& held : before.variants) {
        const auto at = kept.find(held.id);
        if (at == kept.end()) {
          // A removed variant's stock is recorded as going to 0 before its row is deleted.
          if (held.stock_quantity > 0)
            record_movement(*db, ctx, before, &held, held.stock_quantity, 0, "variant removed",
                            now);
          remove_variant(*db, held.id);
          variants_changed = true;
        } else if (at->second->sku != held.sku) {
          // A kept variant whose SKU changes is cleared first, so two variants trading SKUs don't
          // meet each other's stored value while being saved one at a time.
          clear_variant_sku(*db, held.id);
        }
      }
      for (auto& v : after.variants) {
        const auto held = std::find_if(before.variants.begin(), before.variants.end(),
                                       [&](const variant& h) { return h.id == v.id; });
        if (held == before.variants.end()) {
          // New variants start at version 1 and take the request's timestamp.
          v.version = 1;
          v.updated_at = now;
          insert_variant(*db, v);
          if (v.stock_quantity > 0)
            record_movement(*db, ctx, after, &v, 0, v.stock_quantity, "initial stock", now);
          variants_changed = true;
        } else if (!same_variant(*held, v)) {
          v.version = held->version + 1;
          v.updated_at = now;
          save_variant(*db, v);
          if (v.stock_quantity != held->stock_quantity)
            record_movement(*db, ctx, after, &v, held->stock_quantity, v.stock_quantity,
                            "stock edited", now);
          variants_changed = true;
        }
      }
    }
    // Without variants, the base is the product's own previous stock, or 0 when its variants were
    // just removed, since their stock was already recorded as going to 0. With variants 3 and 4
    // replaced by an own stock of 5: movements of -3 and -4, then 0 to 5.
    if (!has_variants) {
      const auto base = had_variants ? 0 : before.stock_quantity;
      if (after.stock_quantity != base)
        record_movement(*db, ctx, after, nullptr, base, after.stock_quantity, "stock edited", now);
    } else if (!had_variants && before.stock_quantity > 0) {
      record_movement(*db, ctx, after, nullptr, before.stock_quantity, 0,
                      "stock now counted by variant", now);
    }
    // The change entry records only the variant counts before and after.
    if (variants_changed)
      changes.push_back({"variants", before.variants.size(), after.variants.size()});
    if (after.stock_quantity != before.stock_quantity)
      changes.push_back({"stock_quantity", before.stock_quantity, after.stock_quantity});
    // Sorted copies are compared, so a reordering alone is not a change, while set_catalogues
    // still gets the request's order.
    if (c.catalogue_ids) {
      auto wanted = *c.catalogue_ids;
      auto held = before.catalogue_ids;
      std::sort(wanted.begin(), wanted.end());
      std::sort(held.begin(), held.end());
      if (wanted != held) {
        set_catalogues(*db, before.id, *c.catalogue_ids, now);
        changes.push_back({"catalogue_ids", before.catalogue_ids, *c.catalogue_ids});
      }
    }
    // Nothing differs: no product write, no version bump, and no event.
    if (changes.empty()) {
      answer = before;
      return std::nullopt;
    }
    // The version is bumped only once every check has passed.
    after.version = before.version + 1;
    after.updated_at = now;
    save(*db, after);
    answer = *find(*db, org, before.id);
    auto e = product_event(ctx, after, "product.updated",
                           ctx.caller().display_name + " updated the product " + after.name + ".");
    e.changes = std::move(changes);
    return e;
  });
  ctx.send(to_json(answer));
}

void delete_product(http::context& ctx) {
  auto db = ctx.app.db.acquire();
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    const auto p = require(*db, ctx);
    // The movement and variant rows go with the product; the event below keeps what is needed to
    // describe it.
    remove(*db, p.organization_id, p.id, now_of(ctx));
    auto e = product_event(ctx, p, "product.deleted",
                           ctx.caller().display_name + " deleted the product " + p.name + ".");
    // Deletion is logged at critical severity, with the SKU and stock kept in the metadata because
    // the row is gone.
    e.level = audit::severity::critical;
    e.metadata = {{"sku", optional_json(p.sku)},
                  {"stock_quantity", p.stock_quantity},
                  {"variant_count", p.variants.size()}};
    return e;
  });
  ctx.no_content();
}

void change_stock(http::context& ctx) {
  const auto body = ctx.body();
  const auto delta = read_delta(body, "quantity_delta");
  const auto reason = read_reason(body);
  const auto variant_id = body.optional_id("variant_id");
  const std::optional<std::int64_t> expected =
      body.given("expected_stock_quantity")
          ? std::optional(read_stock(body, "expected_stock_quantity"))
          : std::nullopt;
  const auto& org = ctx.caller().organization_id;
  const auto now = now_of(ctx);
  auto db = ctx.app.db.acquire();
  product answer;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    const auto p = require(*db, ctx);
    const variant* v = nullptr;
    // A product with variants must name one; a product without variants fails the lookup below if
    // a variant_id is sent.
    if (!p.variants.empty() && !variant_id) throw http::invalid_field("variant_id", choose_variant);
    if (variant_id) {
      const auto at = std::find_if(p.variants.begin(), p.variants.end(),
                                   [&](const variant& held) { return held.id == *variant_id; });
      if (at == p.variants.end())
        throw http::invalid_field("variant_id", "is not a variant of this product");
      v = &*at;
    }
    // A zero delta is still validated against the product and variant, but nothing is written and
    // no event is produced.
    if (delta == 0) {
      answer = p;
      return std::nullopt;
    }
    const auto step = add_stock(*db, p.id, variant_id, delta, expected, now);
    if (!step) {
      // The guard refused: say which half of it.
      const auto held = v != nullptr ? v->stock_quantity : p.stock_quantity;
      if (expected && *expected != held) throw http::conflict(stale_version);
      throw http::invalid_field("quantity_delta", stock_below_zero);
    }
    auto total_after = step->after;
    // add_stock changed the variant row, so the product's sum and its version are updated here.
    if (v != nullptr) {
      total_after = resum(*db, p.id);
      count_change(*db, p.id, now);
    }
    // The movement uses the before and after returned by the guarded statement, not the values
    // read earlier.
    record_movement(*db, ctx, p, v, step->before, step->after, reason, now);
    answer = *find(*db, org, p.id);
    auto e = product_event(ctx, p, "product.stock_changed",
                           ctx.caller().display_name + " changed the stock of " + p.name +
                               (v != nullptr ? " (" + v->name + ")" : std::string()) + " by " +
                               (delta > 0 ? "+" : "") + std::to_string(delta) + ".");
    // Logs the product total: variants holding 2 and 5 with +3 on the first give 7 to 10.
    e.changes = {{"stock", p.stock_quantity, total_after}};
    e.metadata = {{"quantity_delta", delta},
                  {"reason", reason},
                  {"variant_id", v != nullptr ? json(v->id) : json()}};
    return e;
  });
  ctx.send(to_json(answer));
}

void set_availability(http::context& ctx) {
  const auto target = ctx.body().choice("availability", availabilities);
  const auto& org = ctx.caller().organization_id;
  auto db = ctx.app.db.acquire();
  product answer;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    auto p = require(*db, ctx);
    // Setting the current value writes nothing and produces no event.
    if (p.availability == target) {
      answer = p;
      return std::nullopt;
    }
    const auto was = p.availability;
    p.availability = target;
    // The version is bumped here without any expected_version check.
    p.version += 1;
    p.updated_at = now_of(ctx);
    save(*db, p);
    answer = *find(*db, org, p.id);
    const auto& who = ctx.caller().display_name;
    // The event kind follows the target: enabled, disabled, or marked out of stock.
    auto e = target == "active" ? product_event(ctx, p, "product.enabled",
                                                who + " enabled the product " + p.name + ".")
             : target == "inactive"
                 ? product_event(ctx, p, "product.disabled",
                                 who + " disabled the product " + p.name + ".")
                 : product_event(ctx, p, "product.availability_changed",
                                 who + " marked the product " + p.name + " out of stock.");
    // Only disabling is raised to warning level.
    if (target == "inactive") e.level = audit::severity::warning;
    e.changes = {{"availability", was, target}};
    return e;
  });
  ctx.send(to_json(answer));
}

void bulk_update_variants(http::context& ctx) {
  const auto body = ctx.body();
  // An "items" key that is present but not a list of objects is refused instead of being read as
  // empty.
  if (body.has("items") && !body.given("items"))
    throw http::invalid_field("items", "must be a list of objects");
  struct change {
    std::string variant_id;
    std::optional<std::int64_t> unit_price_minor;
    std::optional<std::int64_t> stock_quantity;
    std::optional<std::int64_t> expected_version;
  };
  std::vector<change> wanted;
  for (const auto& item : body.objects("items")) {
    change c;
    const auto id = item.optional_id("variant_id");
    // name_of gives the field's path within its item, so the error points to the exact entry.
    if (!id) throw http::invalid_field(item.name_of("variant_id"), "is required");
    c.variant_id = *id;
    c.unit_price_minor = item.optional_money("unit_price");
    if (item.given("stock_quantity")) c.stock_quantity = read_stock(item, "stock_quantity");
    c.expected_version = read_expected_version(item);
    wanted.push_back(std::move(c));
  }
  // An empty batch is refused before the database is touched.
  if (wanted.empty()) throw http::invalid_field("items", "must list at least one variant");
  const auto& org = ctx.caller().organization_id;
  const auto now = now_of(ctx);
  auto db = ctx.app.db.acquire();
  product answer;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    const auto p = require(*db, ctx);
    auto after = p.variants;
    std::set<std::string> named;
    // Every item is checked before anything is written: the batch lands whole or not at all.
    for (const auto& c : wanted) {
      const auto at = std::find_if(after.begin(), after.end(),
                                   [&](const variant& v) { return v.id == c.variant_id; });
      // Unknown ids and ids listed twice both fail the whole batch.
      if (at == after.end() || !named.insert(c.variant_id).second)
        throw http::invalid_field("items", "must name each variant of this product once");
      if (c.expected_version && *c.expected_version != at->version)
        throw http::conflict(stale_version);
    }
    std::int64_t changed = 0;
    for (const auto& c : wanted) {
      // The lookup always succeeds, because the first pass checked every id.
      auto& v = *std::find_if(after.begin(), after.end(),
                              [&](const variant& held) { return held.id == c.variant_id; });
      const auto was = v;
      if (c.unit_price_minor) v.unit_price_minor = *c.unit_price_minor;
      if (c.stock_quantity) v.stock_quantity = *c.stock_quantity;
      // Items that set the values already stored are skipped without a version bump or a movement.
      if (same_variant(was, v)) continue;
      v.version = was.version + 1;
      v.updated_at = now;
      save_variant(*db, v);
      if (v.stock_quantity != was.stock_quantity)
        record_movement(*db, ctx, p, &v, was.stock_quantity, v.stock_quantity, "bulk update", now);
      ++changed;
    }
    if (changed == 0) {
      answer = p;
      return std::nullopt;
    }
    // The sum and the product's change count are updated once, after all the variant saves.
    const auto total = resum(*db, p.id);
    count_change(*db, p.id, now);
    answer = *find(*db, org, p.id);
    auto e = product_event(ctx, p, "product.variants_bulk_updated",
                           ctx.caller().display_name + " updated " + std::to_string(changed) +
                               " variants of the product " + p.name + ".");
    // The stock entry appears only when the product's total actually moved, for example when only
    // prices changed it is left out.
    if (total != p.stock_quantity) e.changes = {{"stock", p.stock_quantity, total}};
    e.metadata = {{"variant_count", changed}};
    return e;
  });
  ctx.send(to_json(answer));
}

void list_stock_movements(http::context& ctx) {
  const auto page = http::read_page(ctx.req, 20, 100);
  auto db = ctx.app.db.acquire();
  // require confirms the product belongs to the caller's organization, so a foreign id gets a 404
  // rather than an empty list.
  const auto p = require(*db, ctx);
  const auto found = list_movements(*db, p.organization_id, p.id, page);
  ctx.send(http::paged(http::items_of(found.items,
                                      [](const movement& m) {
                                        // actor_name comes from the stored data and is null when
                                        // absent.
                                        return json{
                                            {"id", m.id},
                                            {"product_id", m.product_id},
                                            {"variant_id", optional_json(m.variant_id)},
                                            {"variant_name", optional_json(m.variant_name)},
                                            {"quantity_delta", m.quantity_delta},
                                            {"stock_before", m.stock_before},
                                            {"stock_after", m.stock_after},
                                            {"reason", m.reason},
                                            {"actor_user_id", optional_json(m.actor_user_id)},
                                            {"actor_name", optional_json(m.actor_name)},
                                            {"created_at", m.created_at}};
                                      }),
                       found.total, page));
}

}  // namespace

// Variants appear in their stored order; their position is not emitted, and currency and
// track_inventory are fixed values.
json to_json(const product& p) {
  auto variants = json::array();
  for (const auto& v : p.variants)
    variants.push_back({{"id", v.id},
                        {"name", v.name},
                        {"sku", optional_json(v.sku)},
                        {"unit_price", money::format(v.unit_price_minor)},
                        {"stock_quantity", v.stock_quantity},
                        {"version", v.version},
                        {"created_at", v.created_at},
                        {"updated_at", v.updated_at}});
  return {{"id", p.id},
          {"name", p.name},
          {"sku", optional_json(p.sku)},
          {"description", p.description},
          {"category", p.category},
          {"unit_price", money::format(p.unit_price_minor)},
          {"currency", "KES"},
          {"stock_quantity", p.stock_quantity},
          {"availability", p.availability},
          {"image_placeholder", p.image_placeholder},
          {"track_inventory", true},
          {"version", p.version},
          {"created_at", p.created_at},
          {"updated_at", p.updated_at},
          {"variants", std::move(variants)},
          {"catalogue_ids", p.catalogue_ids}};
}

void register_routes(http::router& r) {
  // Shared template for every route on one product; {id} is what ctx.param("id") reads in require.
  const std::string one = "/api/v1/products/{id}";
  r.get("/api/v1/products", http::needs("products.view"), list_products);
  r.post("/api/v1/products", http::needs("products.create"), create_product);
  r.get(one, http::needs("products.view"), get_product);
  r.patch(one, http::needs("products.edit"), update_product);
  r.del(one, http::needs("products.delete"), delete_product);
  r.post(one + "/stock", http::needs("products.update_stock"), change_stock);
  // The list offers it with the stock key, the detail with the archive key.
  r.post(one + "/availability", http::needs_either("products.update_stock", "products.archive"),
         set_availability);
  // Bulk variant edits need the same edit permission as a PATCH, not the stock key.
  r.post(one + "/variants/bulk-update", http::needs("products.edit"), bulk_update_variants);
  r.get(one + "/stock-movements", http::needs("products.view"), list_stock_movements);
}

}  // namespace corvel::products
