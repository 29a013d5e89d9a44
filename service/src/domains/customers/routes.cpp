#include "domains/customers/routes.hpp"

#include <algorithm>

#include "app.hpp"
#include "domains/audit/audit.hpp"
#include "domains/customers/search.hpp"
#include "domains/team/repository.hpp"
#include "http/problem.hpp"
#include "http/query.hpp"
#include "util/clock.hpp"
#include "util/ids.hpp"
#include "util/text.hpp"

namespace corvel::customers {

using nlohmann::json;

namespace {

constexpr std::size_t max_name = 120;
constexpr std::size_t max_email = 254;
constexpr std::size_t max_note = 5000;
constexpr int max_tags = 50;
constexpr std::size_t max_custom_fields = 30;
constexpr std::size_t max_field_label = 60;
constexpr std::size_t max_field_value = 500;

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

// ---- Reading fields ----------------------------------------------------------------------

const json* present(const json& body, const char* name) {
  auto it = body.find(name);
  return it == body.end() ? nullptr : &*it;
}

std::string string_of(const json& value, const char* name) {
  if (value.is_null()) throw http::invalid_field(name, "is required");
  if (!value.is_string()) throw http::invalid_field(name, "must be a string");
  return value.get<std::string>();
}

std::string read_display_name(const json& value) {
  auto name = text::trim(string_of(value, "display_name"));
  if (name.empty()) throw http::invalid_field("display_name", "is required");
  if (text::length(name) > max_name)
    throw http::invalid_field("display_name",
                              "must be at most " + std::to_string(max_name) + " characters");
  return name;
}

struct phone {
  std::string normalised;
  std::string key;
};

phone read_phone(const json& value) {
  const auto normalised = normalise_phone(string_of(value, "primary_phone"));
  if (normalised.empty() || normalised == "+")
    throw http::invalid_field("primary_phone", "is required");
  auto key = phone_key(normalised);
  if (key.empty())
    throw http::invalid_field("primary_phone",
                              "must be a phone number with 8 to 15 digits, such as +254712345678");
  return {normalised, key};
}

std::optional<std::string> read_email(const json& value) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_string()) throw http::invalid_field("primary_email", "must be a string");
  auto email = text::trim(value.get<std::string>());
  if (email.empty()) return std::nullopt;
  if (email.size() > max_email || !text::is_email(email))
    throw http::invalid_field("primary_email", "must be a valid email address");
  return email;
}

std::string read_status(const json& value) {
  auto status = string_of(value, "lifecycle_status");
  if (status == "lead" || status == "active" || status == "vip" || status == "inactive")
    return status;
  if (status == "archived")
    throw http::invalid_field("lifecycle_status",
                              "archived is not a lifecycle status; archive the customer instead");
  throw http::invalid_field("lifecycle_status", "must be one of lead, active, vip, inactive");
}

std::string read_source(const json& value) {
  auto source = string_of(value, "source");
  const bool ok = !source.empty() && source.size() <= 32 &&
                  std::all_of(source.begin(), source.end(),
                              [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; });
  if (!ok) throw http::invalid_field("source", "must be a short lower-case word such as manual");
  return source;
}

// An active member of the organization, or nullopt for null (unassigned).
std::optional<std::string> read_member(db::connection& db, const std::string& organization_id,
                                       const json& value) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_string()) throw http::invalid_field("assigned_membership_id", "must be a string");
  const auto id = value.get<std::string>();
  auto member = team::find_member(db, organization_id, id);
  if (!member || member->status != "active")
    throw http::invalid_field("assigned_membership_id",
                              "is not an active member of this organization");
  return id;
}

std::vector<std::string> read_tag_ids(db::connection& db, const std::string& organization_id,
                                      const json& value) {
  if (!value.is_array()) throw http::invalid_field("tag_ids", "must be a list of tag ids");
  std::vector<std::string> ids;
  for (const auto& item : value) {
    if (!item.is_string()) throw http::invalid_field("tag_ids", "must be a list of tag ids");
    auto id = item.get<std::string>();
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(std::move(id));
  }
  if (ids.size() > max_tags)
    throw http::invalid_field("tag_ids", "may hold at most " + std::to_string(max_tags) + " tags");
  if (auto unknown = unknown_tags(db, organization_id, ids); !unknown.empty())
    throw http::invalid_field("tag_ids", "holds an unknown tag: " + unknown.front());
  return ids;
}

// A list of {"label", "value"}: both trimmed, a row with neither left out, a value without a
// label refused (nobody could tell later what it was).
std::vector<custom_field> read_custom_fields(const json& value) {
  constexpr const char* name = "custom_fields";
  if (value.is_null()) return {};
  if (!value.is_array()) throw http::invalid_field(name, "must be a list of {label, value}");
  std::vector<custom_field> fields;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto& item = value[i];
    const auto at = std::string(name) + "[" + std::to_string(i) + "]";
    if (!item.is_object()) throw http::invalid_field(at, "must be an object with label and value");
    const auto part = [&](const char* key) {
      const auto it = item.find(key);
      if (it == item.end() || it->is_null()) return std::string();
      if (!it->is_string()) throw http::invalid_field(at + "." + key, "must be a string");
      return text::trim(it->get<std::string>());
    };
    custom_field f{part("label"), part("value")};
    if (f.label.empty() && f.value.empty()) continue;
    if (f.label.empty())
      throw http::invalid_field(at + ".label", "is required when there is a value");
    if (text::length(f.label) > max_field_label)
      throw http::invalid_field(
          at + ".label", "must be at most " + std::to_string(max_field_label) + " characters");
    if (text::length(f.value) > max_field_value)
      throw http::invalid_field(
          at + ".value", "must be at most " + std::to_string(max_field_value) + " characters");
    fields.push_back(std::move(f));
  }
  if (fields.size() > max_custom_fields)
    throw http::invalid_field(name,
                              "may hold at most " + std::to_string(max_custom_fields) + " fields");
  return fields;
}

std::string read_note(const json& value, const char* name) {
  auto body = text::trim(string_of(value, name));
  if (body.empty()) throw http::invalid_field(name, "must not be empty");
  if (text::length(body) > max_note)
    throw http::invalid_field(name, "must be at most " + std::to_string(max_note) + " characters");
  return body;
}

void require_assign(const http::context& ctx) {
  if (!ctx.caller().can("customers.assign"))
    throw http::forbidden("You do not have permission to do this (customers.assign)");
}

void refuse_duplicate_phone(db::connection& db, const std::string& organization_id,
                            const std::string& key, const std::string& except_id = {}) {
  auto holder = holder_of_phone(db, organization_id, key);
  if (holder && *holder != except_id)
    throw http::conflict("A customer with this phone number already exists.");
}

std::string member_name(db::connection& db, const std::string& organization_id,
                        const std::optional<std::string>& membership_id) {
  if (!membership_id) return "nobody";
  auto m = team::find_member(db, organization_id, *membership_id);
  return m ? m->display_name : "a former member";
}

std::vector<std::string> tag_names(db::connection& db, const std::string& organization_id,
                                   const std::vector<std::string>& ids) {
  std::vector<std::string> names;
  for (const auto& t : list_tags(db, organization_id))
    if (std::find(ids.begin(), ids.end(), t.id) != ids.end()) names.push_back(t.name);
  return names;
}

customer require(db::connection& db, const http::context& ctx) {
  auto c = find(db, ctx.caller().organization_id, ctx.param("id"));
  if (!c) throw http::not_found("Customer not found");
  return *c;
}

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
  q.archived = http::query_flag(req, "include_archived", false) ? archived_filter::both
                                                                : archived_filter::active_only;
  if (auto status = http::query_choice(req, "lifecycle_status",
                                       {"all", "lead", "active", "vip", "inactive", "archived"})) {
    // The list's "Archived" status is the archive flag, whatever the lifecycle was.
    if (*status == "archived")
      q.archived = archived_filter::archived_only;
    else if (*status != "all")
      q.lifecycle_status = *status;
  }
  if (auto tag_id = http::query_text(req, "tag_id"); tag_id && *tag_id != "all") q.tag_id = tag_id;
  if (auto agent = http::query_text(req, "assigned_membership_id"); agent && *agent != "all")
    q.assigned_membership_id = agent;
  if (auto sort = http::query_choice(req, "sort",
                                     {"last_activity_at", "-last_activity_at", "display_name",
                                      "-display_name", "created_at", "-created_at"})) {
    q.descending = sort->starts_with('-');
    q.sort_field = q.descending ? sort->substr(1) : *sort;
  }
  q.page = http::read_page(req, 20, 100);

  auto db = ctx.app.db.acquire();
  auto page = list(*db, ctx.caller().organization_id, q);
  auto items = json::array();
  for (const auto& c : page.items) items.push_back(to_json(c));
  ctx.send(http::paged(std::move(items), page.total, q.page));
}

void get_customer(http::context& ctx) {
  auto db = ctx.app.db.acquire();
  ctx.send(to_json(require(*db, ctx)));
}

void create_customer(http::context& ctx) {
  const auto body = ctx.body();
  const auto& raw = body.raw();
  const auto& org = ctx.caller().organization_id;

  customer c;
  c.organization_id = org;
  c.display_name = read_display_name(present(raw, "display_name") ? raw["display_name"] : json());
  const auto number = read_phone(present(raw, "primary_phone") ? raw["primary_phone"] : json());
  c.primary_phone = number.normalised;
  c.phone_key = number.key;
  if (const auto* email = present(raw, "primary_email")) c.primary_email = read_email(*email);
  if (const auto* status = present(raw, "lifecycle_status"); status && !status->is_null())
    c.lifecycle_status = read_status(*status);
  if (const auto* source = present(raw, "source"); source && !source->is_null())
    c.source = read_source(*source);
  if (const auto* fields = present(raw, "custom_fields"))
    c.custom_fields = read_custom_fields(*fields);
  std::optional<std::string> opening_note;  // a blank opening note is no note
  if (const auto* note = present(raw, "note"); note && !note->is_null()) {
    if (!note->is_string()) throw http::invalid_field("note", "must be a string");
    if (!text::trim(note->get<std::string>()).empty()) opening_note = read_note(*note, "note");
  }

  auto db = ctx.app.db.acquire();
  std::vector<std::string> tag_ids;
  if (const auto* tags = present(raw, "tag_ids"); tags && !tags->is_null())
    tag_ids = read_tag_ids(*db, org, *tags);
  if (const auto* agent = present(raw, "assigned_membership_id"); agent && !agent->is_null()) {
    require_assign(ctx);
    c.assigned_membership_id = read_member(*db, org, *agent);
  }

  const auto now = iso_time_ms(ctx.app.clock.now_ms());
  c.id = ids::random_id();
  c.created_by_user_id = ctx.caller().user_id;
  c.created_at = c.updated_at = c.last_activity_at = now;

  db::transaction tx(*db);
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
  audit::record(tx, ctx.app.clock.now_ms(), e);
  tx.commit();

  ctx.send(to_json(*find(*db, org, c.id)), 201);
}

void update_customer(http::context& ctx) {
  const auto body = ctx.body();
  const auto& raw = body.raw();
  const auto& org = ctx.caller().organization_id;
  static const std::vector<std::string> changeable{
      "display_name",           "primary_phone", "primary_email", "lifecycle_status",
      "assigned_membership_id", "tag_ids",       "custom_fields"};
  static const std::vector<std::string> read_only{
      "id",         "organization_id", "is_archived",      "archived_at", "source",
      "created_at", "updated_at",      "last_activity_at", "notes",       "activities"};
  for (const auto& [field, value] : raw.items()) {
    if (std::find(changeable.begin(), changeable.end(), field) != changeable.end()) continue;
    if (std::find(read_only.begin(), read_only.end(), field) != read_only.end())
      throw http::invalid_field(field, "cannot be changed through this call");
    throw http::invalid_field(field, "is not a customer field");
  }

  auto db = ctx.app.db.acquire();
  db::transaction tx(*db);
  const auto before = require(*db, ctx);
  auto after = before;
  std::vector<audit::field_change> changes;
  std::vector<std::string> summaries;

  if (const auto* v = present(raw, "display_name")) {
    after.display_name = read_display_name(*v);
    if (after.display_name != before.display_name) {
      changes.push_back({"display_name", before.display_name, after.display_name});
      summaries.push_back("Name changed to " + after.display_name);
    }
  }
  if (const auto* v = present(raw, "primary_phone")) {
    const auto number = read_phone(*v);
    after.primary_phone = number.normalised;
    after.phone_key = number.key;
    if (after.primary_phone != before.primary_phone) {
      if (after.phone_key != before.phone_key)
        refuse_duplicate_phone(*db, org, after.phone_key, before.id);
      changes.push_back({"primary_phone", optional_json(before.primary_phone),
                         optional_json(after.primary_phone)});
      summaries.push_back("Phone number changed to " + *after.primary_phone);
    }
  }
  if (const auto* v = present(raw, "primary_email")) {
    after.primary_email = read_email(*v);
    if (after.primary_email != before.primary_email) {
      changes.push_back({"primary_email", optional_json(before.primary_email),
                         optional_json(after.primary_email)});
      summaries.push_back(after.primary_email ? "E-mail changed to " + *after.primary_email
                                              : std::string("E-mail removed"));
    }
  }
  if (const auto* v = present(raw, "lifecycle_status")) {
    after.lifecycle_status = read_status(*v);
    if (after.lifecycle_status != before.lifecycle_status) {
      changes.push_back({"lifecycle_status", before.lifecycle_status, after.lifecycle_status});
      summaries.push_back("Status changed from " + before.lifecycle_status + " to " +
                          after.lifecycle_status);
    }
  }
  if (const auto* v = present(raw, "assigned_membership_id")) {
    after.assigned_membership_id = read_member(*db, org, *v);
    if (after.assigned_membership_id != before.assigned_membership_id) {
      require_assign(ctx);
      changes.push_back({"assigned_membership_id", optional_json(before.assigned_membership_id),
                         optional_json(after.assigned_membership_id)});
      summaries.push_back(after.assigned_membership_id
                              ? "Assigned to " + member_name(*db, org, after.assigned_membership_id)
                              : std::string("Unassigned"));
    }
  }
  if (const auto* v = present(raw, "tag_ids")) {
    after.tag_ids = read_tag_ids(*db, org, *v);
    auto sorted_before = before.tag_ids, sorted_after = after.tag_ids;
    std::sort(sorted_before.begin(), sorted_before.end());
    std::sort(sorted_after.begin(), sorted_after.end());
    if (sorted_before != sorted_after) {
      changes.push_back(
          {"tags", tag_names(*db, org, before.tag_ids), tag_names(*db, org, after.tag_ids)});
      summaries.push_back("Tags updated");
      set_tags(*db, before.id, after.tag_ids);
    }
  }

  if (const auto* v = present(raw, "custom_fields")) {
    after.custom_fields = read_custom_fields(*v);
    if (after.custom_fields != before.custom_fields) {
      changes.push_back({"custom_fields", before.custom_fields, after.custom_fields});
      summaries.push_back("Custom fields updated");
    }
  }

  if (changes.empty()) {
    ctx.send(to_json(before));  // nothing to write: no event either
    return;
  }
  const auto now = iso_time_ms(ctx.app.clock.now_ms());
  after.updated_at = after.last_activity_at = now;
  save(*db, after);
  for (const auto& summary : summaries)
    add_activity(*db, before.id, ids::random_id(), summary, now);
  auto e = customer_event(
      ctx, after, "customer.updated",
      ctx.caller().display_name + " updated the customer " + after.display_name + ".");
  e.changes = std::move(changes);
  audit::record(tx, ctx.app.clock.now_ms(), e);
  tx.commit();
  ctx.send(to_json(*find(*db, org, before.id)));
}

void set_archived(http::context& ctx, bool archive) {
  auto db = ctx.app.db.acquire();
  db::transaction tx(*db);
  auto c = require(*db, ctx);
  if (c.is_archived == archive) {
    ctx.send(to_json(c));  // already so: nothing changes, nothing is recorded
    return;
  }
  const auto now = iso_time_ms(ctx.app.clock.now_ms());
  c.is_archived = archive;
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
  e.level = archive ? audit::severity::warning : audit::severity::info;
  audit::record(tx, ctx.app.clock.now_ms(), e);
  tx.commit();
  ctx.send(to_json(*find(*db, c.organization_id, c.id)));
}

void add_customer_note(http::context& ctx) {
  const auto body = ctx.body();
  const auto text = read_note(present(body.raw(), "body") ? body.raw()["body"] : json(), "body");
  auto db = ctx.app.db.acquire();
  db::transaction tx(*db);
  auto c = require(*db, ctx);
  const auto now = iso_time_ms(ctx.app.clock.now_ms());
  const auto note_id = ids::random_id();
  add_note(*db, c.id, {note_id, ctx.caller().user_id, {}, text, now});
  touch(*db, c.id, now);
  auto e = customer_event(
      ctx, c, "customer.note_added",
      ctx.caller().display_name + " added a note to the customer " + c.display_name + ".");
  e.metadata = {{"note_id", note_id}, {"length", text::length(text)}};
  audit::record(tx, ctx.app.clock.now_ms(), e);
  tx.commit();
  ctx.send(to_json(*find(*db, c.organization_id, c.id)), 201);
}

}  // namespace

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
          {"notes", std::move(notes)},
          {"activities", std::move(activities)}};
}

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
    auto items = json::array();
    for (const auto& t : list_tags(*db, ctx.caller().organization_id)) items.push_back(tag_json(t));
    ctx.send(items);
  });
}

}  // namespace corvel::customers
