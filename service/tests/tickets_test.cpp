// Tickets on the real service: numbering (under concurrent creates too), the status workflow
// and the key each move needs, assignment, notes and edits with their timeline and audit
// events, refused input that writes nothing, filters and search on indexes, and scoping.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <tuple>

#include "domains/tickets/repository.hpp"
#include "support/calls.hpp"
#include "util/clock.hpp"

namespace corvel::testing {
namespace {

// Every ticket route is built on this path, and every_page adds its query to it.
const std::string list = "/api/v1/tickets";

// All six statuses. The workflow test pairs each with each, giving 36 moves on each of two routes.
const std::vector<std::string> statuses{"open",     "in_progress", "waiting_on_customer",
                                        "resolved", "closed",      "reopened"};

// The moves a ticket may make, written out here rather than taken from the service.
const std::set<std::pair<std::string, std::string>> allowed{
    {"open", "in_progress"},
    {"open", "resolved"},
    {"reopened", "in_progress"},
    {"reopened", "resolved"},
    {"in_progress", "waiting_on_customer"},
    {"in_progress", "resolved"},
    {"waiting_on_customer", "in_progress"},
    {"waiting_on_customer", "resolved"},
    {"resolved", "closed"},
    {"resolved", "reopened"},
    {"closed", "reopened"},
};

// A legal way from open to each status.
std::vector<std::string> path_to(const std::string& status) {
  // Each list holds the steps after open, using only moves in allowed. For example, closed needs
  // open → resolved → closed. Any other status, open included, gives an empty path and leaves the
  // ticket open.
  if (status == "in_progress") return {"in_progress"};
  if (status == "waiting_on_customer") return {"in_progress", "waiting_on_customer"};
  if (status == "resolved") return {"resolved"};
  if (status == "closed") return {"resolved", "closed"};
  if (status == "reopened") return {"resolved", "reopened"};
  return {};
}

// These are the labels the service writes in timeline details and in 409 messages. at() fails the
// test with an exception for a status missing from the map.
std::string label(const std::string& status) {
  static const std::map<std::string, std::string> labels{
      {"open", "Open"},
      {"in_progress", "In progress"},
      {"waiting_on_customer", "Waiting on customer"},
      {"resolved", "Resolved"},
      {"closed", "Closed"},
      {"reopened", "Reopened"}};
  return labels.at(status);
}

std::string customer_named(const test_service& t, const std::string& token,
                           const std::string& name) {
  // The search may return several customers; the loop keeps only an exact display_name match and
  // returns its id.
  auto body = expect(t, 200, "GET", "/api/v1/customers?search=" + encoded(name), token);
  for (const auto& c : body["items"])
    if (c["display_name"] == name) return c["id"];
  ADD_FAILURE() << "no customer " << name;
  return {};
}

// A new ticket, moved by the owner to the given status.
json ticket_in(const test_service& t, const std::string& owner_token, const std::string& status,
               const std::string& title = "Sofa legs wobble") {
  // The ticket is created with a title only, so it starts open.
  auto ticket = expect(t, 201, "POST", list, owner_token, {{"title", title}});
  const auto path = list + "/" + ticket["id"].get<std::string>();
  // Each step goes through /status with the owner's token. The result is the ticket as the last
  // step left it, or as created when the path is empty.
  for (const auto& step : path_to(status))
    ticket = expect(t, 200, "POST", path + "/status", owner_token, {{"status", step}});
  return ticket;
}

// Every ticket the list answers for this query, walking all its pages.
std::vector<json> every_page(const test_service& t, const std::string& token,
                             const std::string& query) {
  std::vector<json> all;
  // Pages of 100 are the most the list allows, since 101 is refused. The loop stops once page
  // reaches the page count, so an answer with no pages stops after the first request.
  for (int page = 1;; ++page) {
    auto body = expect(t, 200, "GET",
                       list + "?" + query + "&page_size=100&page=" + std::to_string(page), token);
    for (const auto& item : body["items"]) all.push_back(item);
    if (page >= body["pages"].get<int>()) break;
  }
  return all;
}

TEST(Tickets, CreatedTicketsTakeTheNextNumberAndReadBackWhole) {
  test_service t;
  const auto token = t.sign_in(manager).access_token;
  const auto mary = customer_named(t, token, "Mary Wambui");
  // The next number is expected to be seeded + 1, which holds only while the seeded tickets are
  // numbered 1 to seeded with no gaps.
  const auto seeded = expect(t, 200, "GET", list, token)["total"].get<int>();
  const auto kiprono = membership_of(t, agent);
  const auto order = expect(t, 200, "GET", "/api/v1/orders?page_size=1", token)["items"][0]["id"];

  // The title is trimmed, and the "closed" status in the body is ignored. The due time with an
  // offset is stored in UTC: 11:15 at +03:00 reads back as 08:15Z with milliseconds.
  auto created = expect(t, 201, "POST", list, token,
                        {{"title", "  Kikoi throw frayed at the edge "},
                         {"description", "Frayed after the first wash.\nPhotos on WhatsApp."},
                         {"customer_id", mary},
                         {"order_id", order},
                         {"source", "inbox"},
                         {"priority", "high"},
                         {"category", "complaint"},
                         {"assigned_membership_id", kiprono},
                         {"due_at", "2026-03-02T11:15:00+03:00"},
                         {"status", "closed"}});
  // number_text gives the printed form of a ticket number, TKT-000001 for 1.
  EXPECT_EQ(created["ticket_number"], tickets::number_text(seeded + 1));
  EXPECT_EQ(created["title"], "Kikoi throw frayed at the edge");
  EXPECT_EQ(created["description"], "Frayed after the first wash.\nPhotos on WhatsApp.");
  EXPECT_EQ(created["customer_name"], "Mary Wambui");
  EXPECT_EQ(created["order_id"], order);
  EXPECT_EQ(created["status"], "open");  // whatever the body says
  EXPECT_EQ(created["assigned_membership_id"], kiprono);
  EXPECT_EQ(created["due_at"], "2026-03-02T08:15:00.000Z");
  EXPECT_EQ(created["tags"], json::array());
  EXPECT_EQ(created["notes"], json::array());
  for (const char* field : {"resolved_at", "closed_at", "conversation_id"})
    EXPECT_TRUE(created[field].is_null()) << field;
  // The timeline lists newest first: [1] is the creation and [0] is the assignment made with it.
  ASSERT_EQ(created["timeline"].size(), 2u);
  EXPECT_EQ(created["timeline"][1]["event"], "created");
  EXPECT_EQ(created["timeline"][0]["detail"], "Assigned to Kiprono Kibet");

  // Defaults, and the row the list shows: everything but description, notes and timeline.
  auto plain = expect(t, 201, "POST", list, token, {{"title", "Catalogue request"}});
  EXPECT_EQ(plain["ticket_number"], tickets::number_text(seeded + 2));
  // Left out on create: description reads back empty, source is manual, priority normal and
  // category general, and there is no customer.
  EXPECT_EQ(plain["description"], "");
  EXPECT_EQ(plain["source"], "manual");
  EXPECT_EQ(plain["priority"], "normal");
  EXPECT_EQ(plain["category"], "general");
  EXPECT_TRUE(plain["customer_name"].is_null());
  // The list is newest first, so with two items on the page, [0] is the plain ticket and [1] is
  // the one created above.
  const auto row = expect(t, 200, "GET", list + "?page_size=2", token)["items"][1];
  auto full = expect(t, 200, "GET", list + "/" + created["id"].get<std::string>(), token);
  // The list row carries every field of the detail except description, notes and timeline, so the
  // detail with those removed must equal the row exactly.
  for (const char* field : {"description", "notes", "timeline"}) {
    EXPECT_FALSE(row.contains(field)) << field;
    full.erase(field);
  }
  EXPECT_EQ(row, full);

  // Audit events list newest first, so [1] is the first ticket's creation, labelled with its
  // ticket number.
  auto events = audit_of(t, token, "ticket.created");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1]["entity_type"], "ticket");
  EXPECT_EQ(events[1]["entity_id"], created["id"]);
  EXPECT_EQ(events[1]["entity_label"], created["ticket_number"]);

  // Each organization counts from one.
  const auto other = register_other(t);
  // Numbering is kept per organization, so a new organization's first ticket is TKT-000001.
  EXPECT_EQ(expect(t, 201, "POST", list, other.access_token, {{"title", "First"}})["ticket_number"],
            "TKT-000001");
}

TEST(Tickets, NumbersStayDistinctUnderConcurrentCreates) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  const auto seeded = expect(t, 200, "GET", list, token)["total"].get<int>();
  // Six workers of eight creates each issue 48 numbers.
  constexpr int threads = 6, each = 8;
  std::vector<std::vector<std::string>> numbers(threads);
  std::vector<std::thread> workers;
  for (int w = 0; w < threads; ++w)
    workers.emplace_back([&, w] {
      for (int i = 0; i < each; ++i) {
        auto res = call(t, "POST", list, token, {{"title", "Rush " + std::to_string(i)}});
        // A failed or refused create is skipped, so it shows up as a short vector in the size
        // check rather than a crash.
        if (res && res->status == 201) numbers[w].push_back(body_of(res)["ticket_number"]);
      }
    });
  for (auto& w : workers) w.join();
  std::set<std::string> issued;
  for (const auto& mine : numbers) {
    EXPECT_EQ(mine.size(), static_cast<std::size_t>(each));
    // String order matches number order here because numbers are zero-padded to one width, as
    // TKT-000001 shows.
    EXPECT_TRUE(std::is_sorted(mine.begin(), mine.end()));  // each caller sees them rise
    issued.insert(mine.begin(), mine.end());
  }
  std::set<std::string> expected;
  for (int n = seeded + 1; n <= seeded + threads * each; ++n)
    expected.insert(tickets::number_text(n));
  // The issued set must be exactly seeded + 1 through seeded + 48: no number twice and none
  // skipped.
  EXPECT_EQ(issued, expected);
}

TEST(Tickets, EveryMoveOutsideTheWorkflowIsRefusedAndChangesNothing) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  // Each of the 72 cases starts from a fresh ticket, so one move never changes the start of the
  // next.
  for (const auto& from : statuses)
    for (const auto& to : statuses)
      for (const std::string route : {"status", "patch"}) {
        const auto start = ticket_in(t, token, from);
        ASSERT_EQ(start["status"], from);
        const auto path = list + "/" + start["id"].get<std::string>();
        const auto audit_before = t.count("audit_events");
        // Moving the clock makes a taken move's updated_at strictly later than the start's, and a
        // refused move shows no change at all.
        t.app().clock.advance(1);
        auto res = route == "status" ? call(t, "POST", path + "/status", token, {{"status", to}})
                                     : call(t, "PATCH", path, token, {{"status", to}});
        const auto after = expect(t, 200, "GET", path, token);
        const auto what = route + ": " + from + " → " + to;
        // A taken move answers 200, lands on the target, puts a status_changed entry with both
        // labels at the head of the timeline, and writes exactly one audit event.
        if (allowed.contains({from, to})) {
          EXPECT_EQ(res->status, 200) << what << " " << res->body;
          EXPECT_EQ(after["status"], to) << what;
          EXPECT_GT(after["updated_at"], start["updated_at"]) << what;
          EXPECT_EQ(after["timeline"][0]["event"], "status_changed") << what;
          EXPECT_EQ(after["timeline"][0]["detail"], label(from) + " → " + label(to)) << what;
          EXPECT_EQ(t.count("audit_events"), audit_before + 1) << what;
          // The times that go with where it lands.
          EXPECT_EQ(after["resolved_at"].is_null(), !(to == "resolved" || to == "closed")) << what;
          EXPECT_EQ(after["closed_at"].is_null(), to != "closed") << what;
          // Each of these times is stamped at the same instant as the move's updated_at.
          if (to == "resolved") {
            EXPECT_EQ(after["resolved_at"], after["updated_at"]);
          }
          if (to == "closed") {
            EXPECT_EQ(after["closed_at"], after["updated_at"]);
          }
        } else {
          // Any pair not in allowed is refused, same-status moves such as open → open included.
          // The detail uses the labels, for example "A ticket that is Open cannot be moved to
          // Closed."
          EXPECT_EQ(res->status, 409) << what << " " << res->body;
          EXPECT_EQ(detail_of(res),
                    "A ticket that is " + label(from) + " cannot be moved to " + label(to) + ".")
              << what;
          EXPECT_EQ(after, start) << what;  // updated_at, times and timeline untouched
          EXPECT_EQ(t.count("audit_events"), audit_before) << what;
        }
      }
}

TEST(Tickets, EachTargetNeedsTheKeyOfItsButton) {
  test_service t;
  const auto owner_token = t.sign_in(owner).access_token;
  const auto agent_token = t.sign_in(agent).access_token;    // no tickets.close, no tickets.assign
  const auto viewer_token = t.sign_in(viewer).access_token;  // tickets.view only
  // A member holding only the view and edit keys: enough to start work, but not to resolve, close
  // or reopen.
  const auto editor = member_with(t, {"tickets.view", "tickets.edit"}, "editor@savannahome.co.ke");
  struct row {
    std::string who;
    std::string token;
    std::string from;
    std::string to;
    int status;  // on both routes
  };
  // Each row gives the answer expected on both the status route and PATCH. Every ticket is first
  // moved to from by the owner.
  const std::vector<row> rows{
      {"agent", agent_token, "open", "in_progress", 200},
      {"agent", agent_token, "in_progress", "waiting_on_customer", 200},
      {"agent", agent_token, "waiting_on_customer", "resolved", 200},
      {"agent", agent_token, "resolved", "reopened", 200},
      {"agent", agent_token, "closed", "reopened", 200},
      {"agent", agent_token, "resolved", "closed", 403},
      // The key comes before the workflow: no close for the agent, legal or not.
      {"agent", agent_token, "open", "closed", 403},
      {"editor", editor.access_token, "open", "in_progress", 200},
      {"editor", editor.access_token, "in_progress", "resolved", 403},
      {"editor", editor.access_token, "closed", "reopened", 403},
      {"viewer", viewer_token, "open", "in_progress", 403},
      {"viewer", viewer_token, "open", "resolved", 403},
      {"owner", owner_token, "resolved", "closed", 200},
  };
  // The key each target status needs. Open has none because no move leads back to it.
  const std::map<std::string, std::string> keys{{"in_progress", "tickets.edit"},
                                                {"waiting_on_customer", "tickets.edit"},
                                                {"resolved", "tickets.resolve"},
                                                {"closed", "tickets.close"},
                                                {"reopened", "tickets.reopen"}};
  for (const auto& r : rows)
    for (const std::string route : {"status", "patch"}) {
      const auto start = ticket_in(t, owner_token, r.from);
      const auto path = list + "/" + start["id"].get<std::string>();
      auto res = route == "status" ? call(t, "POST", path + "/status", r.token, {{"status", r.to}})
                                   : call(t, "PATCH", path, r.token, {{"status", r.to}});
      const auto what = r.who + " " + route + ": " + r.from + " → " + r.to;
      EXPECT_EQ(res->status, r.status) << what << " " << res->body;
      // A 403 must name the missing key and leave the ticket exactly as the owner set it up.
      if (res->status == 403) {
        // The viewer meets the route's own key on PATCH; everyone else the target's.
        const auto key = r.who == "viewer" && route == "patch" ? "tickets.edit" : keys.at(r.to);
        EXPECT_NE(detail_of(res).find(key), std::string::npos) << what << " " << res->body;
        EXPECT_EQ(expect(t, 200, "GET", path, owner_token), start) << what;
      }
    }
  // Reading is all a viewer does; assigning needs its own key.
  const auto ticket = ticket_in(t, owner_token, "open");
  const auto path = list + "/" + ticket["id"].get<std::string>();
  EXPECT_EQ(call(t, "GET", path, viewer_token)->status, 200);
  EXPECT_EQ(call(t, "GET", list, viewer_token)->status, 200);
  EXPECT_EQ(call(t, "POST", list, viewer_token, {{"title", "x"}})->status, 403);
  EXPECT_EQ(call(t, "POST", path + "/notes", viewer_token, {{"body", "x"}})->status, 403);
  const auto kiprono = membership_of(t, agent);
  // Assigning through /assign, through PATCH, or with the create itself all need tickets.assign,
  // which the agent lacks.
  EXPECT_EQ(call(t, "POST", path + "/assign", agent_token, {{"membership_id", kiprono}})->status,
            403);
  auto patched = call(t, "PATCH", path, agent_token, {{"assigned_membership_id", kiprono}});
  EXPECT_EQ(patched->status, 403);
  EXPECT_NE(detail_of(patched).find("tickets.assign"), std::string::npos);
  EXPECT_EQ(
      call(t, "POST", list, agent_token, {{"title", "x"}, {"assigned_membership_id", kiprono}})
          ->status,
      403);
  // None of the refused calls above changed the ticket.
  EXPECT_EQ(expect(t, 200, "GET", path, owner_token), ticket);
}

TEST(Tickets, AssignmentNotesAndEditsWriteTimelineAndAuditOnce) {
  test_service t;
  const auto token = t.sign_in(manager).access_token;
  const auto ticket = ticket_in(t, token, "open");
  const auto id = ticket["id"].get<std::string>();
  const auto path = list + "/" + id;
  const auto kiprono = membership_of(t, agent);
  // This membership is suspended, so the rows below must refuse it as an assignee.
  const auto chebet = membership_of(t, "chebet@savannahome.co.ke");  // suspended

  auto assigned = expect(t, 200, "POST", path + "/assign", token, {{"membership_id", kiprono}});
  EXPECT_EQ(assigned["assigned_membership_id"], kiprono);
  EXPECT_EQ(assigned["timeline"][0]["detail"], "Assigned to Kiprono Kibet");
  // Assigning the member who already holds the ticket answers 200 and writes no event, which the
  // count of two below proves: one assign and one unassign.
  expect(t, 200, "POST", path + "/assign", token, {{"membership_id", kiprono}});  // already so
  auto unassigned = expect(t, 200, "POST", path + "/assign", token, {{"membership_id", nullptr}});
  EXPECT_TRUE(unassigned["assigned_membership_id"].is_null());
  EXPECT_EQ(unassigned["timeline"][0]["detail"], "Unassigned");
  auto assign_events = audit_of(t, token, "ticket.assigned");
  ASSERT_EQ(assign_events.size(), 2u);
  // The newest assigned event is the unassignment, going from the agent's membership to null.
  EXPECT_EQ(assign_events[0]["changes"][0],
            (json{{"field", "assigned_membership_id"}, {"before", kiprono}, {"after", nullptr}}));
  // A suspended member, a missing membership_id and a number in its place are each refused with
  // 422 naming membership_id.
  for (const auto& [body, detail] : {std::pair{json{{"membership_id", chebet}}, "membership_id:"},
                                     std::pair{json::object(), "membership_id:"},
                                     std::pair{json{{"membership_id", 5}}, "membership_id:"}}) {
    auto res = call(t, "POST", path + "/assign", token, body);
    EXPECT_EQ(res->status, 422) << body.dump();
    EXPECT_EQ(detail_of(res).rfind(detail, 0), 0u) << res->body;
  }

  // The note's outer spaces are trimmed while its inner newline is kept, and its author is
  // recorded.
  auto note = expect(t, 201, "POST", path + "/notes", token,
                     {{"body", "  Called her; the rider comes Thursday.\nShe agreed.  "}});
  EXPECT_EQ(note["body"], "Called her; the rider comes Thursday.\nShe agreed.");
  EXPECT_FALSE(note["author_user_id"].is_null());
  // The clock moves so the second note is strictly newer and sorts first.
  t.app().clock.advance(1);
  expect(t, 201, "POST", path + "/notes", token, {{"body", "Second note"}});
  auto noted = expect(t, 200, "GET", path, token);
  ASSERT_EQ(noted["notes"].size(), 2u);
  EXPECT_EQ(noted["notes"][0]["body"], "Second note");  // newest first
  EXPECT_EQ(noted["notes"][1], note);
  EXPECT_EQ(noted["timeline"][0]["event"], "note_added");
  EXPECT_EQ(audit_of(t, token, "ticket.note_added").size(), 2u);
  // An empty body, a blank body and one of 5001 characters are each refused.
  for (const auto& body :
       {json::object(), json{{"body", "  "}}, json{{"body", std::string(5001, 'x')}}})
    EXPECT_EQ(call(t, "POST", path + "/notes", token, body)->status, 422) << body.dump();

  // One PATCH: its fields in one ticket.updated, the priority on the timeline too, the move
  // as its own event.
  t.app().clock.advance(1);
  // Four fields in one PATCH: three are plain edits, and the status is a move checked by the
  // workflow.
  auto patched = expect(t, 200, "PATCH", path, token,
                        {{"title", "Sofa legs wobble (Amboseli)"},
                         {"priority", "urgent"},
                         {"due_at", "2026-04-01T09:00:00Z"},
                         {"status", "in_progress"}});
  EXPECT_EQ(patched["title"], "Sofa legs wobble (Amboseli)");
  EXPECT_EQ(patched["priority"], "urgent");
  EXPECT_EQ(patched["due_at"], "2026-04-01T09:00:00.000Z");
  EXPECT_EQ(patched["status"], "in_progress");
  std::vector<std::string> newest;
  // Timeline entries stamped at the PATCH's updated_at are the ones it wrote. They are sorted
  // because their order within one instant is not checked.
  for (const auto& e : patched["timeline"])
    if (e["created_at"] == patched["updated_at"]) newest.push_back(e["event"]);
  std::sort(newest.begin(), newest.end());
  EXPECT_EQ(newest, (std::vector<std::string>{"priority_changed", "status_changed", "updated"}));
  auto updated = audit_of(t, token, "ticket.updated");
  ASSERT_EQ(updated.size(), 1u);
  std::set<std::string> fields;
  for (const auto& c : updated[0]["changes"]) fields.insert(c["field"]);
  // The status is missing from ticket.updated because the move is recorded in its own
  // ticket.status_changed event.
  EXPECT_EQ(fields, (std::set<std::string>{"title", "priority", "due_at"}));
  EXPECT_EQ(audit_of(t, token, "ticket.status_changed").size(), 1u);

  // The same values again change nothing; null clears the due time.
  const auto audit_before = t.count("audit_events");
  // Sending the held values again returns the ticket unchanged and writes no event.
  EXPECT_EQ(expect(t, 200, "PATCH", path, token,
                   {{"title", "Sofa legs wobble (Amboseli)"}, {"priority", "urgent"}}),
            patched);
  EXPECT_EQ(t.count("audit_events"), audit_before);
  EXPECT_TRUE(expect(t, 200, "PATCH", path, token, {{"due_at", nullptr}})["due_at"].is_null());
  // Null unassigns through PATCH as through /assign.
  expect(t, 200, "PATCH", path, token, {{"assigned_membership_id", kiprono}});
  EXPECT_TRUE(expect(t, 200, "PATCH", path, token,
                     {{"assigned_membership_id", nullptr}})["assigned_membership_id"]
                  .is_null());

  // A refused field or an illegal move in the same body: nothing of it lands.
  const auto held = expect(t, 200, "GET", path, token);
  // Each body pairs a valid title with a refused part. The illegal move answers 409 and the rest
  // 422, and the detail starts with the refused field. The title must not land in any of them.
  for (const auto& [body, status, detail] :
       {std::tuple{json{{"title", "New"}, {"status", "closed"}}, 409, "A ticket that is"},
        std::tuple{json{{"title", "New"}, {"ticket_number", "TKT-1"}}, 422, "ticket_number:"},
        std::tuple{json{{"title", "New"}, {"customer_id", nullptr}}, 422, "customer_id:"},
        std::tuple{json{{"title", "New"}, {"due_at", "2026-04-01T09:00"}}, 422, "due_at:"},
        std::tuple{json{{"title", ""}}, 422, "title:"},
        std::tuple{json{{"priority", "soon"}}, 422, "priority:"},
        std::tuple{json{{"assigned_membership_id", chebet}}, 422, "assigned_membership_id:"}}) {
    auto res = call(t, "PATCH", path, token, body);
    EXPECT_EQ(res->status, status) << body.dump();
    EXPECT_EQ(detail_of(res).rfind(detail, 0), 0u) << res->body;
  }
  // The ticket equals its state before the refused bodies, so each body was refused as a whole.
  EXPECT_EQ(expect(t, 200, "GET", path, token), held);
}

TEST(Tickets, RefusedInputIsNamedAndWritesNothing) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  const auto other = register_other(t);
  // A customer and an order of the other organization. Referring to either from ours must be
  // refused as if it did not exist.
  const auto theirs = expect(t, 201, "POST", "/api/v1/customers", other.access_token,
                             {{"display_name", "Zawadi"}, {"primary_phone", "0712 000 999"}});
  const auto theirs_order =
      expect(t, 201, "POST", "/api/v1/orders", other.access_token, {{"customer_id", theirs["id"]}});
  const auto tickets_before = t.count("tickets");
  const auto audit_before = t.count("audit_events");
  const json ok = {{"title", "Rug in 200x300"}};
  // Builds the valid body with one field replaced, so each row is refused for that field alone.
  auto with = [&](const char* field, json value) {
    auto body = ok;
    body[field] = std::move(value);
    return body;
  };
  // Each row breaks one field: title missing, blank or 201 characters, description 10001
  // characters or not a string, values outside each list, ids that do not exist or belong to the
  // other organization, a deactivated member, and due times that are not full instants with a
  // zone.
  const std::vector<std::pair<json, std::string>> rows{
      {json::object(), "title:"},
      {with("title", "   "), "title:"},
      {with("title", std::string(201, 'a')), "title:"},
      {with("description", std::string(10001, 'a')), "description:"},
      {with("description", 3), "description:"},
      {with("source", "email"), "source:"},
      {with("priority", "medium"), "priority:"},
      {with("category", "billing"), "category:"},
      {with("customer_id", theirs["id"]), "customer_id:"},
      {with("customer_id", "no-such-customer"), "customer_id:"},
      {with("conversation_id", "no-such-conversation"), "conversation_id:"},
      {with("order_id", "SH-1042"), "order_id:"},
      {with("order_id", theirs_order["id"]), "order_id:"},
      {with("assigned_membership_id", membership_of(t, "juma@savannahome.co.ke")),
       "assigned_membership_id:"},                         // deactivated
      {with("due_at", "2026-03-02T08:15:00"), "due_at:"},  // no zone: which instant?
      {with("due_at", "2026-02-30T08:15:00Z"), "due_at:"},
      {with("due_at", "tomorrow"), "due_at:"},
      {with("due_at", 1767225600), "due_at:"},
  };
  for (const auto& [body, field] : rows) {
    auto res = call(t, "POST", list, token, body);
    EXPECT_EQ(res->status, 422) << body.dump();
    EXPECT_EQ(detail_of(res).rfind(field, 0), 0u) << body.dump() << " → " << res->body;
  }
  EXPECT_EQ(t.count("tickets"), tickets_before);
  EXPECT_EQ(t.count("audit_events"), audit_before);
  // A refused create spends no number.
  EXPECT_EQ(expect(t, 201, "POST", list, token, ok)["ticket_number"],
            tickets::number_text(tickets_before + 1));

  // Query filters are checked too: an unknown status, priority or category, page_size 101 and page
  // 0 are each refused with 422 naming the parameter.
  for (const auto& [query, field] :
       {std::pair{"?status=pending", "status:"}, std::pair{"?priority=medium", "priority:"},
        std::pair{"?category=billing", "category:"}, std::pair{"?page_size=101", "page_size:"},
        std::pair{"?page=0", "page:"}}) {
    auto res = call(t, "GET", list + query, token);
    EXPECT_EQ(res->status, 422) << query;
    EXPECT_EQ(detail_of(res).rfind(field, 0), 0u) << detail_of(res);
  }
}

TEST(Tickets, FiltersSearchAndPagesAnswerFromTheWholeList) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  // Wildcards of LIKE and the search index's syntax are plain text.
  const auto percent = expect(t, 201, "POST", list, token, {{"title", "Asks for 50% off_the rug"}});
  const auto everyone = every_page(t, token, "");
  ASSERT_GE(everyone.size(), 30u);
  // The full list is ordered newest first by created_at.
  for (std::size_t i = 1; i < everyone.size(); ++i)
    EXPECT_GE(everyone[i - 1]["created_at"], everyone[i]["created_at"]);  // newest first

  const auto kiprono = membership_of(t, agent);
  const auto wanjiku = customer_named(t, token, "Wanjiku Njoroge");
  // Lowercases byte by byte. Each char is cast to unsigned char before tolower, so bytes above 127
  // are passed safely.
  const auto lowered = [](std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  // The test's own model of search: a case-insensitive substring match in title, ticket number or
  // customer name. Fields that are not strings, such as a null customer name, are skipped.
  const auto holds = [&](const json& ticket, const std::string& text) {
    const auto needle = lowered(text);
    for (const char* field : {"title", "ticket_number", "customer_name"})
      if (ticket[field].is_string() &&
          lowered(ticket[field].get<std::string>()).find(needle) != std::string::npos)
        return true;
    return false;
  };
  // A query string paired with the predicate that picks out, from the full list, the tickets it
  // should return.
  struct filter {
    std::string query;
    std::function<bool(const json&)> keeps;
  };
  // The filters cover each filter alone and combined with others, search by word, by name, by the
  // oldest ticket's number and by digits, and the LIKE wildcards as plain text. With status=all
  // the predicate ignores status, so every status must be counted.
  const std::vector<filter> filters{
      {"status=in_progress", [](const json& x) { return x["status"] == "in_progress"; }},
      {"status=all&priority=urgent", [](const json& x) { return x["priority"] == "urgent"; }},
      {"category=delivery_issue", [](const json& x) { return x["category"] == "delivery_issue"; }},
      {"assigned_membership_id=" + kiprono + "&status=waiting_on_customer",
       [&](const json& x) {
         return x["assigned_membership_id"] == kiprono && x["status"] == "waiting_on_customer";
       }},
      {"customer_id=" + wanjiku, [&](const json& x) { return x["customer_id"] == wanjiku; }},
      {"search=MIRROR", [&](const json& x) { return holds(x, "mirror"); }},
      {"search=wambui", [&](const json& x) { return holds(x, "wambui"); }},
      {"search=" + everyone.back()["ticket_number"].get<std::string>(),
       [&](const json& x) { return x["id"] == everyone.back()["id"]; }},
      {"search=12", [&](const json& x) { return holds(x, "12"); }},
      {"search=" + encoded("%"), [&](const json& x) { return holds(x, "%"); }},
      {"search=" + encoded("f_t"), [&](const json& x) { return holds(x, "f_t"); }},
      {"search=" + encoded("50% off"), [&](const json& x) { return x["id"] == percent["id"]; }},
      {"search=mirror&status=in_progress",
       [&](const json& x) { return holds(x, "mirror") && x["status"] == "in_progress"; }},
  };
  for (const auto& f : filters) {
    // The expected count comes from the full list. It must be above zero so an empty answer cannot
    // pass trivially.
    const auto expected = std::count_if(everyone.begin(), everyone.end(), f.keeps);
    EXPECT_GT(expected, 0) << f.query;
    const auto found = every_page(t, token, f.query);
    EXPECT_EQ(static_cast<std::int64_t>(found.size()), expected) << f.query;
    for (const auto& x : found) EXPECT_TRUE(f.keeps(x)) << f.query << ": " << x["title"];
    // The total on a five-item page must equal the full count, so total counts the whole result,
    // not the page.
    EXPECT_EQ(expect(t, 200, "GET", list + "?page_size=5&" + f.query, token)["total"], expected)
        << f.query;
  }
  // Quotes, OR, NEAR(...) and * match nothing and are not read as search syntax, as do a non-ASCII
  // word and nonsense. Each must answer 200 with total 0.
  for (const std::string odd : {"\"", "a\" OR \"b", "NEAR(x y)", "*", "ñandú", "zzzqqq"})
    EXPECT_EQ(expect(t, 200, "GET", list + "?search=" + encoded(odd), token)["total"], 0) << odd;

  // Pages of a search past its end still carry the total.
  auto beyond = expect(t, 200, "GET", list + "?search=delivery&page=50", token);
  EXPECT_TRUE(beyond["items"].empty());
  EXPECT_GT(beyond["total"], 0);
}

TEST(Tickets, ListPathsWalkIndexesNotTables) {
  test_service t;
  const auto org = demo_organization_id(t);
  auto db = t.app().db.acquire();
  forget_statistics(*db);
  // Ten queries: [0] has no filter, and the others use each filter alone or combined. The ids "m"
  // and "c" need not exist, because only the query plan is read.
  std::vector<tickets::list_query> queries(10);
  queries[1].status = "open";
  queries[2].assigned_membership_id = "m";
  queries[3].assigned_membership_id = "m";
  queries[3].status = "open";
  queries[4].priority = "high";
  queries[5].category = "complaint";
  queries[6].customer_id = "c";
  queries[7].search = "mirror";
  queries[8].search = "12";
  queries[9].search = "wambui";
  queries[9].status = "open";
  for (const auto& q : queries) {
    // Both the count statement and the page statement are planned with the same arguments bound in
    // order.
    const auto sql = tickets::build_list(org, q);
    for (const auto& statement : {sql.count, sql.page}) {
      auto plan = db->prepare("EXPLAIN QUERY PLAN " + statement);
      for (std::size_t i = 0; i < sql.args.size(); ++i)
        plan.bind(static_cast<int>(i + 1), sql.args[i]);
      while (plan.step()) {
        // Column 3 of SQLite's EXPLAIN QUERY PLAN output is the readable detail of each step.
        const auto detail = plan.text(3);
        // A SCAN is a pass over a whole table or index: only the search indexes (whose "scan"
        // is the lookup of the MATCH), the matches they found ("found") and a search's page of
        // sorted keys ("top") may be read that way.
        const bool matches = detail == "SCAN found" || detail == "SCAN top" ||
                             detail.rfind("SCAN (subquery", 0) == 0;
        // Any other SCAN must be a pass over a virtual table, the full-text index. A SCAN of a
        // plain table fails the test.
        if (detail.rfind("SCAN", 0) == 0 && !matches) {
          EXPECT_NE(detail.find("VIRTUAL TABLE"), std::string::npos)
              << detail << "\n  in " << statement;
        }
      }
    }
  }
}

// What a new user meets: the demo desk holds every status, priority and category, work for
// each agent and some for nobody, tickets past their due time, and tickets from the inbox.
TEST(Tickets, DemoDeskShowsEveryKindOfTicket) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  // Every demo ticket, gathered from all pages.
  const auto demo = every_page(t, token, "");
  ASSERT_GE(demo.size(), 25u);
  std::map<std::string, std::set<std::string>> seen;
  // now is in the same ISO form as due_at, so the two compare as strings.
  const auto now = iso_time_ms(t.app().clock.now_ms());
  int overdue = 0, inbox = 0;
  for (const auto& x : demo) {
    for (const char* field : {"status", "priority", "category", "source"})
      seen[field].insert(x[field].get<std::string>());
    // Unassigned tickets are counted as "nobody", so the set holds each assignee plus that marker.
    seen["agent"].insert(x["assigned_membership_id"].is_null() ? "nobody"
                                                               : x["assigned_membership_id"]);
    EXPECT_FALSE(x["customer_name"].is_null()) << x["title"];
    const bool done = x["status"] == "resolved" || x["status"] == "closed";
    // A ticket is overdue when its due time is before now and it is neither resolved nor closed.
    if (x["due_at"].is_string() && x["due_at"] < now && !done) ++overdue;
    if (x["source"] == "inbox") {
      ++inbox;
      EXPECT_FALSE(x["conversation_id"].is_null()) << x["title"];
    }
    // The demo data keeps the same rule the workflow test checks for moves: resolved_at only on
    // resolved or closed tickets, and closed_at only on closed ones.
    EXPECT_EQ(x["resolved_at"].is_null(), !(x["status"] == "resolved" || x["status"] == "closed"));
    EXPECT_EQ(x["closed_at"].is_null(), x["status"] != "closed");
  }
  EXPECT_EQ(seen["status"].size(), statuses.size());
  EXPECT_EQ(seen["priority"].size(), 4u);
  EXPECT_EQ(seen["category"].size(), 8u);
  EXPECT_GE(seen["agent"].size(), 5u);
  EXPECT_TRUE(seen["agent"].contains("nobody"));
  EXPECT_GE(overdue, 3);
  EXPECT_GE(inbox, 3);
  // Notes and a timeline that starts with the ticket's creation.
  const auto detail =
      expect(t, 200, "GET", list + "/" + demo.back()["id"].get<std::string>(), token);
  EXPECT_EQ(detail["timeline"].back()["event"], "created");
  EXPECT_EQ(detail["ticket_number"], "TKT-000001");
}

TEST(Tickets, AnotherOrganizationsTicketsStayOutOfSight) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  const auto other = register_other(t);
  const auto theirs = expect(t, 201, "POST", list, other.access_token, {{"title", "Their own"}});
  const auto path = list + "/" + theirs["id"].get<std::string>();
  // Every route for a single ticket answers 404 "Ticket not found" for another organization's id,
  // whether it reads or writes.
  for (const auto& [method, route, body] :
       {std::tuple{"GET", path, json()}, std::tuple{"PATCH", path, json{{"title", "Taken"}}},
        std::tuple{"POST", path + "/assign", json{{"membership_id", nullptr}}},
        std::tuple{"POST", path + "/status", json{{"status", "in_progress"}}},
        std::tuple{"POST", path + "/notes", json{{"body", "hello"}}}}) {
    auto res = call(t, method, route, token, body);
    EXPECT_EQ(res->status, 404) << method << ' ' << route;
    EXPECT_EQ(detail_of(res), "Ticket not found");
  }
  // A search in our organization never returns the other organization's ticket, even when the
  // words match.
  for (const auto& x : every_page(t, token, "search=their")) EXPECT_NE(x["id"], theirs["id"]);
  EXPECT_EQ(expect(t, 200, "GET", list, other.access_token)["total"], 1);
  // The demo's customers and members mean nothing in the other organization.
  const auto mary = customer_named(t, token, "Mary Wambui");
  // Our customer's id is refused with 422 when used in the other organization, as is our member's
  // id on /assign.
  EXPECT_EQ(
      call(t, "POST", list, other.access_token, {{"title", "x"}, {"customer_id", mary}})->status,
      422);
  EXPECT_EQ(call(t, "POST", path + "/assign", other.access_token,
                 {{"membership_id", membership_of(t, agent)}})
                ->status,
            422);
  // After both refused calls, the other organization's ticket is exactly as created.
  EXPECT_EQ(expect(t, 200, "GET", path, other.access_token), theirs);
}

// The inbox's and the order screen's "Create ticket" open to inbox.create_ticket; the ticket
// list's own to tickets.create. Each key opens its own way and no other.
TEST(Tickets, CreatingNeedsTicketsCreateOrTheInboxKeyFromTheInboxOrAnOrder) {
  test_service t;
  const auto from_inbox = member_with(t, {"inbox.create_ticket"}, "inbox@savannahome.co.ke");
  const auto creator = member_with(t, {"tickets.create"}, "creator@savannahome.co.ke");
  const auto nobody = member_with(t, {"tickets.view"}, "reader@savannahome.co.ke");
  // An empty source means the key is left out of the body. The ticket then defaults to manual, so
  // the inbox key alone is refused for it.
  for (const auto& [who, source, status] :
       {std::tuple{&from_inbox, "inbox", 201}, std::tuple{&from_inbox, "order", 201},
        std::tuple{&from_inbox, "manual", 403}, std::tuple{&from_inbox, "", 403},
        std::tuple{&creator, "manual", 201}, std::tuple{&creator, "inbox", 201},
        std::tuple{&nobody, "inbox", 403}, std::tuple{&nobody, "manual", 403}}) {
    json body{{"title", "Rider could not call"}};
    // The empty C string is tested by its first character.
    if (*source != '\0') body["source"] = source;
    auto res = call(t, "POST", list, who->access_token, body);
    EXPECT_EQ(res->status, status) << source << ' ' << res->body;
    if (status == 403) {
      // Every refusal names tickets.create, even for the member who holds the inbox key.
      EXPECT_NE(detail_of(res).find("tickets.create"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace corvel::testing
