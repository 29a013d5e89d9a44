/*
 * Serves the HTTP routes for an organization's orders: a filtered list, one full record, creating,
 * patching, moving the status, payment or fulfillment, and adding internal notes. Every write runs
 * inside audit::in_transaction, whose lambda returns the audit events for the change. Edits load
 * the stored order, change a copy, and pass both to record_changes. It checks the extra permission
 * keys, bumps the version, saves what differs and writes one timeline line and one audit event per
 * kind of change. The answer is sent after the transaction, and automations are observed only
 * after that.
 */
#include "domains/orders/routes.hpp"

#include <algorithm>

#include "app.hpp"
#include "domains/audit/audit.hpp"
#include "domains/automations/engine.hpp"
#include "domains/orders/input.hpp"
#include "domains/team/repository.hpp"
#include "http/envelopes.hpp"
#include "http/problem.hpp"
#include "http/query.hpp"
#include "util/clock.hpp"
#include "util/ids.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace corvel::orders {

using nlohmann::json;

namespace {

// Sent with the 409 when a PATCH names an expected_version that no longer matches the stored one.
const std::string stale_version =
    "This record was modified by another user. Reload the page and try again.";

// An empty optional becomes JSON null rather than an empty string, so clients can tell "none" from
// "blank".
json optional_json(const std::optional<std::string>& value) {
  return value ? json(*value) : json();
}

// Checks one permission key beyond the one the route itself needs; a missing key stops the request
// with a 403 naming it.
void require_key(const http::context& ctx, const std::string& key) {
  if (!ctx.caller().can(key))
    throw http::forbidden("You do not have permission to do this (" + key + ")");
}

// find is scoped to the caller's organization, so another organization's order answers 404 just
// like an absent one.
order require(db::connection& db, const http::context& ctx) {
  auto o = find(db, ctx.caller().organization_id, ctx.param("id"));
  if (!o) throw http::not_found("Order not found");
  return *o;
}

// Totals from the lines; amounts past what money holds are refused, naming the lines.
void settle(order& o) {
  // On false total_up has left the order unchanged, but the request stops here anyway, before
  // anything is written.
  if (!total_up(o)) throw http::invalid_field("items", "add up to more than 999999999999.99");
}

// Fills the fields every order audit event shares; callers then add changes, metadata or level as
// needed.
audit::event order_event(const http::context& ctx, const order& o, std::string action,
                         std::string summary) {
  return {.organization_id = o.organization_id,
          .by = audit::actor_of(ctx.caller()),
          .action = std::move(action),
          .entity_type = "order",
          .entity_id = o.id,
          .entity_label = o.order_number,
          .summary = std::move(summary)};
}

// One line of the order's timeline, by the caller, now.
void timeline(db::connection& db, const http::context& ctx, const order& o, std::string title,
              std::optional<std::string> body, const std::string& now) {
  // Each timeline line gets a fresh random id; the actor is the calling user, who may be absent.
  add_event(db, o.id,
            {ids::random_id(), std::move(title), std::move(body), ctx.caller().user_id, now});
}

// Compares what the client controls on each line, leaving out line ids and computed line totals,
// so re-sending identical lines counts as no change. Lists of different lengths are never equal.
bool same_lines(const std::vector<item>& a, const std::vector<item>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const item& x, const item& y) {
    return x.product_id == y.product_id && x.product_name == y.product_name && x.sku == y.sku &&
           x.quantity == y.quantity && x.unit_price_minor == y.unit_price_minor;
  });
}

// The keys a change needs beyond the route's own, whichever route makes it: cancelling,
// changing the agent, and moving the payment or the fulfillment.
void require_keys_for(const http::context& ctx, const order& before, const order& after) {
  // Only a move into cancelled needs the key; saving an already cancelled order again does not.
  if (after.status == "cancelled" && before.status != "cancelled")
    require_key(ctx, "orders.cancel");
  if (after.assigned_membership_id != before.assigned_membership_id)
    require_key(ctx, "orders.assign");
  if (after.payment_status != before.payment_status) require_key(ctx, "orders.update_payment");
  if (after.fulfillment_status != before.fulfillment_status)
    require_key(ctx, "orders.update_fulfillment");
}

// Writes what differs between before and after (after's lines replace the stored ones when
// they differ) with one timeline line and one audit event per kind of change. Nothing is
// written when nothing differs.
std::vector<audit::event> record_changes(db::connection& db, const http::context& ctx,
                                         const order& before, order& after,
                                         const std::string& now) {
  // Runs first, so a caller missing a key is refused before any write or audit event.
  require_keys_for(ctx, before, after);
  std::vector<audit::event> events;
  std::vector<audit::field_change> changes;
  std::vector<std::string> names;
  // Records a money field in the audit's formatted form and names it for the timeline detail, but
  // only when the amount moved.
  const auto money_change = [&](const char* field, const char* name, std::int64_t was,
                                std::int64_t is) {
    if (was == is) return;
    changes.push_back({field, money::format(was), money::format(is)});
    names.push_back(name);
  };
  if (after.customer_id != before.customer_id) {
    changes.push_back({"customer_id", before.customer_id, after.customer_id});
    names.push_back("customer");
  }
  const bool lines_changed = !same_lines(before.items, after.items);
  if (lines_changed) {
    // The audit keeps only the item count before and after, not the lines themselves.
    changes.push_back({"item_count", before.item_count, after.item_count});
    names.push_back("lines");
  }
  money_change("discount_total", "discount", before.discount_minor, after.discount_minor);
  money_change("shipping_total", "delivery fee", before.shipping_minor, after.shipping_minor);
  // The grand total goes into the audit changes but is not named, so it never shows in the
  // timeline detail.
  if (after.grand_total_minor != before.grand_total_minor)
    changes.push_back({"grand_total", money::format(before.grand_total_minor),
                       money::format(after.grand_total_minor)});
  if (after.delivery_address != before.delivery_address) {
    changes.push_back({"delivery_address", nullptr, nullptr});  // personal: kept out
    names.push_back("delivery address");
  }
  if (after.customer_note != before.customer_note) {
    // The note's text stays out of the audit, like the address; only the fact of the change is
    // kept.
    changes.push_back({"customer_note", nullptr, nullptr});
    names.push_back("customer note");
  }
  const bool status_moved = after.status != before.status;
  const bool payment_moved = after.payment_status != before.payment_status;
  const bool fulfillment_moved = after.fulfillment_status != before.fulfillment_status;
  const bool reassigned = after.assigned_membership_id != before.assigned_membership_id;
  // With nothing to write, no events come back, and callers take that as the signal to answer the
  // stored order without reloading it.
  if (changes.empty() && !status_moved && !payment_moved && !fulfillment_moved && !reassigned)
    return events;

  // The version counts from the stored one, so a client holding before.version will get a conflict
  // on its next PATCH.
  after.version = before.version + 1;
  after.updated_at = now;
  // A reason belongs only to a cancelled order; moving out of cancelled drops it.
  if (after.status != "cancelled") after.cancellation_reason.reset();
  save(db, after);
  // Lines are rewritten only when their content differs; otherwise the stored line ids stay.
  if (lines_changed) replace_items(db, after.id, after.items);

  const auto& who = ctx.caller().display_name;
  const auto& number = after.order_number;
  if (!changes.empty()) {
    std::string detail = "Changed ";
    for (std::size_t i = 0; i < names.size(); ++i)
      detail += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    // When only the grand total moved, names is empty and the line has no body.
    timeline(db, ctx, after, "Order updated", names.empty() ? std::nullopt : std::optional(detail),
             now);
    auto e = order_event(ctx, after, "order.updated", who + " updated the order " + number + ".");
    e.changes = std::move(changes);
    events.push_back(std::move(e));
  }
  if (status_moved) {
    const bool cancelled = after.status == "cancelled";
    // A cancellation's timeline line carries the reason as its body; other status moves have none.
    timeline(db, ctx, after, cancelled ? "Order cancelled" : "Status changed to " + after.status,
             cancelled ? after.cancellation_reason : std::nullopt, now);
    auto e = cancelled ? order_event(ctx, after, "order.cancelled",
                                     who + " cancelled the order " + number + ".")
                       : order_event(ctx, after, "order.status_changed",
                                     who + " changed the status of the order " + number + " to " +
                                         after.status + ".");
    // Cancellation is raised to a warning; every other order event keeps the default level.
    if (cancelled) e.level = audit::severity::warning;
    e.changes = {{"status", before.status, after.status}};
    if (cancelled && after.cancellation_reason)
      e.metadata = {{"reason", *after.cancellation_reason}};
    events.push_back(std::move(e));
  }
  if (payment_moved) {
    timeline(db, ctx, after, "Payment marked " + after.payment_status, std::nullopt, now);
    auto e = order_event(
        ctx, after, "order.payment_status_changed",
        who + " marked the payment of the order " + number + " " + after.payment_status + ".");
    e.changes = {{"payment_status", before.payment_status, after.payment_status}};
    events.push_back(std::move(e));
  }
  if (fulfillment_moved) {
    timeline(db, ctx, after, "Fulfillment marked " + after.fulfillment_status, std::nullopt, now);
    auto e = order_event(ctx, after, "order.fulfillment_status_changed",
                         who + " marked the fulfillment of the order " + number + " " +
                             after.fulfillment_status + ".");
    e.changes = {{"fulfillment_status", before.fulfillment_status, after.fulfillment_status}};
    events.push_back(std::move(e));
  }
  if (reassigned) {
    std::optional<std::string> name;
    // Unassigning leaves name empty; an id that no longer resolves to a member is still shown as
    // assigned, to "a former member".
    if (after.assigned_membership_id) {
      auto m = team::find_member(db, after.organization_id, *after.assigned_membership_id);
      name = m ? m->display_name : "a former member";
    }
    timeline(db, ctx, after, name ? "Agent assigned" : "Agent unassigned",
             name ? std::optional("Assigned to " + *name) : std::nullopt, now);
    auto e = order_event(ctx, after, "order.assigned",
                         who + " changed who handles the order " + number + ": " +
                             (name ? "assigned to " + *name : std::string("unassigned")) + ".");
    e.changes = {{"assigned_membership_id", optional_json(before.assigned_membership_id),
                  optional_json(after.assigned_membership_id)}};
    events.push_back(std::move(e));
  }
  return events;
}

// Keeps a note on the order with its timeline line and audit event.
audit::event write_note(db::connection& db, const http::context& ctx, const order& o, note& n,
                        const std::string& text, const std::string& now) {
  // Fills the caller's note, so add_order_note can answer it once the transaction returns.
  n = {ids::random_id(), text, ctx.caller().user_id, now};
  add_note(db, o.id, n);
  timeline(db, ctx, o, "Internal note added", text, now);
  auto e = order_event(
      ctx, o, "order.note_added",
      ctx.caller().display_name + " added an internal note to the order " + o.order_number + ".");
  // The audit keeps the note's id and length, not its text.
  e.metadata = {{"note_id", n.id}, {"length", text::length(text)}};
  return e;
}

// After a change committed: the automations of a new status.
void observe_status(http::context& ctx, db::connection& db, const std::string& status_before,
                    const order& after) {
  // Only an actual status move triggers automations; the other edits through change_order do not.
  if (after.status != status_before)
    automations::observe(ctx.app, db, after.organization_id, "order_status_changed", "order",
                         after.id, after.order_number);
}

// Runs one change of an existing order: change() edits a copy, record_changes() writes what
// differs. Answers the order as it then stands.
template <typename Change>
void change_order(http::context& ctx, Change&& change) {
  // The connection outlives the transaction, so observe_status can use it after the answer is
  // sent.
  auto db = ctx.app.db.acquire();
  order answer;
  std::string status_before;
  audit::in_transaction(*db, ctx.app.clock, [&] {
    const auto before = require(*db, ctx);
    status_before = before.status;
    auto after = before;
    const auto now = iso_time_ms(ctx.app.clock.now_ms());
    change(after);
    auto events = record_changes(*db, ctx, before, after, now);
    // A change that wrote something is read back inside the same transaction, so the answer shows
    // the new version, lines and timeline.
    answer = events.empty() ? before : *find(*db, before.organization_id, before.id);
    return events;
  });
  ctx.send(to_json(answer));
  // status_before was captured inside the transaction from the stored order, not from the request.
  observe_status(ctx, *db, status_before, answer);
}

// A vocabulary word as a list filter; "all" (what the client's selects start with) is none.
std::optional<std::string> query_vocabulary(const httplib::Request& req, const char* name,
                                            std::initializer_list<std::string_view> allowed) {
  // "all" is checked before query_choice because it is in none of the vocabularies.
  if (http::query_text(req, name) == "all") return std::nullopt;
  return http::query_choice(req, name, allowed);
}

std::optional<std::string> query_time(const httplib::Request& req, const char* name) {
  // Converted to the stored ISO form so the repository can compare it directly with created_at.
  auto instant = http::query_instant(req, name);
  if (!instant) return std::nullopt;
  return iso_time_ms(*instant);
}

// ---- Handlers ----------------------------------------------------------------------------

void list_orders(http::context& ctx) {
  const auto& req = ctx.req;
  list_query q;
  q.search = http::query_text(req, "search").value_or("");
  q.customer_id = http::query_text(req, "customer_id");
  // The customer filter takes "all" as no filter too, matching query_vocabulary.
  if (q.customer_id == "all") q.customer_id.reset();
  q.status = query_vocabulary(req, "status", statuses);
  q.payment_status = query_vocabulary(req, "payment_status", payment_statuses);
  q.fulfillment_status = query_vocabulary(req, "fulfillment_status", fulfillment_statuses);
  q.created_from = query_time(req, "created_from");
  q.created_to = query_time(req, "created_to");
  // An absent sort falls back to newest first.
  q.sort = http::query_choice(req, "sort", sorts).value_or("created_desc");
  q.page = http::read_page(req, 20, 100);

  auto db = ctx.app.db.acquire();
  auto page = list(*db, ctx.caller().organization_id, q);
  // List rows are summaries: to_json with full false leaves out lines, notes and timeline.
  ctx.send(http::paged(http::items_of(page.items, [](const order& o) { return to_json(o, false); }),
                       page.total, q.page));
}

void get_order(http::context& ctx) {
  auto db = ctx.app.db.acquire();
  ctx.send(to_json(require(*db, ctx)));
}

void create_order(http::context& ctx) {
  const auto body = ctx.body();
  const auto& org = ctx.caller().organization_id;

  order o;
  o.organization_id = org;
  // Each vocabulary field falls back to its default when the body leaves it out.
  o.status = body.choice("status", statuses, "draft");
  o.payment_status = body.choice("payment_status", payment_statuses, "unpaid");
  o.fulfillment_status = body.choice("fulfillment_status", fulfillment_statuses, "unfulfilled");
  o.currency = body.choice("currency", {"KES"}, "KES");
  o.delivery_address = read_delivery_address(body);
  o.customer_note = read_customer_note(body);
  const auto internal_note = read_internal_note(body);
  o.discount_minor = read_money(body, "discount_total", 0);
  o.shipping_minor = read_money(body, "shipping_total", 0);
  // Key checks run before the connection is taken, so a refused create never touches the database.
  if (o.status == "cancelled") require_key(ctx, "orders.cancel");
  if (body.given("assigned_membership_id")) require_key(ctx, "orders.assign");

  auto db = ctx.app.db.acquire();
  o.customer_id = read_customer(*db, org, body);
  o.assigned_membership_id = read_member(*db, org, body, "assigned_membership_id");
  // Customer, agent and lines are read against the database with the organization's id, so ids
  // from another organization are not accepted here.
  o.items = read_items(*db, org, body);
  // Totals are computed before the transaction, so an amount past the money limit fails without
  // spending an order number.
  settle(o);

  const auto now = iso_time_ms(ctx.app.clock.now_ms());
  o.id = ids::random_id();
  o.created_by_user_id = ctx.caller().user_id;
  o.created_at = o.updated_at = now;

  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    // The year is the first four characters of the ISO creation time, so the number matches
    // created_at.
    const int year = std::stoi(now.substr(0, 4));
    // Taken inside the transaction as the repository requires, so a failed create gives the number
    // back.
    o.order_number = number_text(year, next_number(*db, org, year));
    insert(*db, o);
    timeline(*db, ctx, o, "Order created", "Created by " + ctx.caller().display_name, now);
    if (internal_note) {
      note n;
      // The note is part of the create: its own event would be a second for one change.
      (void)write_note(*db, ctx, o, n, *internal_note, now);
    }
    // The summary prints the grand total with a fixed KES suffix, the only currency the body
    // accepts.
    auto e = order_event(ctx, o, "order.created",
                         ctx.caller().display_name + " created the order " + o.order_number +
                             " for " + money::format(o.grand_total_minor) + " KES.");
    e.metadata = {{"status", o.status},
                  {"payment_status", o.payment_status},
                  {"fulfillment_status", o.fulfillment_status},
                  {"grand_total", money::format(o.grand_total_minor)},
                  {"item_count", o.item_count}};
    return e;
  });
  // Reread after commit to answer the full record with its line ids, note and timeline; 201 marks
  // a new resource.
  ctx.send(to_json(*find(*db, org, o.id)), 201);
  // Runs after the answer is sent, so automations see only a committed order.
  automations::observe(ctx.app, *db, org, "order_created", "order", o.id, o.order_number);
}

// Names every field the body holds that a PATCH does not take.
void refuse_unchangeable(const http::body& body) {
  // expected_version is accepted although it is not a column; every other field outside this list,
  // such as the order number, is refused by name.
  static const std::vector<std::string> changeable{
      "customer_id",      "status",         "payment_status", "fulfillment_status",
      "delivery_address", "customer_note",  "internal_note",  "assigned_membership_id",
      "discount_total",   "shipping_total", "items",          "expected_version"};
  // The first unknown field ends the request; later ones are not reported.
  for (const auto& field : body.fields())
    if (std::find(changeable.begin(), changeable.end(), field) == changeable.end())
      throw http::invalid_field(field, "cannot be changed through this call");
}

void update_order(http::context& ctx) {
  const auto body = ctx.body();
  const auto& org = ctx.caller().organization_id;
  refuse_unchangeable(body);
  // A field left out of the body stays as stored; one given must be in its vocabulary.
  const auto pick = [&](const char* field, std::initializer_list<std::string_view> allowed) {
    return body.has(field) ? std::optional(body.choice(field, allowed)) : std::nullopt;
  };
  const auto status = pick("status", statuses);
  const auto payment = pick("payment_status", payment_statuses);
  const auto fulfillment = pick("fulfillment_status", fulfillment_statuses);
  const auto address =
      body.has("delivery_address") ? std::optional(read_delivery_address(body)) : std::nullopt;
  const auto customer_note =
      body.has("customer_note") ? std::optional(read_customer_note(body)) : std::nullopt;
  const auto internal_note = read_internal_note(body);
  // Absent money fields keep the stored discount and fee.
  const auto discount = body.optional_money("discount_total");
  const auto shipping = body.optional_money("shipping_total");
  // Versions count from 1: 0 stands for "not given".
  const std::int64_t expected =
      body.given("expected_version") ? body.number("expected_version", 1, INT64_MAX) : 0;

  auto db = ctx.app.db.acquire();
  const auto customer =
      body.has("customer_id") ? std::optional(read_customer(*db, org, body)) : std::nullopt;
  // "Set to nobody" (null) is a value of its own: the outer optional says whether the
  // body names an agent at all.
  std::optional<std::optional<std::string>> agent;
  if (body.has("assigned_membership_id"))
    agent.emplace(read_member(*db, org, body, "assigned_membership_id"));
  // Validation and lookups all happen before the transaction, so a bad body fails without locking
  // anything.
  const auto lines = body.has("items") ? std::optional(read_items(*db, org, body)) : std::nullopt;

  order answer;
  std::string status_before;
  audit::in_transaction(*db, ctx.app.clock, [&] {
    const auto before = require(*db, ctx);
    status_before = before.status;
    // Checked against the row read inside the transaction, so two PATCHes with the same version
    // cannot both pass.
    if (expected != 0 && expected != before.version) throw http::conflict(stale_version);
    auto after = before;
    const auto now = iso_time_ms(ctx.app.clock.now_ms());
    if (customer) after.customer_id = *customer;
    if (status) after.status = *status;
    if (payment) after.payment_status = *payment;
    if (fulfillment) after.fulfillment_status = *fulfillment;
    if (address) after.delivery_address = *address;
    if (customer_note) after.customer_note = *customer_note;
    if (agent) after.assigned_membership_id = *agent;
    if (discount) after.discount_minor = *discount;
    if (shipping) after.shipping_minor = *shipping;
    if (lines) after.items = *lines;
    // Totals are recomputed from the edited copy, so a new discount or fee alone also moves the
    // grand total.
    settle(after);
    auto events = record_changes(*db, ctx, before, after, now);
    if (internal_note) {
      note n;
      events.push_back(write_note(*db, ctx, after, n, *internal_note, now));
      // record_changes sets updated_at to now only when it saved; a note-only PATCH saves once
      // more just to bump the time, leaving the version as it was.
      if (after.updated_at != now) {
        after.updated_at = now;
        save(*db, after);
      }
    }
    // A note-only PATCH returns its note event, so the order is reread and the new note shows in
    // the answer.
    answer = events.empty() ? before : *find(*db, org, before.id);
    return events;
  });
  ctx.send(to_json(answer));
  observe_status(ctx, *db, status_before, answer);
}

void set_status(http::context& ctx) {
  const auto body = ctx.body();
  const auto target = body.choice("status", statuses);
  const auto reason = read_cancellation_reason(body);
  // Checked up front as well as in record_changes, so a caller without the cancel key is refused
  // before the database is touched.
  if (target == "cancelled") require_key(ctx, "orders.cancel");
  change_order(ctx, [&](order& o) {
    // Setting the current status again changes nothing, so the stored cancellation reason is not
    // overwritten.
    if (o.status == target) return;
    o.status = target;
    // A reason sent with any other target is dropped.
    o.cancellation_reason = target == "cancelled" ? reason : std::nullopt;
  });
}

void set_payment_status(http::context& ctx) {
  const auto target = ctx.body().choice("payment_status", payment_statuses);
  // No key check here: the route itself needs orders.update_payment, which is the key
  // record_changes would ask for.
  change_order(ctx, [&](order& o) { o.payment_status = target; });
}

void set_fulfillment_status(http::context& ctx) {
  const auto target = ctx.body().choice("fulfillment_status", fulfillment_statuses);
  change_order(ctx, [&](order& o) { o.fulfillment_status = target; });
}

void add_order_note(http::context& ctx) {
  const auto text = read_note(ctx.body());
  auto db = ctx.app.db.acquire();
  note n;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    auto o = require(*db, ctx);
    const auto now = iso_time_ms(ctx.app.clock.now_ms());
    auto e = write_note(*db, ctx, o, n, text, now);
    // Adding a note bumps updated_at but not the version, so an open edit form stays valid.
    o.updated_at = now;
    save(*db, o);
    return e;
  });
  // Answers only the new note, not the whole order.
  ctx.send({{"id", n.id},
            {"body", n.body},
            {"author_user_id", optional_json(n.author_user_id)},
            {"created_at", n.created_at}},
           201);
}

}  // namespace

// With full false it gives the list row; with full true it adds the lines, the money breakdown,
// the address, the notes and the timeline. Money always goes out through money::format.
json to_json(const order& o, bool full) {
  json out{{"id", o.id},
           {"order_number", o.order_number},
           {"customer_id", o.customer_id},
           {"customer_name", optional_json(o.customer_name)},
           {"status", o.status},
           {"payment_status", o.payment_status},
           {"fulfillment_status", o.fulfillment_status},
           {"item_count", o.item_count},
           {"grand_total", money::format(o.grand_total_minor)},
           {"currency", o.currency},
           {"assigned_membership_id", optional_json(o.assigned_membership_id)},
           {"created_at", o.created_at},
           {"updated_at", o.updated_at}};
  if (!full) return out;
  auto items = json::array();
  for (const auto& line : o.items)
    items.push_back({{"id", line.id},
                     {"product_id", optional_json(line.product_id)},
                     {"product_name", line.product_name},
                     {"sku", optional_json(line.sku)},
                     {"quantity", line.quantity},
                     {"unit_price", money::format(line.unit_price_minor)},
                     {"line_total", money::format(line.line_total_minor)}});
  auto notes = json::array();
  for (const auto& n : o.notes)
    notes.push_back({{"id", n.id},
                     {"body", n.body},
                     {"author_user_id", optional_json(n.author_user_id)},
                     {"created_at", n.created_at}});
  auto events = json::array();
  for (const auto& e : o.timeline)
    events.push_back({{"id", e.id},
                      {"title", e.title},
                      {"body", optional_json(e.body)},
                      {"actor_user_id", optional_json(e.actor_user_id)},
                      {"created_at", e.created_at}});
  out["items"] = std::move(items);
  out["subtotal"] = money::format(o.subtotal_minor);
  out["discount_total"] = money::format(o.discount_minor);
  out["shipping_total"] = money::format(o.shipping_minor);
  out["delivery_address"] = o.delivery_address;
  out["customer_note"] = o.customer_note;
  out["created_by_user_id"] = optional_json(o.created_by_user_id);
  out["cancellation_reason"] = optional_json(o.cancellation_reason);
  out["version"] = o.version;
  out["notes"] = std::move(notes);
  out["timeline"] = std::move(events);
  return out;
}

// Each route needs one base key; cancelling, assigning and moving the payment or fulfillment
// through PATCH or the status route also need the keys that require_keys_for checks.
void register_routes(http::router& r) {
  r.get("/api/v1/orders", http::needs("orders.view"), list_orders);
  r.post("/api/v1/orders", http::needs("orders.create"), create_order);
  r.get("/api/v1/orders/{id}", http::needs("orders.view"), get_order);
  r.patch("/api/v1/orders/{id}", http::needs("orders.edit"), update_order);
  r.post("/api/v1/orders/{id}/status", http::needs("orders.edit"), set_status);
  r.post("/api/v1/orders/{id}/payment-status", http::needs("orders.update_payment"),
         set_payment_status);
  r.post("/api/v1/orders/{id}/fulfillment-status", http::needs("orders.update_fulfillment"),
         set_fulfillment_status);
  r.post("/api/v1/orders/{id}/notes", http::needs("orders.edit"), add_order_note);
}

}  // namespace corvel::orders
