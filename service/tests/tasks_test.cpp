// Tasks on the real service: the due filters in the person's own day, times read with their
// zone and answered in UTC, completing and reopening with their audit events, refused input,
// search and filters, permissions and scoping.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <tuple>

#include "support/calls.hpp"
#include "util/clock.hpp"

namespace corvel::testing {
namespace {

// Base path of every task call in this file.
const std::string list = "/api/v1/tasks";

// Titles as a set, so comparisons ignore order and duplicates.
std::set<std::string> titles(const json& page) {
  std::set<std::string> out;
  for (const auto& task : page["items"]) out.insert(task["title"]);
  return out;
}

// The day counts from the instant given as day_start. The expectations below make today the 24
// hours from that instant, with the start included and the end excluded. The week runs seven days
// from the start and includes its last instant. Overdue means due before the start and not
// completed.
TEST(Tasks, DueFiltersCountFromThePersonsMidnight) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  // Far from the demo's own tasks; "Zq" marks the ones made here.
  const std::vector<std::pair<std::string, json>> made{
      {"Zq before midnight", "2031-05-09T23:59:59.999+03:00"},
      {"Zq at midnight", "2031-05-10T00:00:00+03:00"},
      {"Zq late today", "2031-05-10T23:59:59.999+03:00"},
      {"Zq tomorrow", "2031-05-10T21:00:00Z"},
      {"Zq seventh day", "2031-05-17T00:00:00+0300"},
      {"Zq after the week", "2031-05-17T00:00:00.001+03:00"},
      {"Zq no due time", nullptr},
      {"Zq done early", "2031-05-09T23:00:00+03:00"},
      {"Zq reopened early", "2031-05-09T21:00:00+03:00"},
  };
  // Title to id, for the complete and reopen calls further down.
  std::map<std::string, std::string> ids;
  for (const auto& [title, due] : made) {
    // A null due_at gives the task that has no due time.
    auto task = expect(t, 201, "POST", list, token, {{"title", title}, {"due_at", due}});
    ids[title] = task["id"];
  }
  const auto created = expect(t, 200, "GET", list + "?q=zq&page_size=100", token);
  // Searching "zq" finds exactly the tasks made here, whose titles start with "Zq", so the search
  // ignores case.
  EXPECT_EQ(created["total"], made.size());
  for (const auto& task : created["items"]) {
    if (task["title"] == "Zq at midnight") {
      // Midnight at +03:00 is 21:00 UTC of the day before, answered with milliseconds.
      EXPECT_EQ(task["due_at"], "2031-05-09T21:00:00.000Z");  // answered in UTC
    }
  }
  // Completion is accepted both with an empty JSON object and with no body.
  expect(t, 200, "POST", list + "/" + ids["Zq done early"] + "/complete", token, json::object());
  expect(t, 200, "POST", list + "/" + ids["Zq reopened early"] + "/complete", token);
  expect(t, 200, "POST", list + "/" + ids["Zq reopened early"] + "/reopen", token);

  using names = std::set<std::string>;
  const names today{"Zq at midnight", "Zq late today"};
  const names week{"Zq at midnight", "Zq late today", "Zq tomorrow", "Zq seventh day"};
  struct row {
    std::string day_start;
    std::string due;
    names expected;
  };
  // With day_start 2031-05-10T00:00Z, today covers 00:00Z up to 24:00Z. That holds the task due at
  // 20:59:59.999Z and the one due at 21:00Z. The task due at 21:00Z on the ninth falls before the
  // start, so it is overdue.
  const std::vector<row> rows{
      {"2031-05-10T00:00:00+03:00", "overdue", {"Zq before midnight", "Zq reopened early"}},
      {"2031-05-10T00:00:00+03:00", "today", today},
      {"2031-05-10T00:00:00+03:00", "week", week},
      {"2031-05-10T00:00:00+03:00", "none", {"Zq no due time"}},
      // The same instant written in UTC is the same day.
      {"2031-05-09T21:00:00Z", "today", today},
      {"2031-05-09T21:00:00.000Z", "week", week},
      // Someone whose midnight is UTC's has another today.
      {"2031-05-10T00:00:00Z", "today", {"Zq late today", "Zq tomorrow"}},
      {"2031-05-10T00:00:00Z",
       "overdue",
       {"Zq before midnight", "Zq at midnight", "Zq reopened early"}},
  };
  for (const auto& r : rows) {
    // A raw '+' in a query string reads as a space, so the day_start offset is passed through
    // encoded.
    const auto query =
        list + "?q=zq&page_size=100&due=" + r.due + "&day_start=" + encoded(r.day_start);
    const auto page = expect(t, 200, "GET", query, token);
    EXPECT_EQ(titles(page), r.expected) << r.due << " from " << r.day_start;
    EXPECT_EQ(page["total"], r.expected.size()) << r.due << " from " << r.day_start;
  }
  // Without a zone nobody can tell which midnight is meant.
  for (const auto& [query, field] :
       {std::pair{"?due=today", "day_start:"}, std::pair{"?due=overdue", "day_start:"},
        std::pair{"?due=today&day_start=2031-05-10T00:00:00", "day_start:"},
        std::pair{"?due=later&day_start=2031-05-10T00:00:00Z", "due:"},
        std::pair{"?status=done", "status:"}, std::pair{"?priority=medium", "priority:"},
        std::pair{"?page_size=101", "page_size:"}}) {
    // Each bad query is refused with 422. The cases are: due without day_start, day_start without
    // a zone, an unknown due value, status "done", priority "medium", and a page size over 100.
    auto res = call(t, "GET", list + query, token);
    EXPECT_EQ(res->status, 422) << query;
    // Each detail must begin with the offending field's name and a colon.
    EXPECT_EQ(detail_of(res).rfind(field, 0), 0u) << query << " → " << res->body;
  }
}

TEST(Tasks, CompletingAndReopeningFollowTheStatusAndAreRecorded) {
  test_service t;
  const auto token = t.sign_in(manager).access_token;
  auto task = expect(t, 201, "POST", list, token,
                     {{"title", "  Call Grace about the dinner set  "},
                      {"description", "   "},
                      {"priority", "high"}});
  // Surrounding spaces are trimmed from the title.
  EXPECT_EQ(task["title"], "Call Grace about the dinner set");
  EXPECT_TRUE(task["description"].is_null());  // blank is none
  EXPECT_EQ(task["status"], "open");
  EXPECT_TRUE(task["due_at"].is_null());
  EXPECT_TRUE(task["completed_at"].is_null());
  EXPECT_FALSE(task["created_by_user_id"].is_null());
  const auto path = list + "/" + task["id"].get<std::string>();

  auto done = expect(t, 200, "POST", path + "/complete", token);
  EXPECT_EQ(done["status"], "completed");
  EXPECT_FALSE(done["completed_at"].is_null());
  // Completing a task that is already completed is a conflict, and so is reopening an open one.
  EXPECT_EQ(call(t, "POST", path + "/complete", token)->status, 409);
  auto reopened = expect(t, 200, "POST", path + "/reopen", token);
  EXPECT_EQ(reopened["status"], "open");
  EXPECT_TRUE(reopened["completed_at"].is_null());
  EXPECT_EQ(call(t, "POST", path + "/reopen", token)->status, 409);
  // The demo seed writes none of these actions, so each appears exactly once, labelled with the
  // trimmed title.
  for (const std::string action : {"task.created", "task.completed", "task.reopened"}) {
    auto events = audit_of(t, token, action);
    ASSERT_EQ(events.size(), 1u) << action;
    EXPECT_EQ(events[0]["entity_type"], "task");
    EXPECT_EQ(events[0]["entity_id"], task["id"]);
    EXPECT_EQ(events[0]["entity_label"], "Call Grace about the dinner set");
  }
  // A cancelled task is not completed either.
  const auto cancelled = expect(t, 200, "GET", list + "?status=cancelled", token)["items"][0];
  EXPECT_EQ(
      call(t, "POST", list + "/" + cancelled["id"].get<std::string>() + "/complete", token)->status,
      409);

  // The counts taken before the refused creations must match afterwards, showing that validation
  // fails before anything is written.
  const auto tasks_before = t.count("tasks");
  const auto audit_before = t.count("audit_events");
  // The refused bodies are: no title, a blank title, a title of 201 characters, an unknown
  // priority, a numeric description, and due_at values without seconds, without a zone, or with
  // month 13.
  for (const auto& [body, field] :
       {std::pair{json::object(), "title:"}, std::pair{json{{"title", " "}}, "title:"},
        std::pair{json{{"title", std::string(201, 'x')}}, "title:"},
        std::pair{json{{"title", "x"}, {"priority", "medium"}}, "priority:"},
        std::pair{json{{"title", "x"}, {"description", 4}}, "description:"},
        std::pair{json{{"title", "x"}, {"due_at", "2031-05-10T09:00"}}, "due_at:"},
        std::pair{json{{"title", "x"}, {"due_at", "2031-05-10T09:00:00"}}, "due_at:"},
        std::pair{json{{"title", "x"}, {"due_at", "2031-13-01T09:00:00Z"}}, "due_at:"}}) {
    auto res = call(t, "POST", list, token, body);
    EXPECT_EQ(res->status, 422) << body.dump();
    EXPECT_EQ(detail_of(res).rfind(field, 0), 0u) << body.dump() << " → " << res->body;
  }
  EXPECT_EQ(t.count("tasks"), tasks_before);
  EXPECT_EQ(t.count("audit_events"), audit_before);

  // Who may do what, and another organization's tasks are never found.
  const auto viewer_token = t.sign_in(viewer).access_token;
  // A viewer may list tasks but not create or complete them, while an agent may complete a task
  // that a manager made.
  EXPECT_EQ(call(t, "GET", list, viewer_token)->status, 200);
  EXPECT_EQ(call(t, "POST", list, viewer_token, {{"title", "x"}})->status, 403);
  EXPECT_EQ(call(t, "POST", path + "/complete", viewer_token)->status, 403);
  expect(t, 200, "POST", path + "/complete", t.sign_in(agent).access_token);
  const auto other = register_other(t);
  // A freshly registered organization sees none of these tasks, and acting on one of their ids
  // answers 404 rather than 403.
  EXPECT_EQ(expect(t, 200, "GET", list, other.access_token)["total"], 0);
  for (const std::string action : {"/complete", "/reopen"})
    EXPECT_EQ(call(t, "POST", path + action, other.access_token)->status, 404) << action;
}

// The demo's tasks fall under every due filter of a person in Nairobi, in every status.
TEST(Tasks, DemoTasksFallUnderEveryDueFilter) {
  test_service t;
  const auto token = t.sign_in(agent).access_token;
  // Nairobi's +03:00 offset, in seconds.
  const std::int64_t nairobi = 3 * 3600;
  const auto local = t.app().clock.now() + nairobi;
  // Local midnight in UTC. For example, now = 90000 gives local = 100800, and 100800 % 86400 =
  // 14400. Then 100800 − 14400 − 10800 = 75600, which is 1970-01-01T21:00Z, the midnight of the
  // second at +03:00.
  const auto midnight = iso_time(local - local % 86400 - nairobi);
  // Each due filter matches more than one demo task.
  for (const std::string due : {"overdue", "today", "week", "none"})
    EXPECT_GT(expect(t, 200, "GET", list + "?due=" + due + "&day_start=" + encoded(midnight),
                     token)["total"],
              1)
        << due;
  const auto all = expect(t, 200, "GET", list + "?page_size=100", token);
  std::set<std::string> statuses;
  int later = 0;
  // Eight days past local midnight is beyond the week filter. The comparison below is done on
  // strings and relies on both values sharing one ISO UTC format.
  const auto week_end = iso_time(local - local % 86400 - nairobi + 8 * 86400);
  for (const auto& task : all["items"]) {
    statuses.insert(task["status"].get<std::string>());
    if (task["due_at"].is_string() && task["due_at"] > week_end) ++later;
    // completed_at is set exactly when the status is completed.
    EXPECT_EQ(task["completed_at"].is_null(), task["status"] != "completed") << task["title"];
  }
  EXPECT_EQ(statuses,
            (std::set<std::string>{"open", "in_progress", "blocked", "completed", "cancelled"}));
  EXPECT_GT(later, 1);
}

TEST(Tasks, SearchAndFiltersAnswerFromTheWholeList) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  // The title holds '%' and '_' so the searches below can show that these characters match only
  // themselves.
  expect(t, 201, "POST", list, token, {{"title", "Offer 10% off_cuts"}});
  const auto all = expect(t, 200, "GET", list + "?page_size=100", token);
  const std::vector<json> everyone(all["items"].begin(), all["items"].end());
  EXPECT_EQ(all["total"], everyone.size());
  // With at least 30 tasks, a page of 3 leaves most matches out, so a matching total shows that
  // counting covers the whole list.
  ASSERT_GE(everyone.size(), 30u);
  for (std::size_t i = 1; i < everyone.size(); ++i)
    EXPECT_GE(everyone[i - 1]["created_at"], everyone[i]["created_at"]);  // newest first
  const auto lowered = [](std::string s) {
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  // The local mirror of the search: a case-insensitive substring match in the title or the
  // description.
  const auto holds = [&](const json& task, const std::string& text) {
    for (const char* field : {"title", "description"})
      if (task[field].is_string() &&
          lowered(task[field].get<std::string>()).find(lowered(text)) != std::string::npos)
        return true;
    return false;
  };
  struct filter {
    std::string query;
    std::function<bool(const json&)> keeps;
  };
  const std::vector<filter> filters{
      {"q=KIKOI", [&](const json& x) { return holds(x, "kikoi"); }},
      {"q=g4s", [&](const json& x) { return holds(x, "g4s"); }},  // in a description
      {"q=" + encoded("%"), [&](const json& x) { return holds(x, "%"); }},
      {"q=" + encoded("f_c"), [&](const json& x) { return holds(x, "f_c"); }},
      {"status=blocked", [](const json& x) { return x["status"] == "blocked"; }},
      {"status=open&priority=urgent",
       [](const json& x) { return x["status"] == "open" && x["priority"] == "urgent"; }},
      {"due=none&status=all", [](const json& x) { return x["due_at"].is_null(); }},
  };
  for (const auto& f : filters) {
    // The expected count comes from the full list fetched above, not from the server's filtered
    // answer.
    const auto expected = std::count_if(everyone.begin(), everyone.end(), f.keeps);
    EXPECT_GT(expected, 0) << f.query;
    const auto page = expect(t, 200, "GET", list + "?page_size=3&" + f.query, token);
    EXPECT_EQ(page["total"], expected) << f.query;
    // Every item on the short page must pass the same predicate.
    for (const auto& x : page["items"]) EXPECT_TRUE(f.keeps(x)) << f.query << ": " << x["title"];
  }
  // Read literally, "_%_%" appears in no task.
  EXPECT_EQ(expect(t, 200, "GET", list + "?q=" + encoded("_%_%"), token)["total"], 0);
}

}  // namespace
}  // namespace corvel::testing
