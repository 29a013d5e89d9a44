/*
 * Serves the catalogue HTTP API. Each handler reads its request, then does its database work
 * inside audit::in_transaction, handing back an optional audit event. Every edit after creation
 * goes through change_catalogue, which loads the catalogue and checks an optional
 * expected_version. It then lets a lambda change a copy and saves the row with its version one
 * higher only when the lambda returns an event. Membership edits only change product_ids on that
 * copy, and change_catalogue passes the list to set_members. to_json gives the wire shape for both
 * single answers and list rows.
 */
#include "domains/catalogues/routes.hpp"

#include <algorithm>
#include <set>

#include "app.hpp"
#include "domains/audit/audit.hpp"
#include "http/envelopes.hpp"
#include "http/problem.hpp"
#include "http/query.hpp"
#include "util/clock.hpp"
#include "util/ids.hpp"
#include "util/money.hpp"

namespace corvel::catalogues {

using nlohmann::json;

namespace {

// Sent with the conflict raised when expected_version no longer matches the stored version.
const std::string stale_version =
    "This record was modified by another user. Reload the page and try again.";
const std::string not_the_members = "The new order must list exactly the catalogue's products.";

// Input limits: name and description lengths as passed to the body readers, and at most 1000
// product ids in one list.
constexpr std::size_t max_name = 120;
constexpr std::size_t max_description = 1000;
constexpr std::size_t max_products = 1000;

// Loads the catalogue named by the path id within the caller's organization; another
// organization's id is answered as not found, like an unknown one.
catalogue require(db::connection& db, const http::context& ctx) {
  auto c = find(db, ctx.caller().organization_id, ctx.param("id"));
  if (!c) throw http::not_found("Catalogue not found");
  return *c;
}

audit::event catalogue_event(const http::context& ctx, const catalogue& c, std::string action,
                             std::string summary) {
  return {.organization_id = c.organization_id,
          .by = audit::actor_of(ctx.caller()),
          .action = std::move(action),
          .entity_type = "catalogue",
          .entity_id = c.id,
          .entity_label = c.name,
          .summary = std::move(summary)};
}

// Product ids of the organization, each once, in the order given.
std::vector<std::string> read_products(db::connection& db, const std::string& organization_id,
                                       const http::body& body) {
  // Duplicates are found by comparing the list length with the size of a set built from it: [a, b,
  // a] has 3 entries but 2 distinct, so it is refused. Ownership is checked afterwards, so a
  // duplicate error wins over an unknown id.
  auto ids = body.ids("product_ids", max_products, true);
  if (std::set<std::string>(ids.begin(), ids.end()).size() != ids.size())
    throw http::invalid_field("product_ids", "must list each product once");
  if (!unknown_products(db, organization_id, ids).empty())
    throw http::invalid_field("product_ids", "must name products of this organization");
  return ids;
}

bool holds(const std::vector<std::string>& list, const std::string& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// Runs one change of a catalogue: change() edits a copy and its member list and names the
// event, or returns nullopt when nothing changed. Writes the row (version +1) and the members
// when they moved. Answers the catalogue as it then stands.
template <typename Change>
void change_catalogue(http::context& ctx, std::optional<std::int64_t> expected_version,
                      Change&& change) {
  auto db = ctx.app.db.acquire();
  const auto& org = ctx.caller().organization_id;
  catalogue answer;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    const auto before = require(*db, ctx);
    // The check runs only when the client sent a version. Example: a client that read version 3
    // sends expected_version 3 after another edit moved the row to 4, and gets a conflict instead
    // of overwriting that edit.
    if (expected_version && *expected_version != before.version)
      throw http::conflict(stale_version);
    auto after = before;
    auto e = change(*db, after);
    // Nothing changed, so the answer is the stored catalogue, no row is written and the version
    // stays.
    if (!e) {
      answer = before;
      return std::nullopt;
    }
    const auto now = iso_time_ms(ctx.app.clock.now_ms());
    // Members are rewritten only when the id list differs, order included; a text-only edit leaves
    // catalogue_products untouched.
    if (after.product_ids != before.product_ids) set_members(*db, after.id, after.product_ids, now);
    after.version = before.version + 1;
    after.updated_at = now;
    save(*db, after);
    // Read back through find so the answer carries the joined product rows, the new version and
    // the new time.
    answer = *find(*db, org, after.id);
    // The event is labelled with the name the catalogue has after the change.
    e->entity_label = after.name;
    return e;
  });
  ctx.send(to_json(answer));
}

// An absent expected_version skips the check; a given one must be a number from 1 to INT64_MAX.
std::optional<std::int64_t> read_expected_version(const http::body& body) {
  if (!body.given("expected_version")) return std::nullopt;
  return body.number("expected_version", 1, INT64_MAX);
}

// ---- Handlers ----------------------------------------------------------------------------

void list_catalogues(http::context& ctx) {
  list_query q;
  q.search = http::query_text(ctx.req, "search").value_or("");
  // A status of all lists every status; any other value, or none, is passed to query_choice
  // against the known statuses.
  if (http::query_text(ctx.req, "status") != "all")
    q.status = http::query_choice(ctx.req, "status", statuses);
  auto db = ctx.app.db.acquire();
  const auto found = list(*db, ctx.caller().organization_id, q);
  const auto count = static_cast<std::int64_t>(found.size());
  // Everything found is sent as one page: page 1 with page_size equal to the count but at least 1,
  // so 7 catalogues give page_size 7 and none give 1. List rows omit the products array.
  ctx.send(http::paged(http::items_of(found, [](const catalogue& c) { return to_json(c, false); }),
                       count, {.page = 1, .page_size = std::max<std::int64_t>(count, 1)}));
}

void get_catalogue(http::context& ctx) {
  auto db = ctx.app.db.acquire();
  ctx.send(to_json(require(*db, ctx)));
}

void create_catalogue(http::context& ctx) {
  const auto body = ctx.body();
  const auto& org = ctx.caller().organization_id;
  catalogue c;
  c.id = ids::random_id();
  c.organization_id = org;
  c.name = body.text("name", {.max = max_name});
  c.description =
      body.optional_text("description", {.max = max_description, .multiline = true}).value_or("");
  c.status = body.choice("status", statuses, "active");
  // created_at and updated_at hold the same instant, which also becomes each member's added_at
  // below.
  c.created_at = c.updated_at = iso_time_ms(ctx.app.clock.now_ms());
  auto db = ctx.app.db.acquire();
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    // Product ids are validated inside the transaction, so a refused list throws before insert
    // runs.
    c.product_ids = read_products(*db, org, body);
    insert(*db, c);
    set_members(*db, c.id, c.product_ids, c.created_at);
    auto e = catalogue_event(ctx, c, "catalogue.created",
                             ctx.caller().display_name + " created the catalogue " + c.name + ".");
    e.metadata = {{"status", c.status}, {"product_count", c.product_ids.size()}};
    return e;
  });
  // Answered with 201 and the catalogue read back with its product rows.
  ctx.send(to_json(*find(*db, org, c.id)), 201);
}

void update_catalogue(http::context& ctx) {
  const auto body = ctx.body();
  // Each field stays nullopt when absent from the body, and the edit then leaves that field alone.
  const auto name =
      body.has("name") ? std::optional(body.text("name", {.max = max_name})) : std::nullopt;
  const auto description =
      body.has("description")
          ? std::optional(
                body.optional_text("description", {.max = max_description, .multiline = true})
                    .value_or(""))
          : std::nullopt;
  const auto status =
      body.given("status") ? std::optional(body.choice("status", statuses)) : std::nullopt;
  const auto& org = ctx.caller().organization_id;
  change_catalogue(ctx, read_expected_version(body),
                   [&](db::connection& db, catalogue& c) -> std::optional<audit::event> {
                     std::vector<audit::field_change> changes;
                     const auto text_change = [&](const char* field, std::string& held,
                                                  const std::optional<std::string>& wanted) {
                       // Records a change only when the field was sent and differs, so a body that
                       // repeats the stored values saves nothing.
                       if (!wanted || *wanted == held) return;
                       changes.push_back({field, held, *wanted});
                       held = *wanted;
                     };
                     text_change("name", c.name, name);
                     text_change("description", c.description, description);
                     text_change("status", c.status, status);
                     // product_ids here can add and drop members but cannot reorder the ones kept.
                     if (body.given("product_ids")) {
                       const auto wanted = read_products(db, org, body);
                       // Members kept keep their order; new ones follow in the order given.
                       std::vector<std::string> next;
                       // Example: members [a, b, c] with wanted [c, d, a] keep a and c in their
                       // old order, then append d, giving [a, c, d].
                       for (const auto& id : c.product_ids)
                         if (holds(wanted, id)) next.push_back(id);
                       for (const auto& id : wanted)
                         if (!holds(next, id)) next.push_back(id);
                       if (next != c.product_ids) {
                         changes.push_back({"product_ids", c.product_ids, next});
                         c.product_ids = std::move(next);
                       }
                     }
                     // No field differed: change_catalogue writes nothing and answers the current
                     // catalogue.
                     if (changes.empty()) return std::nullopt;
                     auto e = catalogue_event(
                         ctx, c, "catalogue.updated",
                         ctx.caller().display_name + " updated the catalogue " + c.name + ".");
                     e.changes = std::move(changes);
                     return e;
                   });
}

// Shared by archive and restore. Setting the status the catalogue already has is a no-op with no
// version bump.
void set_status(http::context& ctx, const std::string& target) {
  change_catalogue(
      ctx, std::nullopt, [&](db::connection&, catalogue& c) -> std::optional<audit::event> {
        if (c.status == target) return std::nullopt;
        const auto was = c.status;
        c.status = target;
        const bool archived = target == "archived";
        auto e =
            catalogue_event(ctx, c, archived ? "catalogue.archived" : "catalogue.restored",
                            ctx.caller().display_name + (archived ? " archived" : " restored") +
                                " the catalogue " + c.name + ".");
        // Archiving is recorded at warning severity; restoring keeps the event's default level.
        if (archived) e.level = audit::severity::warning;
        e.changes = {{"status", was, target}};
        return e;
      });
}

void archive_catalogue(http::context& ctx) { set_status(ctx, "archived"); }
void restore_catalogue(http::context& ctx) { set_status(ctx, "active"); }

void add_product(http::context& ctx) {
  const auto body = ctx.body();
  const auto product_id = body.optional_id("product_id");
  // Checked before the transaction, so a missing id fails without loading the catalogue.
  if (!product_id) throw http::invalid_field("product_id", "is required");
  change_catalogue(
      ctx, std::nullopt, [&](db::connection& db, catalogue& c) -> std::optional<audit::event> {
        // An unknown product is refused before the membership test, while a product already in the
        // catalogue is a no-op rather than an error.
        if (!unknown_products(db, c.organization_id, {*product_id}).empty())
          throw http::invalid_field("product_id", "is not a product of this organization");
        if (holds(c.product_ids, *product_id)) return std::nullopt;
        // New members go to the end of the order.
        c.product_ids.push_back(*product_id);
        auto e = catalogue_event(
            ctx, c, "catalogue.product_added",
            ctx.caller().display_name + " added a product to the catalogue " + c.name + ".");
        e.metadata = {{"product_id", *product_id}};
        return e;
      });
}

void remove_product(http::context& ctx) {
  // The product id comes from the path, not the body; removing one that is not a member is
  // answered as not found.
  const auto product_id = ctx.param("product_id");
  change_catalogue(
      ctx, std::nullopt, [&](db::connection&, catalogue& c) -> std::optional<audit::event> {
        const auto at = std::find(c.product_ids.begin(), c.product_ids.end(), product_id);
        if (at == c.product_ids.end()) throw http::not_found("Product is not in this catalogue.");
        c.product_ids.erase(at);
        auto e = catalogue_event(
            ctx, c, "catalogue.product_removed",
            ctx.caller().display_name + " removed a product from the catalogue " + c.name + ".");
        e.metadata = {{"product_id", product_id}};
        return e;
      });
}

void reorder_products(http::context& ctx) {
  const auto body = ctx.body();
  // Whether product_ids was sent is kept apart, and a body without it is refused inside the
  // change, after the catalogue is loaded.
  const bool given = body.given("product_ids");
  const auto order = body.ids("product_ids", max_products, true);
  change_catalogue(ctx, read_expected_version(body),
                   [&](db::connection&, catalogue& c) -> std::optional<audit::event> {
                     auto listed = order;
                     auto held = c.product_ids;
                     // Sorted copies compare as multisets, so the new order must hold exactly the
                     // current members: members [a, b, c] accept [c, a, b] but refuse [c, a] and
                     // [a, a, b, c].
                     std::sort(listed.begin(), listed.end());
                     std::sort(held.begin(), held.end());
                     if (!given || listed != held)
                       throw http::invalid_field("product_ids", not_the_members);
                     // The same order as stored saves nothing.
                     if (order == c.product_ids) return std::nullopt;
                     auto e = catalogue_event(
                         ctx, c, "catalogue.reordered",
                         ctx.caller().display_name + " reordered the catalogue " + c.name + ".");
                     e.changes = {{"product_ids", c.product_ids, order}};
                     c.product_ids = order;
                     return e;
                   });
}

}  // namespace

// full set to false gives the list row, which omits products because list never fills them.
json to_json(const catalogue& c, bool full) {
  json out{{"id", c.id},
           {"name", c.name},
           {"description", c.description},
           {"status", c.status},
           {"version", c.version},
           {"created_at", c.created_at},
           {"updated_at", c.updated_at},
           {"product_ids", c.product_ids}};
  if (!full) return out;
  auto products = json::array();
  // A member without a SKU is sent as null, the price is formatted from minor units and the
  // currency is fixed.
  for (const auto& m : c.products)
    products.push_back({{"product_id", m.product_id},
                        {"position", m.position},
                        {"name", m.name},
                        {"sku", m.sku ? json(*m.sku) : json()},
                        {"unit_price", money::format(m.unit_price_minor)},
                        {"currency", "KES"},
                        {"stock_quantity", m.stock_quantity},
                        {"availability", m.availability},
                        {"image_placeholder", m.image_placeholder}});
  out["products"] = std::move(products);
  return out;
}

// Archive and restore share the catalogues.archive permission, and membership changes need
// catalogues.edit like a PATCH.
void register_routes(http::router& r) {
  const std::string one = "/api/v1/catalogues/{id}";
  r.get("/api/v1/catalogues", http::needs("catalogues.view"), list_catalogues);
  r.post("/api/v1/catalogues", http::needs("catalogues.create"), create_catalogue);
  r.get(one, http::needs("catalogues.view"), get_catalogue);
  r.patch(one, http::needs("catalogues.edit"), update_catalogue);
  r.post(one + "/archive", http::needs("catalogues.archive"), archive_catalogue);
  r.post(one + "/restore", http::needs("catalogues.archive"), restore_catalogue);
  r.post(one + "/products", http::needs("catalogues.edit"), add_product);
  r.del(one + "/products/{product_id}", http::needs("catalogues.edit"), remove_product);
  r.put(one + "/products/reorder", http::needs("catalogues.edit"), reorder_products);
}

}  // namespace corvel::catalogues
