/*
 * HTTP handlers for the team endpoints: list and read members, edit a profile, change a role,
 * suspend, reactivate, deactivate, and move a member's open work to another member. Each writing
 * handler runs its lookups, checks and writes inside audit::in_transaction. The callback returns
 * the audit event or events to record, or nullopt when nothing changed, and hands its result out
 * through captured variables. After the transaction the handler announces the change and sends the
 * member as reread from the database, so version, updated_at and the work counts reflect the
 * write.
 */
#include "domains/team/routes.hpp"

#include <algorithm>

#include "app.hpp"
#include "domains/audit/audit.hpp"
#include "domains/roles/repository.hpp"
#include "domains/team/membership_rules.hpp"
#include "domains/team/repository.hpp"
#include "http/envelopes.hpp"
#include "http/problem.hpp"
#include "util/clock.hpp"
#include "util/text.hpp"

namespace corvel::team {
namespace {

using nlohmann::json;

// Limit for first and last name, in characters as the body reader counts them.
constexpr std::size_t max_name = 80;

// An absent value becomes JSON null rather than an empty string.
json optional_json(const std::optional<std::string>& value) {
  return value ? json(*value) : json();
}

// The lookup is scoped to the caller's organization, so an id from another organization gives the
// same 404 as an unknown one.
member require(db::connection& db, const http::context& ctx, const std::string& id) {
  auto m = find_member(db, ctx.caller().organization_id, id);
  if (!m) throw http::not_found("Team member not found");
  return *m;
}

// Dereferenced without a check. It is only called in the transaction that just wrote the member,
// where the row still exists.
member reread(db::connection& db, const member& m) {
  return *find_member(db, m.organization_id, m.membership_id);
}

// Every team audit event names the membership and its display name as the entity, and the caller
// as the actor.
audit::event member_event(const http::context& ctx, const member& m, std::string action,
                          std::string summary, audit::severity level) {
  return {.organization_id = m.organization_id,
          .by = audit::actor_of(ctx.caller()),
          .action = std::move(action),
          .entity_type = "team_member",
          .entity_id = m.membership_id,
          .entity_label = m.display_name,
          .summary = std::move(summary),
          .level = level};
}

// Only fields that differ are recorded, so an untouched field leaves no entry in the audit
// changes.
void change_field(std::vector<audit::field_change>& out, const char* field,
                  const std::string& before, const std::string& after) {
  if (before != after) out.push_back({field, before, after});
}

// Unknown fields are refused before anything is applied. update_profile passes a copy, so a
// refusal leaves the stored member as it was.
void read_profile(const http::body& body, member& m) {
  static const std::vector<std::string> known{
      "first_name", "last_name", "phone", "department", "job_title",
      "timezone",   "language",  "email", "role_id",    "expected_version"};
  for (const auto& field : body.fields())
    if (std::find(known.begin(), known.end(), field) == known.end())
      throw http::invalid_field(field, "is not a field of a team member");

  // An absent name keeps its current value. A name sent blank or null is refused, because
  // optional_text gives no value for it.
  const auto name = [&](const char* field, std::string& target) {
    if (!body.has(field)) return;
    auto value = body.optional_text(field, {.max = max_name});
    if (!value) throw http::refused_field(field, "First and last name are required.");
    target = *value;
  };
  name("first_name", m.first_name);
  name("last_name", m.last_name);
  // An optional field sent blank or null is cleared to an empty string.
  const auto optional = [&](const char* field, std::size_t max, std::string& target) {
    if (body.has(field)) target = body.optional_text(field, {.max = max}).value_or("");
  };
  optional("phone", 32, m.phone);
  optional("department", 80, m.department);
  optional("job_title", 80, m.job_title);
  // A blank timezone falls back to the same value the schema uses as the column default.
  if (body.has("timezone"))
    m.timezone = body.optional_text("timezone", {.max = 64}).value_or("Africa/Nairobi");
  // The three codes match the CHECK on memberships.language.
  if (body.given("language")) m.language = body.choice("language", {"en", "sw", "fr"});

  // The edit form sends the whole record; these two are changed elsewhere, not silently here.
  if (body.given("email") &&
      text::lower(body.optional_text("email").value_or("")) != text::lower(m.email))
    throw http::refused_field("email", "The email address cannot be changed here.");
  if (body.given("role_id") && body.optional_id("role_id").value_or("") != m.role_id)
    throw http::refused_field("role_id", "Change the role with the role change.");
  // The display name is rebuilt on every profile edit, even when neither name was sent.
  m.display_name = m.first_name + " " + m.last_name;
}

void update_profile(http::context& ctx) {
  const auto body = ctx.body();
  // Zero stands for "not sent" and skips the version check. A sent value must be at least 1, so a
  // client cannot send 0 to skip it.
  const auto expected =
      body.given("expected_version") ? body.number("expected_version", 1, INT64_MAX) : 0;
  auto db = ctx.app.db.acquire();
  member answer;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    const auto before = require(*db, ctx, ctx.param("id"));
    // Example: the client loaded version 3, and another edit saved since made it 4. Sending
    // expected_version 3 now gets this 409 and nothing is written.
    if (expected != 0 && expected != before.version)
      throw http::conflict(
          "This record was modified by another user. Reload the page and try again.");
    auto after = before;
    read_profile(body, after);
    std::vector<audit::field_change> changes;
    // Email and role are not compared because read_profile refuses any change to them.
    change_field(changes, "first_name", before.first_name, after.first_name);
    change_field(changes, "last_name", before.last_name, after.last_name);
    change_field(changes, "phone", before.phone, after.phone);
    change_field(changes, "department", before.department, after.department);
    change_field(changes, "job_title", before.job_title, after.job_title);
    change_field(changes, "timezone", before.timezone, after.timezone);
    change_field(changes, "language", before.language, after.language);
    // With no change there is no write, no audit event, and version and updated_at stay as they
    // were.
    if (changes.empty()) {
      answer = before;
      return std::nullopt;
    }
    after.updated_at = iso_time_ms(ctx.app.clock.now_ms());
    save_member(*db, after);
    answer = reread(*db, after);
    auto e = member_event(
        ctx, answer, "team_member.updated",
        ctx.caller().display_name + " updated member profile for " + answer.display_name + ".",
        audit::severity::info);
    e.changes = std::move(changes);
    return e;
  });
  // This is called even when no field changed.
  announce_member_change(ctx.app, answer, false);
  ctx.send(to_json(answer));
}

void change_role(http::context& ctx) {
  const auto body = ctx.body();
  const auto role_id = body.text("role_id");
  const auto& caller = ctx.caller();
  auto db = ctx.app.db.acquire();
  member answer;
  bool changed = false;
  // Checks run in this order: the role exists, the member is not the caller, the member is not
  // deactivated, only an owner may move an owner, the caller may assign this role, and the last
  // active owner is kept.
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    auto m = require(*db, ctx, ctx.param("id"));
    const auto role = roles::find_role(*db, caller.organization_id, role_id);
    if (!role) throw http::refused_field("role_id", "Role not found.");
    if (m.membership_id == caller.membership_id)
      throw http::forbidden("You cannot change your own role.");
    if (m.status == "deactivated")
      throw http::conflict("Cannot change the role of a deactivated member.");
    if (m.is_owner() && caller.role_type != "owner")
      throw http::forbidden("Only an owner can change an owner's role.");
    require_may_assign(caller, *role);
    // Example: with one active owner, moving them to any non-owner role would leave zero, so this
    // gives 409. A suspended owner is not counted here, so demoting one passes this check.
    if (m.is_owner() && role->role_type != "owner" && m.status == "active" &&
        active_owner_count(*db, m.organization_id) <= 1)
      throw http::conflict(last_owner_detail);
    // Setting the same role writes nothing and records nothing, and changed stays false, so
    // nothing is announced.
    if (role->id == m.role_id) {
      answer = m;
      return std::nullopt;
    }
    const auto before_role = m.role_id;
    m.role_id = role->id;
    m.updated_at = iso_time_ms(ctx.app.clock.now_ms());
    save_member(*db, m);
    answer = reread(*db, m);
    changed = true;
    auto e = member_event(
        ctx, answer, "team_member.role_changed",
        caller.display_name + " changed " + answer.display_name + "'s role to " + role->name + ".",
        audit::severity::warning);
    e.changes = {{"role_id", before_role, role->id}};
    return e;
  });
  if (changed) announce_member_change(ctx.app, answer, true);
  ctx.send(to_json(answer));
}

enum class status_change { suspend, reactivate, deactivate };

// Reactivation is handled inline and only moves a suspended member back to active. Suspend and
// deactivate each run their own permission check and then share apply_leave.
void change_status(http::context& ctx, status_change what) {
  auto db = ctx.app.db.acquire();
  member answer;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    auto m = require(*db, ctx, ctx.param("id"));
    const auto now_ms = ctx.app.clock.now_ms();
    const auto& who = ctx.caller().display_name;
    if (what == status_change::reactivate) {
      // An active or deactivated member gets a 409, so deactivation cannot be undone through this
      // route.
      if (m.status != "suspended")
        throw http::conflict("Only a suspended member can be reactivated.");
      m.status = "active";
      m.updated_at = iso_time_ms(now_ms);
      save_member(*db, m);
      answer = reread(*db, m);
      return member_event(ctx, answer, "team_member.reactivated",
                          who + " reactivated " + answer.display_name + ".", audit::severity::info);
    }
    if (what == status_change::suspend) {
      check_may_suspend(*db, ctx.caller(), m);
    } else {
      check_may_deactivate(*db, ctx.caller(), m);
    }
    const bool suspend = what == status_change::suspend;
    apply_leave(*db, m, suspend ? "suspended" : "deactivated", now_ms);
    answer = reread(*db, m);
    return member_event(
        ctx, answer, suspend ? "team_member.suspended" : "team_member.deactivated",
        who + (suspend ? " suspended " : " deactivated ") + answer.display_name + ".",
        audit::severity::warning);
  });
  // This is announced after every status change, since each path either writes or throws.
  announce_member_change(ctx.app, answer, true);
  ctx.send(to_json(answer));
}

// Moves the source's open work to an active target and may deactivate the source in the same
// transaction. Either everything happens or nothing does.
void transfer_assignments(http::context& ctx) {
  const auto body = ctx.body();
  const auto target_id = body.text("target_membership_id");
  const bool deactivate = body.flag("deactivate", false);
  const auto& caller = ctx.caller();
  // The route only demands team.transfer_assignments, so the extra permission for deactivating is
  // checked here, before any database work.
  if (deactivate && !caller.can("team.deactivate"))
    throw http::forbidden("You do not have permission to do this (team.deactivate)");
  auto db = ctx.app.db.acquire();
  member source, target;
  moved counts;
  audit::in_transaction(*db, ctx.app.clock, [&] {
    source = require(*db, ctx, ctx.param("id"));
    if (target_id == source.membership_id)
      throw http::refused_field("target_membership_id", "Choose another member to transfer to.");
    auto found = find_member(*db, caller.organization_id, target_id);
    // The target must be an active member of the caller's organization. Suspended or deactivated
    // members and ids from other organizations are all refused the same way.
    if (!found || found->status != "active")
      throw http::refused_field("target_membership_id",
                                "The target must be an active team member.");
    target = *found;
    // The deactivation check runs before any work moves, so a refusal leaves all assignments in
    // place.
    if (deactivate) check_may_deactivate(*db, caller, source);

    const auto now_ms = ctx.app.clock.now_ms();
    // Work rows get an ISO time string, while apply_leave below gets the raw millisecond clock
    // value.
    counts = transfer_open_work(*db, caller.organization_id, source.membership_id, target,
                                caller.user_id, iso_time_ms(now_ms));
    std::vector<audit::event> trail;
    auto e = member_event(
        ctx, source, "team_member.assignments_transferred",
        "Assignments transferred from " + source.display_name + " to " + target.display_name + ".",
        audit::severity::info);
    e.metadata = {{"target_membership_id", target.membership_id},
                  {"conversations", counts.conversations},
                  {"tickets", counts.tickets},
                  {"tasks", counts.tasks}};
    trail.push_back(std::move(e));
    if (deactivate) {
      apply_leave(*db, source, "deactivated", now_ms);
      trail.push_back(
          member_event(ctx, source, "team_member.deactivated",
                       caller.display_name + " deactivated " + source.display_name + ".",
                       audit::severity::warning));
    }
    // Both are reread, so the sent counts show the move: the source's moved counts drop to zero
    // and the target's rise by the same amounts.
    source = reread(*db, source);
    target = reread(*db, target);
    return trail;
  });
  announce_member_change(ctx.app, source, deactivate);
  announce_member_change(ctx.app, target, false);
  ctx.send({{"source", to_json(source)},
            {"target", to_json(target)},
            {"moved",
             {{"conversations", counts.conversations},
              {"tickets", counts.tickets},
              {"tasks", counts.tasks}}}});
}

}  // namespace

// updated_at falls back to joined_at when empty. last_active_at is stored as seconds and sent as
// an ISO time.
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
          {"phone", m.phone},
          {"department", m.department},
          {"job_title", m.job_title},
          {"timezone", m.timezone},
          {"language", m.language},
          {"assigned_conversation_count", m.assigned_conversation_count},
          {"open_ticket_count", m.open_ticket_count},
          {"open_task_count", m.open_task_count},
          {"joined_at", m.joined_at},
          {"updated_at", m.updated_at.empty() ? m.joined_at : m.updated_at},
          {"last_active_at", m.last_active_at ? json(iso_time(*m.last_active_at)) : json()},
          {"deactivated_at", optional_json(m.deactivated_at)},
          {"version", m.version}};
}

void register_routes(http::router& r) {
  // A small collection: a bare array, in the order members joined.
  r.get("/api/v1/team", http::needs("team.view"), [](http::context& ctx) {
    auto db = ctx.app.db.acquire();
    ctx.send(http::collection(list_members(*db, ctx.caller().organization_id),
                              [](const member& m) { return to_json(m); }));
  });

  r.get("/api/v1/team/{id}", http::needs("team.view"), [](http::context& ctx) {
    auto db = ctx.app.db.acquire();
    ctx.send(to_json(require(*db, ctx, ctx.param("id"))));
  });

  // Reactivation needs team.suspend, the same permission as suspension.
  r.patch("/api/v1/team/{id}", http::needs("team.edit"), update_profile);
  r.post("/api/v1/team/{id}/role", http::needs("team.change_role"), change_role);
  r.post("/api/v1/team/{id}/suspend", http::needs("team.suspend"),
         [](http::context& ctx) { change_status(ctx, status_change::suspend); });
  r.post("/api/v1/team/{id}/reactivate", http::needs("team.suspend"),
         [](http::context& ctx) { change_status(ctx, status_change::reactivate); });
  r.post("/api/v1/team/{id}/deactivate", http::needs("team.deactivate"),
         [](http::context& ctx) { change_status(ctx, status_change::deactivate); });
  r.post("/api/v1/team/{id}/transfer-assignments", http::needs("team.transfer_assignments"),
         transfer_assignments);
}

}  // namespace corvel::team
