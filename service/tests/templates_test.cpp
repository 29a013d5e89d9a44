// Message templates on the real service: the editor's rules in their order and words, the
// library's archive, restore and duplicate with their trail, edits guarded by their version,
// keys and scoping; and replies from a template in the inbox, which WhatsApp takes when the
// 24-hour window is closed.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "support/calls.hpp"
#include "util/clock.hpp"

namespace corvel::testing {
namespace {

// Every template route is built on this path: path_of adds an id for the item routes, and a query
// string is added for the list.
const std::string library = "/api/v1/templates";
const std::string conversations = "/api/v1/conversations";
// This is the exact detail a 409 carries when expected_version no longer matches the stored
// version. Both stale PATCHes below are checked against it word for word.
const std::string stale =
    "This record was modified by another user. Reload the page and try again.";
// One detail covers every template that cannot be sent: a template that is not active, an archived
// one, another organization's, or an id that does not exist, as the refusal table in the reply
// tests shows.
const std::string only_active = "Only active templates can be sent.";

// Builds the item route from the id the service returned, so the tests never build ids of their
// own.
std::string path_of(const json& t) { return library + "/" + t["id"].get<std::string>(); }

// Returns the error body's "field" key, or an empty string when the body names none, so a missing
// field fails the comparison instead of stopping the test.
std::string field_of(const httplib::Result& res) {
  const auto body = body_of(res);
  return body.contains("field") ? body["field"].get<std::string>() : std::string();
}

// Builds count names from prefix1 up to prefixN. For example, numbered(3) gives v1, v2, v3.
// numbered(20) sits exactly at the variable limit and numbered(21) is one past it.
std::vector<std::string> numbered(int count, const std::string& prefix = "v") {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back(prefix + std::to_string(i));
  return names;
}

// Finds a seeded template by exact name in the list with archived templates included, so the
// archived demo template can be found too. With no match it records a non-fatal failure and
// returns an empty json, and the test goes on to fail at the later checks.
json demo_template(const test_service& t, const std::string& token, const std::string& name) {
  const auto all = expect(t, 200, "GET", library + "?include_archived=true", token);
  for (const auto& item : all["items"])
    if (item["name"] == name) return item;
  ADD_FAILURE() << "no template " << name;
  return {};
}

TEST(Templates, TheEditorsRulesRefuseInTheirOrderAndWords) {
  test_service t;
  const auto token = t.sign_in(owner).access_token;
  const json ok{{"name", "Order status update"}, {"body", "Hello {{1}}"}};
  // with copies the valid body and overlays the changes, so each row differs from a passing body
  // only in the keys it names. A key set to null stays in the body as null, which is why the
  // nullptr name row is reported as "required".
  auto with = [&](json changes) {
    auto body = ok;
    body.update(changes);
    return body;
  };
  const std::string required = "Template name is required.";
  const std::string language = "Language must use a supported code such as en or en-KE.";
  const std::string no_body = "Template body is required.";
  const std::string too_many = "Templates can define at most 20 variables.";
  const std::string unique = "Variable names must be unique.";
  const std::string word = "Variable names may only contain letters, numbers, and underscores.";
  // Each body breaks one rule or more; the first in the editor's order is the one reported.
  const std::vector<std::tuple<json, std::string, std::string>> refused{
      {json::object(), "name", required},
      {with({{"name", "   "}, {"language", "en-ke"}, {"body", ""}}), "name", required},
      {with({{"name", nullptr}}), "name", required},
      {with({{"language", "en-ke"}, {"body", " "}}), "language", language},
      {with({{"language", "EN"}}), "language", language},
      {with({{"language", "eng"}}), "language", language},
      {with({{"language", "en_KE"}}), "language", language},
      {with({{"language", "en-Ke"}}), "language", language},
      {with({{"language", ""}}), "language", language},
      {with({{"body", "\n  \n"}, {"variables", numbered(21)}}), "body", no_body},
      {with({{"variables", numbered(21, "x")}}), "variables", too_many},
      {with({{"variables", {"Name", "name", "order-id"}}}), "variables", unique},
      {with({{"variables", {"order-id"}}}), "variables", word},
      {with({{"variables", {"city", "jina la mteja"}}}), "variables", word},
      {with({{"variables", {"<b>"}}}), "variables", word},
  };
  // Both counts are taken before any refusal, so the end can show that no refused body stored a
  // template or wrote an audit event.
  const auto before = t.count("message_templates");
  const auto audit_before = t.count("audit_events");
  // Each row must give 422 with its exact detail and the field of the first rule it breaks. For
  // example, the second row breaks the name, language and body rules, and only "name" is reported.
  // The dumped body tells the rows apart on failure.
  for (const auto& [body, field, detail] : refused) {
    auto res = call(t, "POST", library, token, body);
    EXPECT_EQ(res->status, 422) << body.dump();
    EXPECT_EQ(detail_of(res), detail) << body.dump();
    EXPECT_EQ(field_of(res), field) << body.dump();
  }
  // Past the rules: lengths and words, named in the reader's way.
  for (const auto& [body, prefix] : {std::pair{with({{"name", std::string(121, 'n')}}), "name:"},
                                     std::pair{with({{"body", std::string(4097, 'b')}}), "body:"},
                                     std::pair{with({{"category", "sms"}}), "category:"},
                                     std::pair{with({{"status", "archived"}}), "status:"},
                                     std::pair{with({{"variables", "a, b"}}), "variables:"},
                                     std::pair{with({{"variables", {1, 2}}}), "variables:"}}) {
    // Checks past the ordered rules only need their 422 and a detail that begins with the field's
    // name and a colon. Examples are a 121-character name, a 4097-character body, an unknown
    // category or status, and variables sent as a string or as numbers.
    auto res = call(t, "POST", library, token, body);
    EXPECT_EQ(res->status, 422) << body.dump();
    // rfind(prefix, 0) == 0 tests that the detail starts with the prefix, for example "category:".
    EXPECT_EQ(detail_of(res).rfind(prefix, 0), 0u) << res->body;
  }
  // Neither table grew, so none of the twenty-one refused creates stored anything.
  EXPECT_EQ(t.count("message_templates"), before);
  EXPECT_EQ(t.count("audit_events"), audit_before);

  // What passes, and what is stored of it: trimmed, blank names dropped, defaults filled in.
  const std::vector<std::tuple<json, std::string, std::vector<std::string>>> accepted{
      {ok, "en", {}},
      {with({{"language", "sw"}}), "sw", {}},
      {with({{"language", " en-KE "}}), "en-KE", {}},
      {with({{"variables", numbered(20)}}), "en", numbered(20)},
      {with({{"variables", {"a", " ", " b ", ""}}}), "en", {"a", "b"}},
      {with({{"variables", {"customer_name", "Order_2"}}}), "en", {"customer_name", "Order_2"}},
  };
  // The language is trimmed, so " en-KE " is stored as en-KE, and "en" is used when none is given.
  // Variables are trimmed and blanks dropped while order is kept: {"a", " ", " b ", ""} is stored
  // as {"a", "b"}.
  for (const auto& [body, code, variables] : accepted) {
    auto made = expect(t, 201, "POST", library, token, body);
    EXPECT_EQ(made["language"], code);
    EXPECT_EQ(made["variables"].get<std::vector<std::string>>(), variables);
  }
  // Spaces are trimmed from both ends of the name and body, while the newline inside the body is
  // kept. A status and category given on create are stored as sent.
  auto made = expect(t, 201, "POST", library, token,
                     {{"name", "  Welcome  "},
                      {"body", "  Karibu {{customer_name}}!\nWe reply within the hour.  "},
                      {"status", "approved_mock"},
                      {"category", "service"}});
  EXPECT_EQ(made["name"], "Welcome");
  EXPECT_EQ(made["body"], "Karibu {{customer_name}}!\nWe reply within the hour.");
  EXPECT_EQ(made["status"], "approved_mock");
  EXPECT_EQ(made["category"], "service");
  EXPECT_EQ(made["is_archived"], false);
  EXPECT_EQ(made["version"], 1);
  // A new template starts at version 1, and its created_at and updated_at are the same instant.
  EXPECT_EQ(made["created_at"], made["updated_at"]);
  // With no category or status in the body, the stored template is marketing and draft.
  const auto defaults = expect(t, 201, "POST", library, token, ok);
  EXPECT_EQ(defaults["category"], "marketing");
  EXPECT_EQ(defaults["status"], "draft");

  // A change is checked as the template would be after it, the held values filling the gaps.
  for (const auto& [body, field, detail] :
       {std::tuple{json{{"language", "en-ke"}}, "language", language},
        std::tuple{json{{"name", ""}}, "name", required},
        std::tuple{json{{"variables", {"Customer_Name", "customer_name"}}}, "variables", unique}}) {
    // These PATCHes carry no expected_version, and each is checked against the template as it
    // would become. An empty name is "required" again, and two variables that differ only in
    // letter case are not unique, just as Name and name were refused on create.
    auto res = call(t, "PATCH", path_of(made), token, body);
    EXPECT_EQ(res->status, 422) << body.dump();
    EXPECT_EQ(detail_of(res), detail);
    EXPECT_EQ(field_of(res), field);
  }
  // The last template created heads the full list and reads back equal to what its POST returned,
  // so the refused PATCHes neither changed a template nor moved one ahead of it.
  EXPECT_EQ(expect(t, 200, "GET", library + "?include_archived=true", token)["items"][0], defaults);
}

TEST(Templates, EditsArchiveRestoreAndDuplicateLeaveTheirTrail) {
  test_service t;
  const auto token = t.sign_in(manager).access_token;
  // The audit trail is read with the owner's token, and all writes are made with the manager's.
  const auto audit = t.sign_in(owner).access_token;
  auto made = expect(t, 201, "POST", library, token,
                     {{"name", "Delivery slot"},
                      {"body", "Hi {{customer_name}}, we deliver on {{1}}."},
                      {"variables", {"customer_name"}},
                      {"category", "utility"},
                      {"language", "en-KE"}});
  const auto path = path_of(made);
  // Moving the clock forward makes the edit's updated_at strictly later than the creation's, which
  // the EXPECT_GT below needs.
  t.app().clock.advance(1);

  // expected_version 1 matches the new template, so the edit is taken. The language is resent with
  // its held value to show that an unchanged field is not recorded as a change.
  auto edited = expect(t, 200, "PATCH", path, token,
                       {{"expected_version", 1},
                        {"body", "Hi {{customer_name}}, we deliver on {{1}} at {{2}}."},
                        {"variables", {"customer_name", "slot"}},
                        {"status", "approved_mock"},
                        {"language", "en-KE"}});  // unchanged
  // A real change raises the version from 1 to 2. The name was not sent and stays as it was.
  EXPECT_EQ(edited["version"], 2);
  EXPECT_EQ(edited["status"], "approved_mock");
  EXPECT_EQ(edited["name"], "Delivery slot");
  EXPECT_GT(edited["updated_at"], made["updated_at"]);
  // Exactly one template.updated event is written, and its changes list only the fields whose
  // values differ: body, variables and status. The language, resent with its held value, is left
  // out.
  auto updated = audit_of(t, audit, "template.updated");
  ASSERT_EQ(updated.size(), 1u);
  std::set<std::string> fields;
  for (const auto& c : updated[0]["changes"]) fields.insert(c["field"]);
  EXPECT_EQ(fields, (std::set<std::string>{"body", "variables", "status"}));
  EXPECT_EQ(updated[0]["entity_type"], "template");
  EXPECT_EQ(updated[0]["entity_label"], "Delivery slot");

  // The same values again change nothing; a stale version changes nothing and says why;
  // fields a change does not take are named.
  const auto audit_before = t.count("audit_events");
  // The name trims to the held "Delivery slot" and the category is unchanged, so this PATCH
  // returns the template exactly as it was, still at version 2, and writes no event.
  EXPECT_EQ(expect(t, 200, "PATCH", path, token,
                   {{"expected_version", 2}, {"name", " Delivery slot "}, {"category", "utility"}}),
            edited);
  // Both bodies carry version 1 while the template is at 2, and both get 409 with the stale
  // detail. The second row shows the version is checked before validation, because "en-ke" would
  // otherwise be refused as a 422 language error.
  for (const auto& body : {json{{"expected_version", 1}, {"name", "Lost edit"}},
                           json{{"expected_version", 1}, {"language", "en-ke"}}}) {
    auto res = call(t, "PATCH", path, token, body);
    EXPECT_EQ(res->status, 409) << body.dump();
    EXPECT_EQ(detail_of(res), stale);
  }
  // Fields the PATCH does not take are refused with a detail starting with the field's name and a
  // colon, for example "version:". is_archived can only change through the archive and restore
  // routes.
  for (const auto& field : {"is_archived", "id", "version"}) {
    auto res = call(t, "PATCH", path, token, {{field, true}});
    EXPECT_EQ(res->status, 422);
    EXPECT_EQ(detail_of(res).rfind(std::string(field) + ":", 0), 0u) << res->body;
  }
  // The no-op PATCH, the stale PATCHes and the refused fields together wrote no audit event.
  EXPECT_EQ(t.count("audit_events"), audit_before);

  // Archived templates leave the default list, come back on asking, and are restored as they
  // were; asking twice is answered without a second event.
  auto archived = expect(t, 200, "POST", path + "/archive", token, json::object());
  EXPECT_EQ(archived["is_archived"], true);
  EXPECT_EQ(archived["status"], "approved_mock");
  EXPECT_EQ(archived["version"], 3);
  EXPECT_EQ(expect(t, 200, "POST", path + "/archive", token, json::object()), archived);
  // Collects the ids that a list query returns, so a template can be checked for in the default
  // list and in the list with archived templates included.
  auto ids_in = [&](const std::string& query) {
    std::set<std::string> ids;
    const auto listed = expect(t, 200, "GET", library + query, token);
    for (const auto& item : listed["items"]) ids.insert(item["id"].get<std::string>());
    return ids;
  };
  const auto id = made["id"].get<std::string>();
  EXPECT_FALSE(ids_in("").contains(id));
  EXPECT_TRUE(ids_in("?include_archived=true").contains(id));
  // Restoring clears is_archived, keeps approved_mock and raises the version to 4, one step for
  // each of archive and restore.
  auto restored = expect(t, 200, "POST", path + "/restore", token, json::object());
  EXPECT_EQ(restored["is_archived"], false);
  EXPECT_EQ(restored["status"], "approved_mock");
  EXPECT_EQ(restored["version"], 4);
  EXPECT_TRUE(ids_in("").contains(id));
  // Exactly one archived event exists although archive was called twice, and it is recorded with
  // warning severity.
  const auto archive_events = audit_of(t, audit, "template.archived");
  ASSERT_EQ(archive_events.size(), 1u);
  EXPECT_EQ(archive_events[0]["severity"], "warning");
  EXPECT_EQ(audit_of(t, audit, "template.restored").size(), 1u);

  // A copy is a new draft, listed first, with the original's text; a long name keeps within
  // the limit.
  t.app().clock.advance(1);
  // The clock moved forward just before this, so the copy's updated_at is later than the restore's
  // and the copy heads the default list.
  auto copy = expect(t, 201, "POST", path + "/duplicate", token, json::object());
  EXPECT_NE(copy["id"], made["id"]);
  // The copy's name gets " (copy)" added, its status is reset to draft, and its version starts at
  // 1. The text fields checked in the loop below are copied from the source.
  EXPECT_EQ(copy["name"], "Delivery slot (copy)");
  EXPECT_EQ(copy["status"], "draft");
  EXPECT_EQ(copy["is_archived"], false);
  EXPECT_EQ(copy["version"], 1);
  for (const auto* field : {"body", "variables", "category", "language"})
    EXPECT_EQ(copy[field], restored[field]) << field;
  EXPECT_EQ(expect(t, 200, "GET", library, token)["items"][0], copy);
  const auto duplicated = audit_of(t, audit, "template.duplicated");
  ASSERT_EQ(duplicated.size(), 1u);
  // The duplicated event is recorded against the copy, and its metadata points back to the source
  // template.
  EXPECT_EQ(duplicated[0]["entity_id"], copy["id"]);
  EXPECT_EQ(duplicated[0]["metadata"]["source_template_id"], made["id"]);
  // 118 n's plus é make a 119-character name. Adding the 7 characters of " (copy)" would give 126,
  // so the copy keeps only the first 113 characters before the suffix, giving 113 + 7 = 120. The
  // two-byte é is dropped whole and not split.
  auto long_one = expect(t, 201, "POST", library, token,
                         {{"name", std::string(118, 'n') + "é"}, {"body", "x"}});
  auto long_copy = expect(t, 201, "POST", path_of(long_one) + "/duplicate", token, json::object());
  EXPECT_EQ(long_copy["name"], std::string(113, 'n') + " (copy)");
  for (const auto& e : audit_of(t, audit, "template.created"))  // copies are not creations
    EXPECT_NE(e["entity_id"], long_copy["id"]);
}

TEST(Templates, KeysScopingAndTheDemoLibrary) {
  test_service t;
  const auto owner_token = t.sign_in(owner).access_token;
  // The refused calls below all aim at this seeded template, and 404s from the other organization
  // use its path too.
  auto ours = demo_template(t, owner_token, "Order confirmation");
  const auto path = path_of(ours);

  // Agents and viewers read the library; only those who write templates change it.
  for (const auto& who : {agent, viewer}) {
    // Both roles can list templates. Every write route must give 403 with the missing key in its
    // detail: restore shares templates.archive and duplicate shares templates.create. The same
    // name-and-body payload goes to every route, and the key check answers first.
    const auto token = t.sign_in(who).access_token;
    EXPECT_EQ(call(t, "GET", library, token)->status, 200) << who;
    for (const auto& [method, route, key] :
         {std::tuple{"POST", std::string(library), "templates.create"},
          std::tuple{"PATCH", path, "templates.edit"},
          std::tuple{"POST", path + "/archive", "templates.archive"},
          std::tuple{"POST", path + "/restore", "templates.archive"},
          std::tuple{"POST", path + "/duplicate", "templates.create"}}) {
      auto res = call(t, method, route, token, {{"name", "x"}, {"body", "y"}});
      EXPECT_EQ(res->status, 403) << who << ' ' << route;
      EXPECT_NE(detail_of(res).find(key), std::string::npos) << res->body;
    }
  }

  // Another organization sees none of ours and reaches none of them by id.
  const auto other = register_other(t);
  // The other organization's list is empty, with total 0, even with archived templates included.
  EXPECT_EQ(expect(t, 200, "GET", library + "?include_archived=true", other.access_token),
            (json{{"items", json::array()}, {"total", 0}}));
  // Every by-id route answers 404 for the other organization, not 403, whatever the body says.
  for (const auto& [method, route] :
       {std::pair{"PATCH", path}, std::pair{"POST", path + "/archive"},
        std::pair{"POST", path + "/restore"}, std::pair{"POST", path + "/duplicate"}})
    EXPECT_EQ(call(t, method, route, other.access_token, {{"name", "Mine"}})->status, 404) << route;
  // The default list leaves out the one archived demo template, so it shows 11 of the 12. None of
  // the refused calls above created a template.
  EXPECT_EQ(expect(t, 200, "GET", library, owner_token)["total"], 11);

  // The demo library: a dozen, in English and Swahili, most active, two drafts, one archived,
  // the most recently updated first.
  const auto all = expect(t, 200, "GET", library + "?include_archived=true", owner_token);
  ASSERT_EQ(all["total"], 12);
  std::multiset<std::string> kinds;
  std::set<std::string> languages;
  // An archived template is counted as "archived" whatever its status, and any other as its
  // status, so 9 approved_mock, 2 draft and 1 archived add up to the 12.
  for (std::size_t i = 0; i < all["items"].size(); ++i) {
    const auto& item = all["items"][i];
    kinds.insert(item["is_archived"].get<bool>() ? "archived" : item["status"].get<std::string>());
    languages.insert(item["language"]);
    if (i > 0) {
      // Each item's updated_at is no later than the one before it, so the list runs from most
      // recently updated to least, and ties are allowed.
      EXPECT_GE(all["items"][i - 1]["updated_at"], item["updated_at"]);
    }
  }
  EXPECT_EQ(kinds.count("approved_mock"), 9u);
  EXPECT_EQ(kinds.count("draft"), 2u);
  EXPECT_EQ(kinds.count("archived"), 1u);
  EXPECT_EQ(languages, (std::set<std::string>{"en", "sw"}));
  // A named-placeholder template keeps its variables in their declared order, not sorted.
  EXPECT_EQ(
      demo_template(t, owner_token, "Delivery update")["variables"].get<std::vector<std::string>>(),
      (std::vector<std::string>{"customer_name", "order_number", "delivery_day"}));
}

// ---- Replies from a template ----------------------------------------------------------

struct inbox {
  // The signed-in access token used for every call on the conversation.
  std::string token;
  std::string conversation;  // Brian Otieno's, whose window closed more than a day ago
  std::string messages;      // its messages path
};

// Signs in as who, the agent by default, and takes the first conversation a search for the
// customer's name returns. The name is URL-encoded because it contains a space.
inbox brians(test_service& t, const std::string& who = agent) {
  inbox in;
  in.token = t.sign_in(who).access_token;
  in.conversation = expect(t, 200, "GET", conversations + "?search=" + encoded("Brian Otieno"),
                           in.token)["items"][0]["id"];
  in.messages = conversations + "/" + in.conversation + "/messages";
  return in;
}

// Builds a template-type message body and passes variables through as given, so the refusal test
// can also send a string or a body with no object at all.
json template_reply(const json& tpl, json variables) {
  return {{"message_type", "template"}, {"template_id", tpl["id"]}, {"variables", variables}};
}

TEST(Templates, AClosedWindowTakesARepliesFromAnActiveTemplateRenderedAsTyped) {
  test_service t([](settings& s) { s.delivery_tick_ms = 0; });
  const auto in = brians(t);
  const auto owner_token = t.sign_in(owner).access_token;
  const auto confirmation = demo_template(t, owner_token, "Order confirmation");
  const auto conversation = expect(t, 200, "GET", conversations + "/" + in.conversation, in.token);
  // Precondition for the test: the window expired before the service clock's now. ISO timestamps
  // in the same format compare correctly as strings.
  ASSERT_LT(conversation["window_expires_at"].get<std::string>(),
            iso_time_ms(t.app().clock.now_ms()));

  // A free-form reply is refused while the window is closed, and its detail points the agent to
  // templates.
  auto free_form = call(t, "POST", in.messages, in.token, {{"body", "Hi Brian"}});
  EXPECT_EQ(free_form->status, 422);
  EXPECT_EQ(detail_of(free_form),
            "The 24-hour reply window is closed. Reply with an approved template.");

  // A value that looks like a placeholder stays what was typed; the body given beside a
  // template is not read.
  auto sent = expect(t, 201, "POST", in.messages, in.token,
                     {{"message_type", "template"},
                      {"template_id", confirmation["id"]},
                      {"body", "ignored"},
                      {"variables", {{"1", " Brian {{2}} "}, {"2", "ORD-2026-0042"}, {"3", "x"}}},
                      {"client_message_id", "tpl-1"}});
  // Substitution is a single pass. {{1}} becomes the first value trimmed of its outer spaces, and
  // the {{2}} typed inside that value is left as text. The unused "3" and the "body" beside the
  // template are ignored.
  EXPECT_EQ(sent["body"],
            "Hello Brian {{2}}, thank you for your order ORD-2026-0042 with Savanna Home & Living. "
            "We will confirm the delivery day within 24 hours.");
  EXPECT_EQ(sent["message_type"], "template");
  EXPECT_EQ(sent["template_id"], confirmation["id"]);
  EXPECT_EQ(sent["direction"], "outbound");
  // The reply is stored as an outbound, simulated message, still queued when returned.
  EXPECT_EQ(sent["status"], "queued");
  EXPECT_EQ(sent["simulated"], true);
  // The thread and a retried request give the same message; the list shows it as the latest.
  const auto thread = expect(t, 200, "GET", in.messages, in.token)["items"];
  // The thread lists oldest first, so the new reply is its last item and equals what the POST
  // returned.
  EXPECT_EQ(thread[thread.size() - 1], sent);
  // A retry with the same client_message_id but different variables answers 200 with the first
  // message, not a new one rendered from "Again".
  auto again = template_reply(confirmation, {{"1", "Again"}, {"2", "Again"}});
  again["client_message_id"] = "tpl-1";
  EXPECT_EQ(expect(t, 200, "POST", in.messages, in.token, again), sent);
  const auto after = expect(t, 200, "GET", conversations + "/" + in.conversation, in.token);
  // The conversation's last_message_at moves to the reply's creation time.
  EXPECT_EQ(after["last_message_at"], sent["created_at"]);
  const auto events = audit_of(t, owner_token, "message.sent");
  ASSERT_FALSE(events.empty());
  // The newest message.sent event is this reply's, and its metadata records the template and the
  // message type.
  EXPECT_EQ(events[0]["entity_id"], sent["id"]);
  EXPECT_EQ(events[0]["metadata"]["template_id"], confirmation["id"]);
  EXPECT_EQ(events[0]["metadata"]["message_type"], "template");

  // Named placeholders, a value over two lines; other messages carry no template.
  const auto delivery = demo_template(t, owner_token, "Taarifa ya usafirishaji");
  // Placeholders are filled by name, and the newline inside delivery_day is kept as typed in the
  // body.
  auto named = expect(t, 201, "POST", in.messages, in.token,
                      template_reply(delivery, {{"customer_name", "Brian"},
                                                {"order_number", "ORD-2026-0042"},
                                                {"delivery_day", "Jumamosi\nasubuhi"}}));
  EXPECT_EQ(named["body"],
            "Habari Brian, oda yako ORD-2026-0042 iko njiani na itakufikia Jumamosi\nasubuhi. "
            "Msafirishaji wetu atakupigia kabla ya kufika.");
  auto note = expect(t, 201, "POST", in.messages, in.token,
                     {{"message_type", "internal_note"}, {"body", "Sent the confirmation"}});
  // A message that is not a template reply carries a null template_id.
  EXPECT_TRUE(note["template_id"].is_null());
}

TEST(Templates, ATemplateReplyIsRefusedForWhatItNeedsAndStoresNothing) {
  test_service t;
  auto in = brians(t);
  const auto owner_token = t.sign_in(owner).access_token;
  const auto confirmation = demo_template(t, owner_token, "Order confirmation");
  const auto delivery = demo_template(t, owner_token, "Delivery update");
  // filled supplies both positional placeholders of the confirmation template, so rows using it
  // fail only for the reason they test.
  const json filled{{"1", "Brian"}, {"2", "ORD-1"}};
  const auto other = register_other(t);
  // This template belongs to the other organization and is approved there. Sending it from ours is
  // still refused as not active.
  const auto theirs = expect(t, 201, "POST", library, other.access_token,
                             {{"name", "Theirs"}, {"body", "Hi"}, {"status", "approved_mock"}});
  // Every row is refused with 422 except the control character, which gets 400. A missing or blank
  // value names the first placeholder left unfilled, in the template's own form, {{2}} or
  // {{order_number}}. Values are limited to 1024 characters, must be strings, and must be given as
  // an object.
  const std::vector<std::tuple<json, int, std::string>> refused{
      {template_reply(demo_template(t, owner_token, "Bidhaa imerudi"), filled), 422, only_active},
      {template_reply(demo_template(t, owner_token, "Easter rug offer"), filled), 422, only_active},
      {template_reply(theirs, filled), 422, only_active},
      {template_reply({{"id", "no-such-template"}}, filled), 422, only_active},
      {{{"message_type", "template"}, {"variables", filled}}, 422, "template_id: is required"},
      {template_reply(confirmation, {{"1", "Brian"}}), 422, "Fill in {{2}}."},
      {template_reply(confirmation, {{"1", "Brian"}, {"2", "  "}}), 422, "Fill in {{2}}."},
      {template_reply(confirmation, json::object()), 422, "Fill in {{1}}."},
      {{{"message_type", "template"}, {"template_id", confirmation["id"]}}, 422, "Fill in {{1}}."},
      {template_reply(delivery, {{"customer_name", "Brian"}, {"delivery_day", "Friday"}}), 422,
       "Fill in {{order_number}}."},
      {template_reply(confirmation, {{"1", "Brian"}, {"2", std::string(1025, 'x')}}), 422,
       "variables.2: must be at most 1024 characters"},
      {template_reply(confirmation, {{"1", "Brian"}, {"2", 42}}), 422,
       "variables.2: must be a string"},
      {template_reply(confirmation, "Brian, ORD-1"), 422, "variables: must be an object"},
      {template_reply(confirmation, {{"1", "Brian\x07"}, {"2", "ORD-1"}}), 400,
       "variables.1: must not contain control characters"},
  };
  // The message count from before the refusals lets the end show that none of them stored
  // anything.
  const auto before = t.count("messages");
  for (const auto& [body, status, detail] : refused) {
    auto res = call(t, "POST", in.messages, in.token, body);
    EXPECT_EQ(res->status, status) << body.dump();
    EXPECT_EQ(detail_of(res), detail) << body.dump();
  }
  // A template from another organization is reported against template_id, and a missing value
  // against variables.
  EXPECT_EQ(field_of(call(t, "POST", in.messages, in.token, template_reply(theirs, filled))),
            "template_id");
  EXPECT_EQ(field_of(call(t, "POST", in.messages, in.token,
                          template_reply(confirmation, {{"1", "Brian"}}))),
            "variables");
  // Replying is the inbox's key, whichever kind of reply.
  const auto viewer_in = brians(t, viewer);
  EXPECT_EQ(
      call(t, "POST", in.messages, viewer_in.token, template_reply(confirmation, filled))->status,
      403);
  // None of the refused sends, including the viewer's, stored a message.
  EXPECT_EQ(t.count("messages"), before);

  // Once the template is archived, it cannot be sent either.
  expect(t, 201, "POST", in.messages, in.token, template_reply(confirmation, filled));
  expect(t, 200, "POST", path_of(confirmation) + "/archive", owner_token, json::object());
  auto res = call(t, "POST", in.messages, in.token, template_reply(confirmation, filled));
  EXPECT_EQ(res->status, 422);
  EXPECT_EQ(detail_of(res), only_active);
}

TEST(Templates, DisabledSendingRefusesATemplateReplyLikeAnyOther) {
  // With the cloud transport and live mode off, a template reply gets the same 409 as any other
  // send, and no message is stored.
  test_service t([](settings& s) { s.whatsapp_provider_transport = "cloud"; });
  const auto in = brians(t);
  const auto confirmation = demo_template(t, in.token, "Order confirmation");
  const auto before = t.count("messages");
  auto res = call(t, "POST", in.messages, in.token,
                  template_reply(confirmation, {{"1", "Brian"}, {"2", "ORD-1"}}));
  EXPECT_EQ(res->status, 409);
  EXPECT_EQ(detail_of(res), "Live sending is disabled (META_LIVE_MODE=false).");
  EXPECT_EQ(t.count("messages"), before);
}

}  // namespace
}  // namespace corvel::testing
