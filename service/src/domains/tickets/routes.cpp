/*
 * Serves the ticket HTTP API: listing, reading, creating, patching, assigning, moving status and
 * adding internal notes. Each handler checks permission keys on the caller and reads the body,
 * then does its writes inside audit::in_transaction, whose lambda returns the audit event or
 * events to record. A write reads the ticket scoped to the caller's organization, copies it to an
 * after, changes the copy, saves it, adds timeline lines and rereads the row with find for the
 * reply. Status moves go through the workflow's may_move and move_to. Automations are observed
 * only after the reply has been sent.
 */
#include "domains/tickets/routes.hpp"

#include <algorithm>

#include "app.hpp"
#include "domains/audit/audit.hpp"
#include "domains/automations/engine.hpp"
#include "domains/team/repository.hpp"
#include "domains/tickets/input.hpp"
#include "domains/tickets/workflow.hpp"
#include "http/envelopes.hpp"
#include "http/problem.hpp"
#include "http/query.hpp"
#include "util/clock.hpp"
#include "util/ids.hpp"
#include "util/text.hpp"

namespace corvel::tickets {

using nlohmann::json;

namespace {

// An absent value becomes JSON null and a present one becomes its string; the wire shape and the
// audit changes use this wherever a field may be empty.
json optional_json(const std::optional<std::string>& value) {
  return value ? json(*value) : json();
}

// Throws forbidden with the missing key in the message, so the client learns which permission it
// lacks; returns normally when the caller holds the key.
void require_key(const http::context& ctx, const std::string& key) {
  if (!ctx.caller().can(key))
    throw http::forbidden("You do not have permission to do this (" + key + ")");
}

// Looks up the {id} path parameter only within the caller's organization, so a ticket of another
// organization answers not found, exactly like one that does not exist.
ticket require(db::connection& db, const http::context& ctx) {
  auto t = find(db, ctx.caller().organization_id, ctx.param("id"));
  if (!t) throw http::not_found("Ticket not found");
  return *t;
}

// Falls back to "a former member" when the lookup finds no membership, so timeline and audit text
// can still be written for an assignee who is gone.
std::string member_name(db::connection& db, const std::string& organization_id,
                        const std::string& membership_id) {
  auto m = team::find_member(db, organization_id, membership_id);
  return m ? m->display_name : "a former member";
}

// A null membership reads "Unassigned"; otherwise the text is "Assigned to " followed by the
// member's display name, or the former-member fallback.
std::string assignment_detail(db::connection& db, const std::string& organization_id,
                              const std::optional<std::string>& membership_id) {
  return membership_id ? "Assigned to " + member_name(db, organization_id, *membership_id)
                       : std::string("Unassigned");
}

// The common shape of every ticket audit event: scoped to the ticket's own organization, labelled
// with its ticket_number, with the caller as actor. Callers then add changes, metadata or a level.
audit::event ticket_event(const http::context& ctx, const ticket& t, std::string action,
                          std::string summary) {
  return {.organization_id = t.organization_id,
          .by = audit::actor_of(ctx.caller()),
          .action = std::move(action),
          .entity_type = "ticket",
          .entity_id = t.id,
          .entity_label = t.ticket_number,
          .summary = std::move(summary)};
}

// Records one line of the ticket's timeline, by the caller, now.
void timeline(db::connection& db, const http::context& ctx, const ticket& t, std::string what,
              std::optional<std::string> detail, const std::string& now) {
  // Each line gets a fresh id and the caller's user id. Handlers pass the same now they put in
  // updated_at, so the timeline and the record agree.
  add_event(db, t.id,
            {ids::random_id(), std::move(what), std::move(detail), ctx.caller().user_id, now});
}

// A vocabulary word as a list filter; "all" (what the client's selects start with) is none.
std::optional<std::string> query_vocabulary(const httplib::Request& req, const char* name,
                                            std::initializer_list<std::string_view> allowed) {
  // The "all" check comes before query_choice, so "all" is never validated against the allowed
  // words; any other value is checked against the given list, such as statuses.
  if (http::query_text(req, name) == "all") return std::nullopt;
  return http::query_choice(req, name, allowed);
}

std::optional<std::string> query_id(const httplib::Request& req, const char* name) {
  // Unlike the vocabulary filters, an id is passed on as given, with no check here that it names
  // anything; an absent parameter stays absent.
  auto id = http::query_text(req, name);
  if (id == "all") return std::nullopt;
  return id;
}

// Moves the ticket and sets the times that go with where it lands.
void move_to(ticket& t, const std::string& target, const std::string& now) {
  // Only resolved, closed and reopened touch the times. For example, resolved to closed keeps
  // resolved_at and adds closed_at, reopened clears both, and in_progress leaves them as they
  // were. This does not check may_move; callers must do that first.
  t.status = target;
  if (target == "resolved") t.resolved_at = now;
  if (target == "closed") t.closed_at = now;
  if (target == "reopened") {
    t.resolved_at.reset();
    t.closed_at.reset();
  }
}

// The action is chosen by where the ticket lands, not where it came from. For example,
// waiting_on_customer to in_progress gives ticket.status_changed with a summary ending "to In
// progress.".
audit::event status_event(const http::context& ctx, const ticket& before, const ticket& after) {
  const auto& who = ctx.caller().display_name;
  const auto& number = after.ticket_number;
  audit::event e = [&] {
    if (after.status == "resolved")
      return ticket_event(ctx, after, "ticket.resolved",
                          who + " resolved the ticket " + number + ".");
    if (after.status == "closed") {
      auto closed =
          ticket_event(ctx, after, "ticket.closed", who + " closed the ticket " + number + ".");
      // Only closing is raised to warning; the other actions keep the event's default level.
      closed.level = audit::severity::warning;
      return closed;
    }
    if (after.status == "reopened")
      return ticket_event(ctx, after, "ticket.reopened",
                          who + " reopened the ticket " + number + ".");
    return ticket_event(
        ctx, after, "ticket.status_changed",
        who + " moved the ticket " + number + " to " + label_of(after.status) + ".");
  }();
  // Every variant records the same single status change, from before to after.
  e.changes = {{"status", before.status, after.status}};
  return e;
}

// ---- Handlers ----------------------------------------------------------------------------

void list_tickets(http::context& ctx) {
  const auto& req = ctx.req;
  // Each filter is optional: an absent parameter or "all" adds no condition, and search falls back
  // to empty text.
  list_query q;
  q.search = http::query_text(req, "search").value_or("");
  q.status = query_vocabulary(req, "status", statuses);
  q.priority = query_vocabulary(req, "priority", priorities);
  q.category = query_vocabulary(req, "category", categories);
  q.assigned_membership_id = query_id(req, "assigned_membership_id");
  q.customer_id = query_id(req, "customer_id");
  q.page = http::read_page(req, 20, 100);

  auto db = ctx.app.db.acquire();
  // Rows are sent without description, notes or timeline (to_json with full false), and the
  // envelope carries the total alongside the page that was asked for.
  auto page = list(*db, ctx.caller().organization_id, q);
  ctx.send(
      http::paged(http::items_of(page.items, [](const ticket& t) { return to_json(t, false); }),
                  page.total, q.page));
}

void get_ticket(http::context& ctx) {
  auto db = ctx.app.db.acquire();
  ctx.send(to_json(require(*db, ctx)));
}

void create_ticket(http::context& ctx) {
  const auto body = ctx.body();
  const auto& org = ctx.caller().organization_id;

  ticket t;
  // The source is read before the permission check because it decides which key may stand in for
  // tickets.create; an absent source means "manual".
  t.source = body.choice("source", sources, "manual");
  // The inbox's and the order screen's "Create ticket" open to those who may raise a ticket
  // from there, without the right to open tickets from the ticket list.
  const bool from_elsewhere = t.source == "inbox" || t.source == "order";
  // For example, a caller holding only inbox.create_ticket may create from source "inbox" or
  // "order" but not "manual". When neither path holds, require_key throws forbidden naming
  // tickets.create.
  if (!ctx.caller().can("tickets.create") &&
      !(from_elsewhere && ctx.caller().can("inbox.create_ticket")))
    require_key(ctx, "tickets.create");
  t.organization_id = org;
  t.title = read_title(body);
  t.description = read_description(body);
  t.priority = body.choice("priority", priorities, "normal");
  t.category = body.choice("category", categories, "general");
  t.due_at = read_due(body);

  // The linked ids are checked against the caller's organization by read_* helpers that need a
  // connection, so these reads come after the plain field reads.
  auto db = ctx.app.db.acquire();
  t.order_id = read_order(*db, org, body);
  t.customer_id = read_customer(*db, org, body);
  t.conversation_id = read_conversation(*db, org, body);
  // Setting an assignee at creation needs tickets.assign on top of the create right; a body
  // without the field leaves the ticket unassigned.
  if (body.given("assigned_membership_id")) {
    require_key(ctx, "tickets.assign");
    t.assigned_membership_id = read_member(*db, org, body, "assigned_membership_id");
  }

  // One timestamp serves created_at, updated_at and both timeline lines, so they compare equal.
  const auto now = iso_time_ms(ctx.app.clock.now_ms());
  t.id = ids::random_id();
  t.created_by_user_id = ctx.caller().user_id;
  t.created_at = t.updated_at = now;

  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    // The number is taken from the per-organization counter inside the same transaction as the
    // insert.
    t.number = next_number(*db, org);
    t.ticket_number = number_text(t.number);
    insert(*db, t);
    timeline(*db, ctx, t, "created", "Created by " + ctx.caller().display_name, now);
    // An assignee given at creation gets its own "assigned" line after "created", with the same
    // time.
    if (t.assigned_membership_id)
      timeline(*db, ctx, t, "assigned", assignment_detail(*db, org, t.assigned_membership_id), now);
    auto e = ticket_event(ctx, t, "ticket.created",
                          ctx.caller().display_name + " created the ticket " + t.ticket_number +
                              " \"" + t.title + "\".");
    e.metadata = {{"source", t.source}, {"priority", t.priority}, {"category", t.category}};
    return e;
  });
  // The reply rereads the stored row rather than echoing t, so it carries what find fills in, such
  // as customer_name, which this handler never sets. The ticket_created automation runs only after
  // the reply is sent.
  ctx.send(to_json(*find(*db, org, t.id)), 201);
  automations::observe(ctx.app, *db, org, "ticket_created", "ticket", t.id, t.ticket_number);
}

// After a change committed: the automations of what it did to priority and status.
void observe_change(http::context& ctx, db::connection& db, const ticket& before,
                    const ticket& after) {
  // Compares the stored before and after copies. A changed priority fires ticket_priority_changed,
  // and only a move into resolved fires ticket_resolved.
  if (after.priority != before.priority)
    automations::observe(ctx.app, db, after.organization_id, "ticket_priority_changed", "ticket",
                         after.id, after.ticket_number);
  if (after.status == "resolved" && before.status != "resolved")
    automations::observe(ctx.app, db, after.organization_id, "ticket_resolved", "ticket", after.id,
                         after.ticket_number);
}

// Names every field the body holds that a PATCH may not change.
void refuse_unchangeable(const http::body& body) {
  // The first field outside this list fails the whole request. For example, a body holding source
  // throws invalid_field for source before anything is read or written.
  static const std::vector<std::string> changeable{
      "title", "description", "priority", "category", "due_at", "assigned_membership_id", "status"};
  for (const auto& field : body.fields()) {
    if (std::find(changeable.begin(), changeable.end(), field) != changeable.end()) continue;
    throw http::invalid_field(field, "cannot be changed through this call");
  }
}

void update_ticket(http::context& ctx) {
  const auto body = ctx.body();
  const auto& org = ctx.caller().organization_id;
  // This runs first, so an unknown field is refused before any permission check or database read.
  refuse_unchangeable(body);
  // The target's key before anything else, the workflow once the ticket is read.
  std::optional<std::string> target;
  // The status key is checked before the database is touched. Whether the move is allowed from the
  // current status can only be known once the ticket is read inside the transaction.
  if (body.has("status")) {
    target = body.choice("status", statuses);
    require_key(ctx, key_for_target(*target));
  }
  // Each optional stays empty when the body does not name its field, so the comparisons below
  // apply only to fields the body sent.
  const auto title = body.has("title") ? std::optional(read_title(body)) : std::nullopt;
  const auto description =
      body.has("description") ? std::optional(read_description(body)) : std::nullopt;
  const auto priority =
      body.has("priority") ? std::optional(body.choice("priority", priorities)) : std::nullopt;
  const auto category =
      body.has("category") ? std::optional(body.choice("category", categories)) : std::nullopt;
  // due is applied below only when the body has due_at; in that case an empty due clears the
  // stored due time.
  const auto due = read_due(body);

  auto db = ctx.app.db.acquire();
  // "Set to nobody" (null) is a value of its own: the outer optional says whether the
  // body names an agent at all.
  std::optional<std::optional<std::string>> assignee;
  // read_member resolves the value within the organization before the transaction opens.
  if (body.has("assigned_membership_id"))
    assignee.emplace(read_member(*db, org, body, "assigned_membership_id"));

  ticket answer;
  ticket prior;
  audit::in_transaction(*db, ctx.app.clock, [&] {
    std::vector<audit::event> events;
    // prior is kept outside the lambda so observe_change can compare after the reply. The ticket
    // is read inside the transaction so the checks below see its current state.
    const auto before = prior = require(*db, ctx);
    auto after = before;
    const auto now = iso_time_ms(ctx.app.clock.now_ms());
    // This is thrown inside the transaction, before any save. For example, a closed ticket asked
    // to go to in_progress answers conflict with refused_move's text.
    if (target && !may_move(before.status, *target))
      throw http::conflict(refused_move(before.status, *target));
    // tickets.assign is demanded only when the assignee really changes, so sending the current
    // assignee back needs no extra key.
    if (assignee && *assignee != before.assigned_membership_id) require_key(ctx, "tickets.assign");

    std::vector<audit::field_change> changes;
    std::vector<std::string> names;
    // A field counts only when it differs from the stored value. changes feeds the audit trail,
    // and names feeds the timeline's "updated" line.
    if (title && *title != before.title) {
      after.title = *title;
      changes.push_back({"title", before.title, after.title});
      names.push_back("title");
    }
    if (description && *description != before.description) {
      after.description = *description;
      // The text itself stays out of the trail: it may run long and hold anything.
      changes.push_back({"description", nullptr, nullptr});
      names.push_back("description");
    }
    if (category && *category != before.category) {
      after.category = *category;
      changes.push_back({"category", before.category, after.category});
      names.push_back("category");
    }
    if (body.has("due_at") && due != before.due_at) {
      after.due_at = due;
      changes.push_back({"due_at", optional_json(before.due_at), optional_json(after.due_at)});
      names.push_back("due time");
    }
    // Priority goes into the audit changes but not into names, because it gets its own
    // priority_changed timeline line below.
    const bool priority_moved = priority && *priority != before.priority;
    if (priority_moved) {
      after.priority = *priority;
      changes.push_back({"priority", before.priority, after.priority});
    }
    // Reassignment and status stay out of changes; each gets its own audit event and timeline
    // line.
    const bool reassigned = assignee && *assignee != before.assigned_membership_id;
    if (reassigned) after.assigned_membership_id = *assignee;
    if (target) move_to(after, *target, now);

    // A body whose values all equal the stored ones writes nothing, not even updated_at, and
    // returns no events. A status target always means a real move, because may_move lists no move
    // from a status to itself.
    if (changes.empty() && !reassigned && !target) {
      answer = before;  // nothing to write: no timeline line, no event
      return events;
    }
    after.updated_at = now;
    save(*db, after);

    const auto& who = ctx.caller().display_name;
    if (!names.empty()) {
      // For example, names {title, category, due time} gives "Changed title, category and due
      // time"; two names are joined by " and " alone.
      std::string detail = "Changed ";
      for (std::size_t i = 0; i < names.size(); ++i)
        detail += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
      timeline(*db, ctx, after, "updated", detail, now);
    }
    if (priority_moved)
      timeline(*db, ctx, after, "priority_changed",
               label_of(before.priority) + " → " + label_of(after.priority), now);
    // At most three events come out of one PATCH, in the order updated, assigned, status.
    if (!changes.empty()) {
      auto e = ticket_event(ctx, after, "ticket.updated",
                            who + " updated the ticket " + after.ticket_number + ".");
      e.changes = std::move(changes);
      events.push_back(std::move(e));
    }
    if (reassigned) {
      const auto detail = assignment_detail(*db, org, after.assigned_membership_id);
      timeline(*db, ctx, after, "assigned", detail, now);
      auto e = ticket_event(
          ctx, after, "ticket.assigned",
          who + " changed who handles the ticket " + after.ticket_number + ": " + detail + ".");
      e.changes = {{"assigned_membership_id", optional_json(before.assigned_membership_id),
                    optional_json(after.assigned_membership_id)}};
      events.push_back(std::move(e));
    }
    if (target) {
      timeline(*db, ctx, after, "status_changed",
               label_of(before.status) + " → " + label_of(after.status), now);
      events.push_back(status_event(ctx, before, after));
    }
    // The reply and observe_change both use this reread row, so they reflect what save stored.
    answer = *find(*db, org, before.id);
    return events;
  });
  ctx.send(to_json(answer));
  // This runs after the reply. On the no-change path prior and answer are the same ticket, so
  // nothing is observed.
  observe_change(ctx, *db, prior, answer);
}

void assign_ticket(http::context& ctx) {
  const auto body = ctx.body();
  const auto& org = ctx.caller().organization_id;
  // The key must be present in the body; a null value is accepted and leaves the ticket
  // unassigned.
  if (!body.has("membership_id"))
    throw http::invalid_field("membership_id", "is required (null leaves the ticket unassigned)");
  auto db = ctx.app.db.acquire();
  const auto assignee = read_member(*db, org, body, "membership_id");
  ticket answer;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    const auto before = require(*db, ctx);
    // Assigning the current assignee again changes nothing: there is no save and no timeline line,
    // and returning nullopt records no audit event.
    if (before.assigned_membership_id == assignee) {
      answer = before;  // already so: nothing is recorded
      return std::nullopt;
    }
    auto after = before;
    const auto now = iso_time_ms(ctx.app.clock.now_ms());
    after.assigned_membership_id = assignee;
    after.updated_at = now;
    save(*db, after);
    const auto detail = assignment_detail(*db, org, assignee);
    timeline(*db, ctx, after, "assigned", detail, now);
    auto e = ticket_event(ctx, after, "ticket.assigned",
                          ctx.caller().display_name + " changed who handles the ticket " +
                              after.ticket_number + ": " + detail + ".");
    e.changes = {{"assigned_membership_id", optional_json(before.assigned_membership_id),
                  optional_json(after.assigned_membership_id)}};
    // Unlike set_status and update_ticket, assignment triggers no automations after the reply.
    answer = *find(*db, org, before.id);
    return e;
  });
  ctx.send(to_json(answer));
}

void set_status(http::context& ctx) {
  const auto body = ctx.body();
  const auto target = body.choice("status", statuses);
  // The route requires only tickets.view; the key is chosen from the target. For example, resolved
  // needs tickets.resolve and in_progress needs tickets.edit.
  require_key(ctx, key_for_target(target));
  auto db = ctx.app.db.acquire();
  ticket answer;
  ticket prior;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    const auto before = prior = require(*db, ctx);
    // Asking for the current status is refused as well, because may_move lists no move from a
    // status to itself.
    if (!may_move(before.status, target)) throw http::conflict(refused_move(before.status, target));
    auto after = before;
    const auto now = iso_time_ms(ctx.app.clock.now_ms());
    move_to(after, target, now);
    after.updated_at = now;
    save(*db, after);
    timeline(*db, ctx, after, "status_changed",
             label_of(before.status) + " → " + label_of(after.status), now);
    answer = *find(*db, before.organization_id, before.id);
    return status_event(ctx, before, after);
  });
  ctx.send(to_json(answer));
  observe_change(ctx, *db, prior, answer);
}

void add_ticket_note(http::context& ctx) {
  // The note is read and checked before a connection is taken.
  const auto text = read_note(ctx.body());
  auto db = ctx.app.db.acquire();
  note n;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    auto t = require(*db, ctx);
    const auto now = iso_time_ms(ctx.app.clock.now_ms());
    n = {ids::random_id(), text, ctx.caller().user_id, now};
    add_note(*db, t.id, n);
    // Saving the ticket here only bumps updated_at, so adding a note counts as a change to the
    // ticket.
    t.updated_at = now;
    save(*db, t);
    timeline(*db, ctx, t, "note_added", std::nullopt, now);
    auto e = ticket_event(ctx, t, "ticket.note_added",
                          ctx.caller().display_name + " added an internal note to the ticket " +
                              t.ticket_number + ".");
    // The audit trail keeps the note's id and its length as given by text::length, never its text.
    e.metadata = {{"note_id", n.id}, {"length", text::length(text)}};
    return e;
  });
  // The reply is built from n rather than reread, in the same shape as one entry of a full
  // ticket's notes.
  ctx.send({{"id", n.id},
            {"body", n.body},
            {"author_user_id", optional_json(n.author_user_id)},
            {"created_at", n.created_at}},
           201);
}

}  // namespace

// tags is always an empty array. With full false the list row stops here; full adds description,
// notes and timeline in the order the ticket holds them.
json to_json(const ticket& t, bool full) {
  json out{{"id", t.id},
           {"ticket_number", t.ticket_number},
           {"title", t.title},
           {"customer_id", optional_json(t.customer_id)},
           {"customer_name", optional_json(t.customer_name)},
           {"conversation_id", optional_json(t.conversation_id)},
           {"order_id", optional_json(t.order_id)},
           {"source", t.source},
           {"status", t.status},
           {"priority", t.priority},
           {"category", t.category},
           {"assigned_membership_id", optional_json(t.assigned_membership_id)},
           {"created_by_user_id", optional_json(t.created_by_user_id)},
           {"created_at", t.created_at},
           {"updated_at", t.updated_at},
           {"resolved_at", optional_json(t.resolved_at)},
           {"closed_at", optional_json(t.closed_at)},
           {"due_at", optional_json(t.due_at)},
           {"tags", json::array()}};
  if (!full) return out;
  out["description"] = t.description;
  auto notes = json::array();
  for (const auto& n : t.notes)
    notes.push_back({{"id", n.id},
                     {"body", n.body},
                     {"author_user_id", optional_json(n.author_user_id)},
                     {"created_at", n.created_at}});
  auto events = json::array();
  for (const auto& e : t.timeline)
    events.push_back({{"id", e.id},
                      {"event", e.event},
                      {"detail", optional_json(e.detail)},
                      {"actor_user_id", optional_json(e.actor_user_id)},
                      {"created_at", e.created_at}});
  out["notes"] = std::move(notes);
  out["timeline"] = std::move(events);
  return out;
}

void register_routes(http::router& r) {
  // A route's guard is only the first check: create_ticket, update_ticket and set_status demand
  // further keys once they have read the body.
  r.get("/api/v1/tickets", http::needs("tickets.view"), list_tickets);
  // tickets.create, or inbox.create_ticket for a ticket raised from a conversation or an
  // order: the handler decides once it has read the source.
  r.post("/api/v1/tickets", http::signed_in(), create_ticket);
  r.get("/api/v1/tickets/{id}", http::needs("tickets.view"), get_ticket);
  r.patch("/api/v1/tickets/{id}", http::needs("tickets.edit"), update_ticket);
  r.post("/api/v1/tickets/{id}/assign", http::needs("tickets.assign"), assign_ticket);
  // The route lets any reader in; the status asked for decides which key the move needs.
  r.post("/api/v1/tickets/{id}/status", http::needs("tickets.view"), set_status);
  r.post("/api/v1/tickets/{id}/notes", http::needs("tickets.edit"), add_ticket_note);
}

}  // namespace corvel::tickets
