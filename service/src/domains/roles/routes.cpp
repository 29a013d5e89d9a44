/*
 * Serves the HTTP endpoints that list, read, create, edit, duplicate, re-default and delete an
 * organization's roles. Each writing handler reads and checks the request body first, then takes a
 * database connection and does its reads, checks and writes inside one audit::in_transaction
 * lambda. That lambda returns the audit event for the change, or std::nullopt when there was
 * nothing to change. Roles are always loaded through require, so they are scoped to the caller's
 * organization. require_may_grant stops callers from handing out keys they lack. After a committed
 * permission or field change, the role's holders are told to refresh.
 */
#include "domains/roles/routes.hpp"

#include <algorithm>
#include <set>

#include "app.hpp"
#include "auth/permissions.hpp"
#include "domains/audit/audit.hpp"
#include "domains/roles/repository.hpp"
#include "domains/team/membership_rules.hpp"
#include "http/envelopes.hpp"
#include "http/problem.hpp"
#include "util/clock.hpp"
#include "util/ids.hpp"

namespace corvel::roles {
namespace {

using nlohmann::json;

constexpr std::size_t max_name = 80;
constexpr std::size_t max_description = 500;
// Sent as a 409 when the client's expected_version no longer matches the stored version.
constexpr const char* stale_detail =
    "This record was modified by another user. Reload the page and try again.";

// Permissions are serialised in the order the role holds them, which the repository keeps as
// catalogue order.
json to_json(const role& r) {
  return {{"id", r.id},
          {"name", r.name},
          {"description", r.description},
          {"role_type", r.role_type},
          {"permissions", r.permissions},
          {"member_count", r.member_count},
          {"is_default", r.is_default},
          {"is_system", r.is_system},
          {"created_at", r.created_at},
          {"updated_at", r.updated_at},
          {"version", r.version}};
}

// Passes the caller's organization along with the path id, so a role that find_role does not
// return for that organization reads as a 404 rather than being exposed.
role require(db::connection& db, const http::context& ctx) {
  auto r = find_role(db, ctx.caller().organization_id, ctx.param("id"));
  if (!r) throw http::not_found("Role not found");
  return *r;
}

// When optional_text yields no value, the request is refused with a field error instead of storing
// a nameless role.
std::string read_name(const http::body& body) {
  auto name = body.optional_text("name", {.max = max_name});
  if (!name) throw http::refused_field("name", "Role name is required.");
  return *name;
}

// Known keys only, without repeats, in catalogue order.
std::vector<std::string> read_keys(const http::body& body) {
  std::vector<std::string> keys;
  for (const auto& key : body.texts("permissions")) {
    if (!auth::is_known_permission(key))
      throw http::refused_field("permissions", "Unknown permission key: " + key + ".");
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  }
  // Sorting by catalogue position is enough to define the order, because repeats were already
  // removed.
  std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
    return auth::catalogue_position(a) < auth::catalogue_position(b);
  });
  return keys;
}

// Keys in after that are missing from before, kept in after's order. For example, before {a, b}
// and after {b, c} give {c}. Swapping the arguments yields the removed keys instead.
std::vector<std::string> added(const std::vector<std::string>& before,
                               const std::vector<std::string>& after) {
  std::vector<std::string> out;
  for (const auto& k : after)
    if (std::find(before.begin(), before.end(), k) == before.end()) out.push_back(k);
  return out;
}

// Nobody hands out a key they do not hold, whatever role they are editing.
void require_may_grant(const auth::caller& caller, const std::vector<std::string>& keys) {
  if (auto missing = team::not_held(caller, keys); !missing.empty())
    throw http::forbidden(
        "You cannot grant permissions you do not hold: " + team::key_list(missing) + ".");
}

// except_id lets a role being renamed ignore its own row. Since name_taken ignores letter case,
// "Sales" and "sales" collide between two roles but not within one.
void check_name_free(db::connection& db, const std::string& organization_id,
                     const std::string& name, const std::string& except_id = {}) {
  if (name_taken(db, organization_id, name, except_id))
    throw http::conflict("A role named \"" + name + "\" already exists.");
}

// Versions count from 1, so a given value must be at least 1, and 0 is free to mean the client
// asked for no version check.
std::int64_t read_expected_version(const http::body& body) {
  return body.given("expected_version") ? body.number("expected_version", 1, INT64_MAX) : 0;
}

// Callers pass the role as written, so entity_label carries the new name after a rename.
audit::event role_event(const http::context& ctx, const role& r, std::string action,
                        std::string summary, audit::severity level) {
  return {.organization_id = ctx.caller().organization_id,
          .by = audit::actor_of(ctx.caller()),
          .action = std::move(action),
          .entity_type = "role",
          .entity_id = r.id,
          .entity_label = r.name,
          .summary = std::move(summary),
          .level = level};
}

// The people holding the role check their keys again: their next request already uses the
// new set; the live event tells their client to read it.
void announce_role_change(corvel::app& app, db::connection& db, const std::string& organization_id,
                          const std::string& role_id) {
  for (const auto& user_id : holders(db, role_id))
    app.events.publish_to_user(organization_id, user_id, "role.updated", {{"role_id", role_id}});
  app.events.recheck();
}

// Validation, key normalisation and the grant check all happen before a connection is taken, so a
// bad request never touches the database.
void create_role(http::context& ctx) {
  const auto body = ctx.body();
  const auto& caller = ctx.caller();
  role r;
  r.id = ids::random_id();
  r.name = read_name(body);
  r.description =
      body.optional_text("description", {.max = max_description, .multiline = true}).value_or("");
  r.permissions = read_keys(body);
  r.role_type = "custom";
  // Omitting is_default creates a non-default role.
  const bool make_it_default = body.flag("is_default", false);
  require_may_grant(caller, r.permissions);
  const auto now = iso_time_ms(ctx.app.clock.now_ms());
  // Both timestamps share one instant, so a new role reads as never updated.
  r.created_at = r.updated_at = now;

  auto db = ctx.app.db.acquire();
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    // The name check runs in the same transaction as the insert, so the check and the write see
    // the same rows.
    check_name_free(*db, caller.organization_id, r.name);
    insert_role(*db, caller.organization_id, r);
    // Must follow insert_role, because make_default acts on an existing row id and clears the flag
    // on the organization's other roles.
    if (make_it_default) make_default(*db, caller.organization_id, r.id, now);
    auto e = role_event(ctx, r, "role.created",
                        caller.display_name + " created custom role \"" + r.name + "\".",
                        audit::severity::info);
    e.metadata = {{"permissions", r.permissions}, {"is_default", make_it_default}};
    return e;
  });
  // Re-read so the response carries the values find_role returns, such as is_default after
  // make_default, rather than the locally built struct.
  ctx.send(to_json(*find_role(*db, caller.organization_id, r.id)), 201);
}

void update_role(http::context& ctx) {
  const auto body = ctx.body();
  const auto& caller = ctx.caller();
  // Unknown fields are refused rather than ignored, so a misspelt field name cannot silently do
  // nothing.
  for (const auto& field : body.fields())
    if (field != "name" && field != "description" && field != "permissions" &&
        field != "is_default" && field != "expected_version")
      throw http::invalid_field(field, "is not a field of a role");
  std::optional<std::string> name;
  if (body.has("name")) name = read_name(body);
  std::optional<std::string> description;
  if (body.has("description"))
    description =
        body.optional_text("description", {.max = max_description, .multiline = true}).value_or("");
  std::optional<std::vector<std::string>> keys;
  if (body.has("permissions")) keys = read_keys(body);
  std::optional<bool> wants_default;
  // Read only when given; otherwise the default flag is left alone.
  if (body.given("is_default")) wants_default = body.flag("is_default", false);
  const auto expected = read_expected_version(body);

  auto db = ctx.app.db.acquire();
  role answer;
  bool changed = false;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    const auto before = require(*db, ctx);
    // Every field of a system role is read-only here, although replace_permissions still lets
    // non-owner system roles change their keys.
    if (before.is_system) throw http::conflict("System roles cannot be edited.");
    if (expected != 0 && expected != before.version) throw http::conflict(stale_detail);
    auto after = before;
    std::vector<audit::field_change> changes;
    // The comparison is exact, so a case-only rename counts as a change. Because before.id is
    // excluded, it does not collide with the role itself.
    if (name && *name != before.name) {
      check_name_free(*db, caller.organization_id, *name, before.id);
      after.name = *name;
      changes.push_back({"name", before.name, after.name});
    }
    if (description && *description != before.description) {
      after.description = *description;
      changes.push_back({"description", before.description, after.description});
    }
    // Changing keys through PATCH additionally needs roles.manage_permissions beyond the route's
    // roles.edit. Only newly added keys must be held by the caller; removals and kept keys are not
    // checked.
    if (keys && *keys != before.permissions) {
      if (!caller.can("roles.manage_permissions"))
        throw http::forbidden("You do not have permission to do this (roles.manage_permissions)");
      require_may_grant(caller, added(before.permissions, *keys));
      after.permissions = *keys;
      changes.push_back({"permissions", before.permissions, after.permissions});
    }
    // Unsetting the current default is refused, so an organization cannot end up with no default.
    // A false value for a role that is not the default is equal to the stored flag and is ignored.
    if (wants_default && *wants_default != before.is_default) {
      if (!*wants_default)
        throw http::conflict(
            "There must always be a default role. Make another role the default instead.");
      changes.push_back({"is_default", false, true});
    }
    // With nothing different, no row is written, the version is not bumped and nobody is notified.
    if (changes.empty()) {
      answer = before;
      return std::nullopt;
    }
    after.updated_at = iso_time_ms(ctx.app.clock.now_ms());
    // save_role writes the plain fields and bumps the version. The permission set is stored
    // separately and only when it changed.
    save_role(*db, caller.organization_id, after);
    if (after.permissions != before.permissions) set_permissions(*db, after.id, after.permissions);
    // Runs after save_role so make_default can clear the other roles' flags with the same
    // timestamp.
    if (wants_default && *wants_default && !before.is_default)
      make_default(*db, caller.organization_id, after.id, after.updated_at);
    // Re-read to return the bumped version and current flags.
    answer = *find_role(*db, caller.organization_id, after.id);
    changed = true;
    auto e = role_event(ctx, answer, "role.updated",
                        caller.display_name + " updated role \"" + answer.name + "\".",
                        audit::severity::warning);
    e.changes = std::move(changes);
    return e;
  });
  // Called outside the transaction lambda, and only when something was written.
  if (changed) announce_role_change(ctx.app, *db, caller.organization_id, answer.id);
  ctx.send(to_json(answer));
}

// Reached through PUT, which requires roles.manage_permissions. An empty array is accepted and
// removes every key from the role.
void replace_permissions(http::context& ctx) {
  const auto body = ctx.body();
  const auto& caller = ctx.caller();
  if (!body.given("permissions")) throw http::invalid_field("permissions", "is required");
  const auto keys = read_keys(body);
  const auto expected = read_expected_version(body);
  auto db = ctx.app.db.acquire();
  role answer;
  bool changed = false;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    const auto before = require(*db, ctx);
    // Only the owner role is locked here; other system roles may have their keys replaced.
    if (before.is_system && before.role_type == "owner")
      throw http::conflict("Owner permissions cannot be modified.");
    if (expected != 0 && expected != before.version) throw http::conflict(stale_detail);
    // Both lists are in catalogue order without repeats, so == detects an unchanged set.
    if (keys == before.permissions) {
      answer = before;
      return std::nullopt;
    }
    const auto granted = added(before.permissions, keys);
    require_may_grant(caller, granted);
    auto after = before;
    after.updated_at = iso_time_ms(ctx.app.clock.now_ms());
    // after differs from before only in updated_at. The call exists to bump the version alongside
    // the new permission set.
    save_role(*db, caller.organization_id, after);
    set_permissions(*db, after.id, keys);
    answer = *find_role(*db, caller.organization_id, after.id);
    changed = true;
    auto e =
        role_event(ctx, answer, "role.permissions_updated",
                   caller.display_name + " updated permissions for role \"" + answer.name + "\".",
                   audit::severity::warning);
    // The removed keys are computed with the arguments of added swapped.
    e.metadata = {{"added", granted}, {"removed", added(keys, before.permissions)}};
    return e;
  });
  if (changed) announce_role_change(ctx.app, *db, caller.organization_id, answer.id);
  ctx.send(to_json(answer));
}

// Takes no body and no expected_version. The copy is a new custom role with no members, and
// is_default stays false by default.
void duplicate_role(http::context& ctx) {
  const auto& caller = ctx.caller();
  auto db = ctx.app.db.acquire();
  role copy;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    const auto source = require(*db, ctx);
    // Every key of the source is checked, not just new ones, because all of them are granted anew
    // on the copy.
    require_may_grant(caller, source.permissions);
    const auto base = "Copy of " + source.name;
    copy.name = base;
    // Tries "Copy of X", then "Copy of X (2)", "Copy of X (3)", and so on until name_taken reports
    // a free name, ignoring letter case.
    for (int n = 2; name_taken(*db, caller.organization_id, copy.name); ++n)
      copy.name = base + " (" + std::to_string(n) + ")";
    copy.id = ids::random_id();
    copy.description = source.description;
    copy.permissions = source.permissions;
    copy.role_type = "custom";
    copy.created_at = copy.updated_at = iso_time_ms(ctx.app.clock.now_ms());
    insert_role(*db, caller.organization_id, copy);
    auto e = role_event(
        ctx, copy, "role.duplicated",
        caller.display_name + " duplicated role \"" + source.name + "\" as \"" + copy.name + "\".",
        audit::severity::info);
    e.metadata = {{"source_role_id", source.id}};
    return e;
  });
  ctx.send(to_json(*find_role(*db, caller.organization_id, copy.id)), 201);
}

void set_default(http::context& ctx) {
  const auto& caller = ctx.caller();
  auto db = ctx.app.db.acquire();
  role answer;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    const auto r = require(*db, ctx);
    // Already the default: the call succeeds without a write or an audit event, so repeating it is
    // harmless.
    if (r.is_default) {
      answer = r;
      return std::nullopt;
    }
    make_default(*db, caller.organization_id, r.id, iso_time_ms(ctx.app.clock.now_ms()));
    answer = *find_role(*db, caller.organization_id, r.id);
    return role_event(ctx, answer, "role.default_changed",
                      caller.display_name + " made \"" + answer.name + "\" the default role.",
                      audit::severity::info);
  });
  ctx.send(to_json(answer));
}

void remove_role(http::context& ctx) {
  const auto& caller = ctx.caller();
  auto db = ctx.app.db.acquire();
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    const auto r = require(*db, ctx);
    // The refusals are checked in order: system role, assigned members, default role, then pending
    // invitations. The first one that applies decides the message.
    if (r.is_system) throw http::conflict("System roles cannot be deleted.");
    if (r.member_count > 0) throw http::conflict("Cannot delete a role that has members assigned.");
    if (r.is_default)
      throw http::conflict(
          "The default role cannot be deleted. Make another role the default first.");
    if (pending_invitations_for(*db, r.id) > 0)
      throw http::conflict("Cannot delete a role that pending invitations use.");
    delete_role(*db, caller.organization_id, r.id);
    auto e = role_event(ctx, r, "role.deleted",
                        caller.display_name + " deleted custom role \"" + r.name + "\".",
                        audit::severity::warning);
    e.metadata = {{"permissions", r.permissions}};
    return e;
  });
  // A successful delete answers 204 with no body.
  ctx.no_content();
}

}  // namespace

// Each route is gated by http::needs on one permission before its handler runs. Duplicating a role
// counts as creating one, and changing the default counts as editing.
void register_routes(http::router& r) {
  r.get("/api/v1/roles", http::needs("roles.view"), [](http::context& ctx) {
    auto db = ctx.app.db.acquire();
    ctx.send(http::collection(list_roles(*db, ctx.caller().organization_id), to_json));
  });

  r.get("/api/v1/roles/{id}", http::needs("roles.view"), [](http::context& ctx) {
    auto db = ctx.app.db.acquire();
    ctx.send(to_json(require(*db, ctx)));
  });

  r.post("/api/v1/roles", http::needs("roles.create"), create_role);
  r.patch("/api/v1/roles/{id}", http::needs("roles.edit"), update_role);
  r.put("/api/v1/roles/{id}/permissions", http::needs("roles.manage_permissions"),
        replace_permissions);
  r.post("/api/v1/roles/{id}/duplicate", http::needs("roles.create"), duplicate_role);
  r.post("/api/v1/roles/{id}/default", http::needs("roles.edit"), set_default);
  r.del("/api/v1/roles/{id}", http::needs("roles.delete"), remove_role);
}

}  // namespace corvel::roles
