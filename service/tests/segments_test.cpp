// Segments on the real service: each rule field and operator counted over a small shop of its
// own, values that look like SQL or wildcards matching only literally, refusals that name the
// rule, saving with its audit trail and versions, permissions and scoping.
#include <gtest/gtest.h>

#include "auth/passwords.hpp"
#include "domains/auth/repository.hpp"
#include "support/calls.hpp"
#include "util/clock.hpp"
#include "util/ids.hpp"

namespace corvel::testing {
namespace {

// Base path of the segment routes; the estimate route and each saved segment's path are built by
// appending to it.
const std::string segments = "/api/v1/segments";
// Milliseconds in one day, 86,400,000. The LL suffix keeps the whole product in 64-bit arithmetic.
constexpr std::int64_t day_ms = 24LL * 60 * 60 * 1000;

// Builds one rule the way the service reads it. The value is always sent as a string, even for
// counts, money and true/false, so the service has to parse it.
json rule(const std::string& field, const std::string& op, const std::string& value) {
  return {{"field", field}, {"operator", op}, {"value", value}};
}

// A second organization with six customers whose cities, tags, agents, activity and orders
// are chosen so that every rule below has a known answer. Written straight into the database:
// the rules read the stored rows, whichever route wrote them.
struct shop {
  // The second organization from register_other. Its access token is the caller in the tests, so
  // only this shop's six customers are counted.
  other_organization org;
  // Lets a rule name the VIP tag by its id as well as by its name; both forms count the same
  // customer.
  std::string vip_tag_id;
  // Membership of a second agent whose stored display name contains an apostrophe. A rule can name
  // this agent by membership id or by a piece of that name.
  std::string baraka_membership_id;
};

// Fills the shop in one transaction and returns the ids the tests need. The first membership row
// of the new organization is taken as the owner's, and its role is reused for the second agent.
shop open_shop(test_service& t) {
  shop s;
  s.org = register_other(t);
  auto db = t.app().db.acquire();
  db::transaction tx(*db);
  const auto& org = s.org.organization_id;
  std::string owner_membership;
  std::string role_id;
  {
    auto st = db->prepare("SELECT id, role_id FROM memberships WHERE organization_id = ?1");
    st.bind_all(org);
    // Expects the new organization to have at least one membership; the owner's id and role are
    // read from it.
    EXPECT_TRUE(st.step());
    owner_membership = st.text(0);
    role_id = st.text(1);
  }
  const auto user_id = ids::random_id();
  // The last name carries an apostrophe, so agent-name rules see a quote inside stored text.
  accounts::insert_user(*db, user_id, "baraka@pwanicrafts.co.ke", "Baraka", "O'Neil",
                        auth::hash_password(demo_password, auth::hash_cost::minimum),
                        "2026-01-01T00:00:00Z");
  s.baraka_membership_id = ids::random_id();
  // The doubled quote is SQL's escape for one apostrophe, so the stored display name has a single
  // one. The rule assignedAgent contains "o'n" matches it without regard to case.
  db->prepare("UPDATE users SET display_name = 'Baraka O''Neil' WHERE id = ?1")
      .bind_all(user_id)
      .run();
  // Same role as the owner, and active, so this person is an ordinary assignee in the shop.
  accounts::insert_membership(*db, s.baraka_membership_id, org, user_id, role_id, "active",
                              "2026-01-01T00:00:00Z");

  // Tag name to id. The names include the LIKE wildcards % and _, an apostrophe, and the pair ab /
  // a_b. If _ were treated as a wildcard, "contains _" would match both of that pair instead of
  // only a_b.
  std::map<std::string, std::string> tags;
  for (const std::string name : {"VIP", "50% off", "O'Brien's", "ab", "a_b"}) {
    tags[name] = ids::random_id();
    db->prepare(
          "INSERT INTO tags (id, organization_id, name, color_token, created_at) "
          "VALUES (?1, ?2, ?3, '#000000', '2026-01-01T00:00:00.000Z')")
        .bind_all(tags[name], org, name)
        .run();
  }
  s.vip_tag_id = tags["VIP"];

  // Totals are in minor units: 150000 + 50050 completed gives 200050, which a rule states as
  // 2000.5.
  struct order_row {
    std::string status;
    std::int64_t total_minor;
  };
  // One customer to insert. custom_fields is stored as JSON text, and an empty agent leaves the
  // customer unassigned.
  struct customer_row {
    std::string name;
    json custom_fields;
    std::vector<std::string> tags;
    std::optional<std::string> agent;
    bool archived;
    // Days idle end in .5, so a whole-day rule never lands on a boundary: 10.5 days idle counts as
    // 10.
    double days_idle;
    std::vector<order_row> orders;
  };
  // One custom field with the given label. Labels vary in case and spacing ("city", " CITY ") and
  // one is "Town". The tests show matching ignores case and surrounding spaces, and treats "Town"
  // as no city.
  const auto city = [](const std::string& label, const std::string& value) {
    return json::array({{{"label", label}, {"value", value}}});
  };
  // Expected answers rest on this table. Non-cancelled orders give order counts Amina 2, Brian 1,
  // Chao 0, Dede 3, Fay 0. Completed spend is Amina 2000.50, Dede 300.00, the rest 0. Esi is
  // archived, so she is left out unless a rule asks for archived customers.
  const std::vector<customer_row> rows{
      {"Amina",
       city("City", "Nairobi"),
       {"VIP"},
       owner_membership,
       false,
       0.5,
       {{"completed", 150000}, {"completed", 50050}, {"cancelled", 900000}}},
      {"Brian",
       city("city", "NAIROBI"),
       {"50% off"},
       s.baraka_membership_id,
       false,
       10.5,
       {{"confirmed", 30000}}},
      {"Chao", city("City", "Mombasa"), {"50% off", "O'Brien's"}, std::nullopt, false, 61.5, {}},
      {"Dede",
       city("Town", "Nairobi"),
       {"ab"},
       std::nullopt,
       false,
       3.5,
       {{"completed", 10000}, {"completed", 10000}, {"completed", 10000}}},
      {"Esi",
       city("City", "Nairobi"),
       {"VIP"},
       owner_membership,
       true,
       100.5,
       {{"completed", 5000000}}},
      {"Fay",
       city(" CITY ", "' OR 1=1 --"),
       {"a_b"},
       owner_membership,
       false,
       10.5,
       {{"cancelled", 10000}}},
  };
  // Idle times are measured from the service's own clock, so the service and the shop agree on
  // "now".
  const auto now = t.app().clock.now_ms();
  // Running counter so every order in the shop gets a distinct number, ORD-2026-1 upward.
  int number = 0;
  for (const auto& c : rows) {
    const auto id = ids::random_id();
    // For example, 10.5 days idle stores now − 907,200,000 ms as the last activity.
    const auto idle = iso_time_ms(now - static_cast<std::int64_t>(c.days_idle * day_ms));
    // name_key is the lowered display name. Created, updated and last-activity times all take the
    // idle time, so activity rules see exactly days_idle.
    db->prepare(R"sql(
          INSERT INTO customers (id, organization_id, display_name, name_key, lifecycle_status,
            is_archived, assigned_membership_id, created_at, updated_at, last_activity_at,
            custom_fields)
          VALUES (?1, ?2, ?3, lower(?3), 'active', ?4, ?5, ?6, ?6, ?6, ?7))sql")
        .bind_all(id, org, c.name, c.archived, c.agent, idle, c.custom_fields.dump())
        .run();
    // Links each customer to its tags by the ids made above; an unknown name would insert a new,
    // empty id into the map.
    for (const auto& tag : c.tags)
      db->prepare("INSERT INTO customer_tags (customer_id, tag_id) VALUES (?1, ?2)")
          .bind_all(id, tags[tag])
          .run();
    // Every order is marked paid; only status and total differ, so spend rules depend on status
    // alone.
    for (const auto& o : c.orders)
      db->prepare(R"sql(
            INSERT INTO orders (id, organization_id, order_number, customer_id, status,
              payment_status, fulfillment_status, grand_total_minor, created_at, updated_at)
            VALUES (?1, ?2, ?3, ?4, ?5, 'paid', 'unfulfilled', ?6, ?7, ?7))sql")
          .bind_all(ids::random_id(), org, "ORD-2026-" + std::to_string(++number), id, o.status,
                    o.total_minor, idle)
          .run();
  }
  // Committing makes all rows visible together to the service's next request.
  tx.commit();
  return s;
}

// Posts the rules to the estimate route, expects 200 and returns the estimated_count from the
// answer.
std::int64_t estimate(const test_service& t, const std::string& token, const json& rules) {
  return expect(t, 200, "POST", segments + "/estimate", token,
                {{"rules", rules}})["estimated_count"];
}

// Every expected count follows from the shop table. Several rules in one row must all hold.
TEST(Segments, EveryFieldAndOperatorCountsTheRightCustomers) {
  test_service t;
  const auto s = open_shop(t);
  const auto& token = s.org.access_token;
  struct row {
    json rules;
    std::int64_t expected;  // of Amina, Brian, Chao, Dede, Fay (and Esi, archived)
  };
  // Worked cases. Tag names match without regard to case. not_equals includes customers with no
  // value at all. orderCount skips cancelled orders, so Fay's only order leaves her at 0.
  // totalSpend counts completed orders only, so Brian's confirmed 300.00 counts as 0. The
  // three-rule row leaves Amina and Brian.
  const std::vector<row> rows{
      {json::array(), 5},  // everyone not archived
      {{rule("tag", "equals", "vip")}, 1},
      {{rule("tag", "equals", s.vip_tag_id)}, 1},
      {{rule("tag", "not_equals", "VIP")}, 4},
      {{rule("tag", "contains", "B")}, 3},  // ab, a_b, O'Brien's
      {{rule("city", "equals", "nairobi")}, 2},
      {{rule("city", "not_equals", "Nairobi")}, 3},  // also those without a city
      {{rule("city", "contains", "BAS")}, 1},
      {{rule("assignedAgent", "equals", "zawadi bakari")}, 2},
      {{rule("assignedAgent", "equals", s.baraka_membership_id)}, 1},
      {{rule("assignedAgent", "not_equals", "Zawadi Bakari")}, 3},  // also the unassigned
      {{rule("assignedAgent", "contains", "o'n")}, 1},
      {{rule("archived", "equals", "true")}, 1},
      {{rule("archived", "equals", "false")}, 5},
      {{rule("archived", "not_equals", "FALSE")}, 1},
      {{rule("orderCount", "equals", "0")}, 2},  // none, or only cancelled ones
      {{rule("orderCount", "greater_than", "1")}, 2},
      {{rule("orderCount", "less_than", "2")}, 3},
      {{rule("orderCount", "not_equals", "1")}, 4},
      {{rule("totalSpend", "greater_than", "300")}, 1},  // completed orders only
      {{rule("totalSpend", "equals", "300.00")}, 1},
      {{rule("totalSpend", "equals", "2000.5")}, 1},
      {{rule("totalSpend", "less_than", "0.01")}, 3},
      {{rule("lastActivityDays", "equals", "10")}, 2},
      {{rule("lastActivityDays", "greater_than", "10")}, 1},
      {{rule("lastActivityDays", "less_than", "10")}, 2},
      {{rule("lastActivityDays", "not_equals", "10")}, 3},
      {{rule("city", "equals", "Nairobi"), rule("orderCount", "greater_than", "0"),
        rule("lastActivityDays", "less_than", "30")},
       2},
      {{rule("archived", "equals", "true"), rule("orderCount", "equals", "1")}, 1},
  };
  // Each failing row prints its rules, so a wrong count names the case.
  for (const auto& r : rows) EXPECT_EQ(estimate(t, token, r.rules), r.expected) << r.rules;
}

// Wildcards, quotes and SQL fragments in rule values are compared as plain text, and the table
// counts before and after show no row was added or removed.
TEST(Segments, HostileValuesMatchLiterallyAndLeaveTheTablesAlone) {
  test_service t;
  const auto s = open_shop(t);
  const auto& token = s.org.access_token;
  // Taken after the shop is filled, so only changes made by the requests below would show.
  const auto customers_before = t.count("customers");
  const auto tags_before = t.count("tags");
  struct row {
    json rules;
    std::int64_t expected;
  };
  // For example, "contains %" finds the two customers tagged "50% off" rather than every tag.
  // "contains _" finds only a_b, not ab.
  const std::vector<row> rows{
      {{rule("tag", "contains", "%")}, 2},  // 50% off, not every tag
      {{rule("tag", "contains", "_")}, 1},  // a_b, not ab
      {{rule("tag", "equals", "O'Brien's")}, 1},
      {{rule("tag", "equals", "' OR 1=1 --")}, 0},
      {{rule("tag", "not_equals", "' OR 1=1 --")}, 5},
      {{rule("city", "equals", "' OR 1=1 --")}, 1},  // Fay's city is exactly that
      {{rule("city", "contains", "%")}, 0},
      {{rule("city", "contains", "\\")}, 0},
      {{rule("assignedAgent", "contains", "_")}, 0},
      {{rule("assignedAgent", "equals", "x' OR '1'='1")}, 0},
      {{rule("tag", "equals", "vip'; DROP TABLE customers; --")}, 0},
      {{rule("city", "contains", "\"); DELETE FROM tags; --")}, 0},
  };
  for (const auto& r : rows) EXPECT_EQ(estimate(t, token, r.rules), r.expected) << r.rules;
  // Saved and read back, a hostile rule is the same text.
  const auto saved = expect(t, 201, "POST", segments, token,
                            {{"name", "Robert'); DROP TABLE segments;--"},
                             {"rules", {rule("city", "equals", "' OR 1=1 --")}}});
  // Counted at save time: only Fay's city is that exact string.
  EXPECT_EQ(saved["estimated_count"], 1);
  EXPECT_EQ(saved["rules"][0]["value"], "' OR 1=1 --");
  EXPECT_EQ(t.count("customers"), customers_before);
  EXPECT_EQ(t.count("tags"), tags_before);
  // The one segment saved here is listed, so the segments table is intact.
  EXPECT_EQ(expect(t, 200, "GET", segments, token)["total"], 1);
}

// The bad rule is always second, after a valid one, so each refusal must name it as Rule 2,
// counting from 1.
TEST(Segments, RefusedRulesNameTheRuleAndWriteNothing) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  const auto fine = rule("tag", "equals", "VIP");
  // Each pair holds a refused rule and its exact message. Counts must be whole non-negative
  // numbers; spend allows at most two decimals and no sign. A blank or absent value is "needs a
  // value". Unknown fields and operators have their own messages.
  const std::vector<std::pair<json, std::string>> rows{
      {rule("orderCount", "contains", "1"), "Rule 2: Order count does not support contains."},
      {rule("tag", "greater_than", "1"), "Rule 2: Tag does not support greater than."},
      {rule("archived", "less_than", "true"), "Rule 2: Archived does not support less than."},
      {rule("orderCount", "equals", "1.5"), "Rule 2: Order count needs a number."},
      {rule("orderCount", "greater_than", "1 OR 1=1"), "Rule 2: Order count needs a number."},
      {rule("totalSpend", "equals", "12.345"), "Rule 2: Total spend needs a number."},
      {rule("totalSpend", "greater_than", "-5"), "Rule 2: Total spend needs a number."},
      {rule("lastActivityDays", "less_than", "ten"),
       "Rule 2: Days since last activity needs a number."},
      {rule("archived", "equals", "yes"), "Rule 2: Archived is true or false."},
      {rule("city", "equals", "   "), "Rule 2 needs a value."},
      {{{"field", "tag"}, {"operator", "equals"}}, "Rule 2 needs a value."},
      {rule("email", "equals", "a@b.c"), "Rule 2: unknown field."},
      {rule("tag", "like", "VIP"), "Rule 2: unknown operator."},
  };
  const auto before = t.count("segments");
  for (const auto& [bad, detail] : rows) {
    // Both routes get the same rules, so saving and estimating must refuse with the same words.
    const json rules{fine, bad};
    for (const auto& [path, body] :
         std::vector<std::pair<std::string, json>>{{segments, {{"name", "X"}, {"rules", rules}}},
                                                   {segments + "/estimate", {{"rules", rules}}}}) {
      const auto res = call(t, "POST", path, token, body);
      // The call must have produced a response before its status and detail are read.
      ASSERT_TRUE(res);
      EXPECT_EQ(res->status, 422) << bad;
      EXPECT_EQ(detail_of(res), detail) << bad;
    }
  }
  // Twenty-one copies of a valid rule are refused, as is a name that is only a space.
  json too_many = json::array();
  for (int i = 0; i < 21; ++i) too_many.push_back(fine);
  EXPECT_EQ(call(t, "POST", segments, token, {{"name", "X"}, {"rules", too_many}})->status, 422);
  EXPECT_EQ(call(t, "POST", segments, token, {{"name", " "}})->status, 422);
  // None of the refused saves left a segment behind.
  EXPECT_EQ(t.count("segments"), before);
}

// A saved segment's count is worked out again on each read. Saving trims the name and numbers
// versions from 1; changes need the current version, and the audit log records create, update and
// delete.
TEST(Segments, SavedSegmentsCountFreshlyKeepVersionsAndTheirTrail) {
  test_service t;
  const auto s = open_shop(t);
  const auto& token = s.org.access_token;
  auto first =
      expect(t, 201, "POST", segments, token,
             {{"name", " Nairobi buyers "}, {"rules", {rule("city", "equals", "Nairobi")}}});
  EXPECT_EQ(first["name"], "Nairobi buyers");
  EXPECT_EQ(first["description"], "");
  EXPECT_EQ(first["estimated_count"], 2);
  EXPECT_EQ(first["version"], 1);
  // Saved without rules, the segment matches every non-archived customer: 5.
  const auto second = expect(t, 201, "POST", segments, token, {{"name", "Everyone"}});
  EXPECT_EQ(second["rules"], json::array());
  EXPECT_EQ(second["estimated_count"], 5);

  auto listed = expect(t, 200, "GET", segments, token);
  ASSERT_EQ(listed["total"], 2);
  // The list puts the newest first, so the Nairobi segment is at index 1.
  EXPECT_EQ(listed["items"][0]["id"], second["id"]);  // newest first

  // The count is made when asked: archiving Amina shows on the next read.
  {
    // Written straight to the table, behind the service's back, so only a fresh count can see it.
    auto db = t.app().db.acquire();
    db->prepare("UPDATE customers SET is_archived = 1 WHERE display_name = 'Amina'").run();
  }
  listed = expect(t, 200, "GET", segments, token);
  // Nairobi now matches Brian alone, since Amina is archived.
  EXPECT_EQ(listed["items"][1]["estimated_count"], 1);

  const auto path = segments + "/" + first["id"].get<std::string>();
  // The new rules ask for archived Nairobi customers, which are now Amina and Esi. The name is
  // left alone because it is not sent.
  const auto changed =
      expect(t, 200, "PATCH", path, token,
             {{"rules", {rule("city", "equals", "Nairobi"), rule("archived", "equals", "true")}},
              {"expected_version", 1}});
  EXPECT_EQ(changed["version"], 2);
  EXPECT_EQ(changed["estimated_count"], 2);  // Amina and Esi
  EXPECT_EQ(changed["name"], "Nairobi buyers");
  // The version is now 2, so a change still expecting 1 is refused as a conflict.
  const auto stale = call(t, "PATCH", path, token, {{"name", "Lost"}, {"expected_version", 1}});
  EXPECT_EQ(stale->status, 409);
  EXPECT_EQ(detail_of(stale),
            "This record was modified by another user. Reload the page and try again.");
  // The count is derived, not stored from input; sending it is refused.
  EXPECT_EQ(call(t, "PATCH", path, token, {{"estimated_count", 9}})->status, 422);

  EXPECT_EQ(call(t, "DELETE", path, token)->status, 204);
  // Once deleted, the segment is not found again.
  EXPECT_EQ(call(t, "DELETE", path, token)->status, 404);

  // Two segments were created. Index 1 is the older one if the audit list also puts the newest
  // first.
  const auto created = audit_of(t, token, "segment.created");
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(created[1]["entity_label"], "Nairobi buyers");
  const auto updated = audit_of(t, token, "segment.updated");
  ASSERT_EQ(updated.size(), 1u);
  EXPECT_EQ(updated[0]["changes"][0]["field"], "rules");
  const auto deleted = audit_of(t, token, "segment.deleted");
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0]["severity"], "warning");
  EXPECT_EQ(deleted[0]["entity_id"], first["id"]);
}

// Permission keys decide what each role may do. Another organization cannot see or touch this
// segment: it gets 404 rather than 403.
TEST(Segments, KeysDecideAndOtherOrganizationsSeeNothing) {
  test_service t;
  const auto owner_token = t.sign_in(owner).access_token;
  const auto made = expect(t, 201, "POST", segments, owner_token,
                           {{"name", "Ours"}, {"rules", {rule("tag", "equals", "VIP")}}});
  const auto path = segments + "/" + made["id"].get<std::string>();

  // The agent reads and estimates; the manager also creates and edits but cannot delete.
  const auto agent_token = t.sign_in(agent).access_token;
  EXPECT_EQ(call(t, "GET", segments, agent_token)->status, 200);
  EXPECT_EQ(
      call(t, "POST", segments + "/estimate", agent_token, {{"rules", json::array()}})->status,
      200);
  EXPECT_EQ(call(t, "POST", segments, agent_token, {{"name", "No"}})->status, 403);
  EXPECT_EQ(call(t, "PATCH", path, agent_token, {{"name", "No"}})->status, 403);
  const auto manager_token = t.sign_in(manager).access_token;
  EXPECT_EQ(call(t, "PATCH", path, manager_token, {{"name", "Ours too"}})->status, 200);
  EXPECT_EQ(call(t, "DELETE", path, manager_token)->status, 403);
  // A member who may view customers but holds no segment key cannot even list segments.
  const auto none = member_with(t, {"customers.view"}, "no-segments@savannahome.co.ke");
  EXPECT_EQ(call(t, "GET", segments, none.access_token)->status, 403);

  const auto other = register_other(t);
  // A freshly registered organization has no segments and no customers.
  EXPECT_EQ(expect(t, 200, "GET", segments, other.access_token)["total"], 0);
  // 404 rather than 403, so another organization learns nothing about whether the id exists.
  EXPECT_EQ(call(t, "PATCH", path, other.access_token, {{"name", "Theirs"}})->status, 404);
  EXPECT_EQ(call(t, "DELETE", path, other.access_token)->status, 404);
  // An estimate counts the caller's own customers only.
  EXPECT_EQ(estimate(t, other.access_token, json::array()), 0);
  EXPECT_GT(estimate(t, owner_token, json::array()), 0);
  // The manager's rename landed, and the other organization's attempts left it alone.
  EXPECT_EQ(expect(t, 200, "GET", segments, owner_token)["items"][0]["name"], "Ours too");
}

}  // namespace
}  // namespace corvel::testing

namespace corvel::testing {
namespace {

// What the kept figures and cities must equal: a fresh computation from orders and fields.
// Lists the customers whose kept values differ from it.
std::vector<std::string> drifted(db::connection& db, const std::string& org) {
  // IS NOT compares NULL safely, so a customer with no city on either side is not reported. Cities
  // are sorted and joined with '|'. Labels are trimmed and lowered before comparing with 'city',
  // and cities with no value are skipped. The result is sorted by name.
  auto st = db.prepare(R"sql(
      SELECT c.display_name FROM customers c
      WHERE c.organization_id = ?1 AND (
        c.order_count IS NOT (SELECT COUNT(*) FROM orders o
                              WHERE o.customer_id = c.id AND o.status <> 'cancelled')
        OR c.total_spend_minor IS NOT (SELECT COALESCE(SUM(o.grand_total_minor), 0) FROM orders o
                                       WHERE o.customer_id = c.id AND o.status = 'completed')
        OR (SELECT group_concat(city, '|') FROM (SELECT city FROM customer_cities
              WHERE customer_seq = c.seq ORDER BY city))
           IS NOT (SELECT group_concat(v, '|') FROM (
              SELECT json_extract(f.value, '$.value') AS v FROM json_each(c.custom_fields) f
              WHERE lower(trim(json_extract(f.value, '$.label'))) = 'city' AND v IS NOT NULL
              ORDER BY v)))
      ORDER BY c.display_name)sql");
  // Only the shop's organization is checked.
  st.bind_all(org);
  std::vector<std::string> names;
  while (st.step()) names.push_back(st.text(0));
  return names;
}

// Each change goes straight through SQL, bypassing the HTTP routes. The kept order count,
// completed spend and city rows must still match a fresh computation after every single step.
TEST(Segments, KeptOrderFiguresAndCitiesFollowEveryChange) {
  test_service t;
  const auto s = open_shop(t);
  const auto& org = s.org.organization_id;
  auto db = t.app().db.acquire();
  // Looks up a shop customer's id by display name; the name must exist.
  const auto id_of = [&](const std::string& name) {
    auto st =
        db->prepare("SELECT id FROM customers WHERE organization_id = ?1 AND display_name = ?2");
    st.bind_all(org, name);
    EXPECT_TRUE(st.step());
    return st.text(0);
  };
  const auto amina = id_of("Amina");
  const auto chao = id_of("Chao");
  const auto dede = id_of("Dede");
  struct change {
    std::string what;
    std::string sql;
    std::vector<std::string> args;  // for ?1, ?2, ...
  };
  // Start of an order insert with random id and number. Each use appends the customer, status,
  // payment, fulfillment, total and times: ?1 organization, ?2 customer, ?3 time.
  const std::string new_order =
      "INSERT INTO orders (id, organization_id, order_number, customer_id, status, "
      "payment_status, fulfillment_status, grand_total_minor, created_at, updated_at) "
      "VALUES (lower(hex(randomblob(8))), ?1, 'ORD-2026-' || lower(hex(randomblob(4))), ";
  // Applied in order, so later steps see earlier ones. A draft counts as an order but adds no
  // spend. Two of Dede's three completed orders become cancelled. Then all of Amina's orders move
  // to Chao, one of Chao's is deleted, Amina gets two city fields with differently cased labels,
  // and finally Amina herself is deleted.
  const std::vector<change> changes{
      {"a completed order for a customer without orders",
       new_order + "?2, 'completed', 'paid', 'delivered', 12345, ?3, ?3)",
       {org, chao, "2026-01-01T00:00:00.000Z"}},
      {"a draft order",
       new_order + "?2, 'draft', 'unpaid', 'unfulfilled', 500, ?3, ?3)",
       {org, chao, "2026-01-01T00:00:00.000Z"}},
      {"draft to completed",
       "UPDATE orders SET status = 'completed' WHERE customer_id = ?1 AND status = 'draft'",
       {chao}},
      {"a completed total changed",
       "UPDATE orders SET grand_total_minor = grand_total_minor + 1 "
       "WHERE customer_id = ?1 AND status = 'completed'",
       {amina}},
      {"completed orders cancelled",
       "UPDATE orders SET status = 'cancelled' "
       "WHERE rowid IN (SELECT rowid FROM orders WHERE customer_id = ?1 LIMIT 2)",
       {dede}},
      {"a cancelled order reopened",
       "UPDATE orders SET status = 'confirmed' WHERE customer_id = ?1 AND status = 'cancelled'",
       {amina}},
      {"orders moved to another customer",
       "UPDATE orders SET customer_id = ?2 WHERE customer_id = ?1",
       {amina, chao}},
      {"an order deleted",
       "DELETE FROM orders WHERE rowid = (SELECT MIN(rowid) FROM orders WHERE customer_id = ?1)",
       {chao}},
      {"cities rewritten",
       "UPDATE customers SET custom_fields = json_array(json_object('label', ' City', 'value', "
       "'Kisumu'), json_object('label', 'CITY', 'value', 'Nakuru')) WHERE id = ?1",
       {amina}},
      {"a city removed", "UPDATE customers SET custom_fields = '[]' WHERE id = ?1", {chao}},
      {"a customer with orders and a city deleted", "DELETE FROM customers WHERE id = ?1", {amina}},
  };
  // The shop must start consistent, or a later failure could not be blamed on its step.
  ASSERT_EQ(drifted(*db, org), std::vector<std::string>{});
  for (const auto& c : changes) {
    auto st = db->prepare(c.sql);
    // Arguments bind positionally from 1, matching ?1, ?2, ... in each statement.
    for (std::size_t i = 0; i < c.args.size(); ++i) st.bind(static_cast<int>(i + 1), c.args[i]);
    st.run();
    // The step's description is printed, so a drift names the change that caused it.
    EXPECT_EQ(drifted(*db, org), std::vector<std::string>{}) << "after " << c.what;
  }
  // Deleting a customer must also remove their city rows; drifted only looks at customers that
  // still exist, so this needs its own check.
  auto rest = db->prepare(
      "SELECT COUNT(*) FROM customer_cities WHERE customer_seq NOT IN "
      "(SELECT seq FROM customers)");
  ASSERT_TRUE(rest.step());
  EXPECT_EQ(rest.integer(0), 0) << "cities of deleted customers";
}

}  // namespace
}  // namespace corvel::testing
