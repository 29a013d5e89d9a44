/*
 * Answers the customer routes: list, read, create, patch, archive or restore, add a note, and list
 * tags, each scoped to the caller's organization. Handlers parse and check input first, then run
 * their writes inside audit::in_transaction, whose callback returns the audit event to record, or
 * nullopt when nothing changed. Each write answer re-reads the record with find, so it carries the
 * tags, notes and activities the writes just made. Creates and real updates then notify
 * automations::observe, after the answer is sent.
 */
#include "domains/customers/routes.hpp"

#include <algorithm>

#include "app.hpp"
#include "domains/audit/audit.hpp"
#include "domains/automations/engine.hpp"
#include "domains/customers/input.hpp"
#include "domains/team/repository.hpp"
#include "http/envelopes.hpp"
#include "http/problem.hpp"
#include "http/query.hpp"
#include "util/clock.hpp"
#include "util/ids.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace corvel::customers {

using nlohmann::json;

namespace {

// An absent optional becomes JSON null, so the API shows a missing phone, e-mail, assignee or
// archive time as null rather than leaving the key out.
json optional_json(const std::optional<std::string>& value) {
  return value ? json(*value) : json();
}

json tag_json(const tag& t) {
  return {{"id", t.id},
          {"name", t.name},
          {"color_token", t.color_token},
          {"customer_count", t.customer_count},
          {"created_at", t.created_at}};
}

// The route's needs() covers only view, create or edit, so handlers call this separately before
// setting or changing an assignee.
void require_assign(const http::context& ctx) {
  if (!ctx.caller().can("customers.assign"))
    throw http::forbidden("You do not have permission to do this (customers.assign)");
}

// Conflicts when another customer of the organization already holds this phone key. With except_id
// left empty, as on create, any holder conflicts; a PATCH passes the customer's own id so it is
// not refused for keeping its own number.
void refuse_duplicate_phone(db::connection& db, const std::string& organization_id,
                            const std::string& key, const std::string& except_id = {}) {
  auto holder = holder_of_phone(db, organization_id, key);
  if (holder && *holder != except_id)
    throw http::conflict("A customer with this phone number already exists.");
}

// Turns an assignee into words for an activity summary: nullopt gives "nobody", a membership
// find_member still returns gives its display name, and one it cannot find gives "a former
// member".
std::string member_name(db::connection& db, const std::string& organization_id,
                        const std::optional<std::string>& membership_id) {
  if (!membership_id) return "nobody";
  auto m = team::find_member(db, organization_id, *membership_id);
  return m ? m->display_name : "a former member";
}

// Names come out in list_tags order, not in the order of ids, and ids that are not among the
// organization's tags are dropped. For example, ids {t2, t9} where only t2 is a tag named "VIP"
// give {"VIP"}.
std::vector<std::string> tag_names(db::connection& db, const std::string& organization_id,
                                   const std::vector<std::string>& ids) {
  std::vector<std::string> names;
  for (const auto& t : list_tags(db, organization_id))
    if (std::find(ids.begin(), ids.end(), t.id) != ids.end()) names.push_back(t.name);
  return names;
}

// Reads the {id} path parameter within the caller's organization, so another organization's id
// gets the same 404 as an unknown one.
customer require(db::connection& db, const http::context& ctx) {
  auto c = find(db, ctx.caller().organization_id, ctx.param("id"));
  if (!c) throw http::not_found("Customer not found");
  return *c;
}

// Fills the fields every customer audit event shares; callers add changes, metadata or level
// afterwards.
audit::event customer_event(const http::context& ctx, const customer& c, std::string action,
                            std::string summary) {
  return {.organization_id = c.organization_id,
          .by = audit::actor_of(ctx.caller()),
          .action = std::move(action),
          .entity_type = "customer",
          .entity_id = c.id,
          .entity_label = c.display_name,
          .summary = std::move(summary)};
}

// ---- Handlers ----------------------------------------------------------------------------

void list_customers(http::context& ctx) {
  const auto& req = ctx.req;
  list_query q;
  q.search = http::query_text(req, "search").value_or("");
  // include_archived=true widens the list to both archived and active customers; without it only
  // active customers are listed.
  q.archived = http::query_flag(req, "include_archived", false) ? archived_filter::both
                                                                : archived_filter::active_only;
  // The "archived" choice replaces the archived filter with archived_only, even when
  // include_archived was set. "all" leaves the lifecycle filter unset, and any other value filters
  // on that lifecycle.
  if (auto status = http::query_choice(req, "lifecycle_status",
                                       {"all", "lead", "active", "vip", "inactive", "archived"})) {
    // The list's "Archived" status is the archive flag, whatever the lifecycle was.
    if (*status == "archived")
      q.archived = archived_filter::archived_only;
    else if (*status != "all")
      q.lifecycle_status = *status;
  }
  // "all" means no filter, the same as leaving the parameter out; for example, tag_id=all lists
  // every tag.
  if (auto tag_id = http::query_text(req, "tag_id"); tag_id && *tag_id != "all") q.tag_id = tag_id;
  if (auto agent = http::query_text(req, "assigned_membership_id"); agent && *agent != "all")
    q.assigned_membership_id = agent;
  if (auto sort = http::query_choice(req, "sort",
                                     {"last_activity_at", "-last_activity_at", "display_name",
                                      "-display_name", "created_at", "-created_at"})) {
    // For example, "-display_name" sets descending and leaves sort_field "display_name"; a value
    // without the dash sorts ascending.
    q.descending = sort->starts_with('-');
    q.sort_field = q.descending ? sort->substr(1) : *sort;
  }
  q.page = http::read_page(req, 20, 100);

  auto db = ctx.app.db.acquire();
  auto page = list(*db, ctx.caller().organization_id, q);
  ctx.send(http::paged(http::items_of(page.items, [](const customer& c) { return to_json(c); }),
                       page.total, q.page));
}

void get_customer(http::context& ctx) {
  auto db = ctx.app.db.acquire();
  ctx.send(to_json(require(*db, ctx)));
}

void create_customer(http::context& ctx) {
  const auto body = ctx.body();
  const auto& org = ctx.caller().organization_id;

  customer c;
  c.organization_id = org;
  c.display_name = read_display_name(body);
  const auto number = read_phone(body);
  c.primary_phone = number.normalised;
  c.phone_key = number.key;
  c.primary_email = read_email(body);
  if (body.given("lifecycle_status")) c.lifecycle_status = read_status(body);
  if (body.given("source")) c.source = read_source(body);
  c.custom_fields = read_custom_fields(body);
  const auto opening_note = read_opening_note(body);

  auto db = ctx.app.db.acquire();
  // Tag ids are read once a connection is open because reading them needs the database. The
  // assignee is read only when the body gives one, and then only after the assign permission
  // passes.
  const auto tag_ids = read_tag_ids(*db, org, body);
  if (body.given("assigned_membership_id")) {
    require_assign(ctx);
    c.assigned_membership_id = read_member(*db, org, body);
  }

  const auto now = iso_time_ms(ctx.app.clock.now_ms());
  c.id = ids::random_id();
  c.created_by_user_id = ctx.caller().user_id;
  c.created_at = c.updated_at = c.last_activity_at = now;

  // The duplicate-phone check runs inside the same transaction callback as the insert, so the
  // check and the write are one unit. Tags, the creation activity and any opening note are written
  // only after insert fills in the customer's row.
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    refuse_duplicate_phone(*db, org, c.phone_key);
    insert(*db, c);
    set_tags(*db, c.id, tag_ids);
    add_activity(*db, c.id, ids::random_id(), "Customer created by " + ctx.caller().display_name,
                 now);
    if (opening_note)
      add_note(*db, c.id, {ids::random_id(), ctx.caller().user_id, {}, *opening_note, now});
    auto e =
        customer_event(ctx, c, "customer.created",
                       ctx.caller().display_name + " added the customer " + c.display_name + ".");
    e.metadata = {{"source", c.source}, {"lifecycle_status", c.lifecycle_status}};
    return e;
  });
  // The answer is re-read rather than built from c, because c never had its tags, notes or
  // activity filled in. Automations are told only after the 201 has been sent.
  ctx.send(to_json(*find(*db, org, c.id)), 201);
  automations::observe(ctx.app, *db, org, "customer_created", "customer", c.id, c.display_name);
}

// Names every field the body holds that a PATCH may not change.
void refuse_unchangeable(const http::body& body) {
  // A field in neither list is unknown. For example, "source" is refused as read-only, while
  // "colour" is refused as not a customer field.
  static const std::vector<std::string> changeable{
      "display_name",           "primary_phone", "primary_email", "lifecycle_status",
      "assigned_membership_id", "tag_ids",       "custom_fields"};
  static const std::vector<std::string> read_only{
      "id",         "organization_id", "is_archived",      "archived_at", "source",
      "created_at", "updated_at",      "last_activity_at", "notes",       "activities"};
  // The first offending field in body order throws, so the error names only one field even when
  // several are wrong.
  for (const auto& field : body.fields()) {
    if (std::find(changeable.begin(), changeable.end(), field) != changeable.end()) continue;
    if (std::find(read_only.begin(), read_only.end(), field) != read_only.end())
      throw http::invalid_field(field, "cannot be changed through this call");
    throw http::invalid_field(field, "is not a customer field");
  }
}

void update_customer(http::context& ctx) {
  const auto body = ctx.body();
  const auto& org = ctx.caller().organization_id;
  refuse_unchangeable(body);

  auto db = ctx.app.db.acquire();
  customer answer;
  bool changed = false;
  // The customer is read inside the transaction, so before is the state the writes are compared
  // against. Only fields present in the body are read, and a field only counts as changed when its
  // new value differs from before.
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    const auto before = require(*db, ctx);
    auto after = before;
    std::vector<audit::field_change> changes;
    std::vector<std::string> summaries;

    if (body.has("display_name")) {
      after.display_name = read_display_name(body);
      if (after.display_name != before.display_name) {
        changes.push_back({"display_name", before.display_name, after.display_name});
        summaries.push_back("Name changed to " + after.display_name);
      }
    }
    if (body.has("primary_phone")) {
      const auto number = read_phone(body);
      after.primary_phone = number.normalised;
      after.phone_key = number.key;
      // The duplicate check runs only when the key itself changes. When just the written form
      // changes and the key stays, as with 0712345678 and +254712345678 both keyed 254712345678,
      // the check is skipped, but the change is still recorded.
      if (after.primary_phone != before.primary_phone) {
        if (after.phone_key != before.phone_key)
          refuse_duplicate_phone(*db, org, after.phone_key, before.id);
        changes.push_back({"primary_phone", optional_json(before.primary_phone),
                           optional_json(after.primary_phone)});
        summaries.push_back("Phone number changed to " + *after.primary_phone);
      }
    }
    if (body.has("primary_email")) {
      after.primary_email = read_email(body);
      if (after.primary_email != before.primary_email) {
        changes.push_back({"primary_email", optional_json(before.primary_email),
                           optional_json(after.primary_email)});
        summaries.push_back(after.primary_email ? "E-mail changed to " + *after.primary_email
                                                : std::string("E-mail removed"));
      }
    }
    if (body.has("lifecycle_status")) {
      after.lifecycle_status = read_status(body);
      if (after.lifecycle_status != before.lifecycle_status) {
        changes.push_back({"lifecycle_status", before.lifecycle_status, after.lifecycle_status});
        summaries.push_back("Status changed from " + before.lifecycle_status + " to " +
                            after.lifecycle_status);
      }
    }
    if (body.has("assigned_membership_id")) {
      after.assigned_membership_id = read_member(*db, org, body);
      // The assign permission is needed only for a real change, so sending back the current
      // assignee passes without customers.assign.
      if (after.assigned_membership_id != before.assigned_membership_id) {
        require_assign(ctx);
        changes.push_back({"assigned_membership_id", optional_json(before.assigned_membership_id),
                           optional_json(after.assigned_membership_id)});
        summaries.push_back(after.assigned_membership_id
                                ? "Assigned to " +
                                      member_name(*db, org, after.assigned_membership_id)
                                : std::string("Unassigned"));
      }
    }
    if (body.has("tag_ids")) {
      after.tag_ids = read_tag_ids(*db, org, body);
      // Sorted copies are compared, so the same tags in another order, such as {b, a} against {a,
      // b}, is no change. The audit entry still records tag names in list_tags order.
      auto sorted_before = before.tag_ids, sorted_after = after.tag_ids;
      std::sort(sorted_before.begin(), sorted_before.end());
      std::sort(sorted_after.begin(), sorted_after.end());
      if (sorted_before != sorted_after) {
        changes.push_back(
            {"tags", tag_names(*db, org, before.tag_ids), tag_names(*db, org, after.tag_ids)});
        summaries.push_back("Tags updated");
        // Tags are written here, unlike the other fields, which are all written by the one save
        // below.
        set_tags(*db, before.id, after.tag_ids);
      }
    }
    if (body.has("custom_fields")) {
      after.custom_fields = read_custom_fields(body);
      if (after.custom_fields != before.custom_fields) {
        changes.push_back({"custom_fields", before.custom_fields, after.custom_fields});
        summaries.push_back("Custom fields updated");
      }
    }

    if (changes.empty()) {
      answer = before;  // nothing to write: no event either
      return std::nullopt;
    }
    // Any real change moves both updated_at and last_activity_at. Each summary becomes its own
    // activity, all carrying the same time.
    const auto now = iso_time_ms(ctx.app.clock.now_ms());
    after.updated_at = after.last_activity_at = now;
    save(*db, after);
    for (const auto& summary : summaries)
      add_activity(*db, before.id, ids::random_id(), summary, now);
    auto e = customer_event(
        ctx, after, "customer.updated",
        ctx.caller().display_name + " updated the customer " + after.display_name + ".");
    e.changes = std::move(changes);
    // The answer is re-read after the writes, so it shows the activities just added and the new
    // tags.
    answer = *find(*db, org, before.id);
    changed = true;
    return e;
  });
  ctx.send(to_json(answer));
  // An update with no real change still answers 200 with the current record, but it records no
  // event and triggers no automation.
  if (changed)
    automations::observe(ctx.app, *db, org, "customer_updated", "customer", answer.id,
                         answer.display_name);
}

void set_archived(http::context& ctx, bool archive) {
  auto db = ctx.app.db.acquire();
  customer c;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    c = require(*db, ctx);
    if (c.is_archived == archive) return std::nullopt;  // already so: nothing is recorded
    const auto now = iso_time_ms(ctx.app.clock.now_ms());
    c.is_archived = archive;
    // Restoring clears archived_at. Unlike an update, neither direction moves last_activity_at,
    // only updated_at.
    c.archived_at = archive ? std::optional(now) : std::nullopt;
    c.updated_at = now;
    save(*db, c);
    add_activity(*db, c.id, ids::random_id(),
                 archive ? "Customer archived by " + ctx.caller().display_name
                         : "Customer restored by " + ctx.caller().display_name,
                 now);
    auto e = customer_event(ctx, c, archive ? "customer.archived" : "customer.restored",
                            ctx.caller().display_name + (archive ? " archived" : " restored") +
                                " the customer " + c.display_name + ".");
    e.changes = {{"is_archived", !archive, archive}};
    // Archiving is recorded at warning level and restoring at info. An already-archived customer
    // archived again returns its unchanged record with no event.
    e.level = archive ? audit::severity::warning : audit::severity::info;
    c = *find(*db, c.organization_id, c.id);
    return e;
  });
  ctx.send(to_json(c));
}

void add_customer_note(http::context& ctx) {
  const auto text = read_note(ctx.body(), "body");
  auto db = ctx.app.db.acquire();
  customer c;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    c = require(*db, ctx);
    const auto now = iso_time_ms(ctx.app.clock.now_ms());
    const auto note_id = ids::random_id();
    add_note(*db, c.id, {note_id, ctx.caller().user_id, {}, text, now});
    // A note moves the customer up the last-interaction order through touch, but it does not
    // change updated_at or write an activity.
    touch(*db, c.id, now);
    auto e = customer_event(
        ctx, c, "customer.note_added",
        ctx.caller().display_name + " added a note to the customer " + c.display_name + ".");
    e.metadata = {{"note_id", note_id}, {"length", text::length(text)}};
    return e;
  });
  ctx.send(to_json(*find(*db, c.organization_id, c.id)), 201);
}

}  // namespace

// Money is stored as minor units in total_spent_minor and shown as the string from money::format.
// The fields seq, phone_key, organization_id and created_by_user_id are not part of the wire
// shape.
json to_json(const customer& c) {
  auto notes = json::array();
  for (const auto& n : c.notes)
    notes.push_back({{"id", n.id},
                     {"author_user_id", optional_json(n.author_user_id)},
                     {"author_display_name", n.author_display_name},
                     {"body", n.body},
                     {"created_at", n.created_at}});
  auto activities = json::array();
  for (const auto& a : c.activities)
    activities.push_back({{"id", a.id}, {"summary", a.summary}, {"created_at", a.created_at}});
  return {{"id", c.id},
          {"display_name", c.display_name},
          {"primary_phone", optional_json(c.primary_phone)},
          {"primary_email", optional_json(c.primary_email)},
          {"lifecycle_status", c.lifecycle_status},
          {"is_archived", c.is_archived},
          {"archived_at", optional_json(c.archived_at)},
          {"assigned_membership_id", optional_json(c.assigned_membership_id)},
          {"source", c.source},
          {"tag_ids", c.tag_ids},
          {"custom_fields", c.custom_fields},
          {"created_at", c.created_at},
          {"updated_at", c.updated_at},
          {"last_activity_at", c.last_activity_at},
          {"total_spent", money::format(c.total_spent_minor)},
          {"order_count", c.order_count},
          {"notes", std::move(notes)},
          {"activities", std::move(activities)}};
}

// Archive and restore share the customers.archive permission and one handler that differs only by
// its flag. PATCH and notes both need customers.edit.
void register_routes(http::router& r) {
  r.get("/api/v1/customers", http::needs("customers.view"), list_customers);
  r.post("/api/v1/customers", http::needs("customers.create"), create_customer);
  r.get("/api/v1/customers/{id}", http::needs("customers.view"), get_customer);
  r.patch("/api/v1/customers/{id}", http::needs("customers.edit"), update_customer);
  r.post("/api/v1/customers/{id}/archive", http::needs("customers.archive"),
         [](http::context& ctx) { set_archived(ctx, true); });
  r.post("/api/v1/customers/{id}/restore", http::needs("customers.archive"),
         [](http::context& ctx) { set_archived(ctx, false); });
  r.post("/api/v1/customers/{id}/notes", http::needs("customers.edit"), add_customer_note);

  // A small collection: a bare array, by name.
  r.get("/api/v1/tags", http::needs("customers.view"), [](http::context& ctx) {
    auto db = ctx.app.db.acquire();
    ctx.send(http::collection(list_tags(*db, ctx.caller().organization_id), tag_json));
  });
}

}  // namespace corvel::customers
