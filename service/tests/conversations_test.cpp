// Conversations and messages on the real service: the inbox's quick filters, the simulated
// provider's delivery lifecycle on a clock the test moves, failures and retries, inbound
// messages and unread counts, media uploads, validation and scoping, and the demo inbox.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "domains/conversations/delivery.hpp"
#include "domains/conversations/repository.hpp"
#include "seed/demo_media.hpp"
#include "support/calls.hpp"

namespace corvel::testing {
namespace {

// Drives the conversations API end to end through a test service, checking responses, database
// rows, SQLite query plans and files on disk. Helpers wrap the common calls: finding a
// conversation by name, reading its newest message, posting a customer message through the demo
// route, and uploading multipart media. Delivery depends on call order: a send starts queued, and
// only wait_seconds moves it on, by advancing the application clock and then ticking delivery
// once. Each test builds its own service. The last two tests check the seeded demo data and that
// it comes out identical in two fresh databases.
const std::string conversations = "/api/v1/conversations";

// The service with the provider driven by hand, and the demo tools on.
test_service manual_service(double failure_rate = 0.0) {
  // The settings callback runs on the service's settings. With delivery_tick_ms at 0, the tests
  // move messages along themselves through wait_seconds rather than on a timer, so every status
  // change happens at a point the test chooses.
  return test_service([failure_rate](settings& s) {
    s.delivery_tick_ms = 0;
    s.simulated_failure_rate = failure_rate;
    s.demo_tools = true;
  });
}

// Searches by display name and takes the first match. When nothing matches, it records a non-fatal
// failure and returns an empty object, so the rest of the test still runs.
json conversation_with(const test_service& t, const std::string& token, const std::string& name) {
  auto body = expect(t, 200, "GET", conversations + "?search=" + encoded(name), token);
  if (body["items"].empty()) {
    ADD_FAILURE() << "no conversation with " << name;
    return json::object();
  }
  return body["items"][0];
}

// Takes the last item of the message list. The cursor test below shows that each page runs oldest
// to newest, so back() is the newest message. An empty thread yields an empty object.
json last_message(const test_service& t, const std::string& token, const std::string& id) {
  auto items = expect(t, 200, "GET", conversations + "/" + id + "/messages", token)["items"];
  return items.empty() ? json::object() : items.back();
}

// Moves the clock on and lets the provider take its steps.
void wait_seconds(test_service& t, int seconds) {
  // The order matters: the clock moves first, so tick sees the later time. Each call is one tick,
  // however many seconds pass.
  t.app().clock.advance(seconds);
  t.svc().delivery().tick(t.app().clock.now_ms());
}

// The customer writes in, opening the 24-hour window for free-form replies.
void customer_writes(const test_service& t, const std::string& token, const json& conversation) {
  // Called before the outbound sends in these tests. The returned message is ignored; only the 201
  // status is checked.
  expect(t, 201, "POST",
         "/api/v1/demo/customers/" + conversation["customer_id"].get<std::string>() + "/messages",
         token, {{"body", "Hello?"}});
}

// Goes through the raw client because the body is multipart form data rather than JSON. The bearer
// header is set by hand for the same reason.
httplib::Result upload(const test_service& t, const std::string& token, const std::string& id,
                       const httplib::MultipartFormDataItems& parts) {
  return t.client().Post(conversations + "/" + id + "/messages/media",
                         {{"Authorization", "Bearer " + token}}, parts);
}

TEST(Conversations, QuickFiltersAndSearchNarrowTheList) {
  test_service t;
  const auto token = t.sign_in(agent).access_token;
  // One page of 100 is taken as the whole inbox. The per-filter counts below are worked out from
  // this page, so they are only right while the demo inbox holds at most 100 conversations.
  const auto all = expect(t, 200, "GET", conversations + "?limit=100&offset=0", token);
  ASSERT_GE(all["total"].get<int>(), 30);
  const auto& items = all["items"];
  for (std::size_t i = 1; i < items.size(); ++i) {
    const auto at = [](const json& c) {
      // A conversation with no messages sorts by its creation time. The loop checks that each
      // item's time is at least that of the next, i.e. newest activity first, comparing the JSON
      // values directly.
      return c["last_message_at"].is_null() ? c["created_at"] : c["last_message_at"];
    };
    EXPECT_GE(at(items[i - 1]), at(items[i]));
  }
  const auto kiprono = membership_of(t, agent);
  struct quick {
    std::string query;
    std::function<bool(const json&)> keeps;
  };
  // Each entry pairs a query string with a predicate that must hold for exactly the conversations
  // the server returns. The phone entry checks that a local-format fragment containing a space
  // finds the stored international number.
  const std::vector<quick> filters{
      {"status=open", [](const json& c) { return c["status"] == "open"; }},
      {"status=pending", [](const json& c) { return c["status"] == "pending"; }},
      {"status=resolved", [](const json& c) { return c["status"] == "resolved"; }},
      {"unread_only=true", [](const json& c) { return c["unread_count"] > 0; }},
      {"assigned_only=true", [&](const json& c) { return c["assigned_membership_id"] == kiprono; }},
      {"unassigned=true", [](const json& c) { return c["assigned_membership_id"].is_null(); }},
      {"search=Halima",
       [](const json& c) { return c["customer_display_name"] == "Halima Abdalla"; }},
      {"search=0741%20330", [](const json& c) { return c["customer_phone"] == "+254741330957"; }},
  };
  for (const auto& f : filters) {
    // The expected total comes from filtering the full first page on the client. It must be
    // non-zero, so that every filter is exercised on the demo data and not passed vacuously by an
    // empty result.
    const auto expected = std::count_if(items.begin(), items.end(), f.keeps);
    EXPECT_GT(expected, 0) << f.query;
    auto body = expect(t, 200, "GET", conversations + "?" + f.query + "&limit=40&offset=0", token);
    // The total is compared, not the page size: with limit=40 a filter could match more items than
    // are returned.
    EXPECT_EQ(body["total"], expected) << f.query;
    for (const auto& c : body["items"]) EXPECT_TRUE(f.keeps(c)) << f.query << ' ' << c.dump();
  }
  // Offset paging over the same order.
  auto second = expect(t, 200, "GET", conversations + "?limit=10&offset=10", token);
  EXPECT_EQ(second["total"], all["total"]);
  // With limit=10&offset=10, the first item must be the eleventh of the unfiltered list. This
  // shows paging keeps the same order, and the total ignores paging.
  EXPECT_EQ(second["items"][0]["id"], items[10]["id"]);
  for (const auto& [query, field] :
       {std::pair{"?status=closed", "status:"}, std::pair{"?limit=0", "limit:"},
        std::pair{"?offset=-1", "offset:"}, std::pair{"?unread_only=yes", "unread_only:"}}) {
    auto res = call(t, "GET", conversations + query, token);
    EXPECT_EQ(res->status, 422) << query;
    // rfind(field, 0) == 0 is a starts-with check: the detail must begin with the name of the
    // refused parameter, such as "limit:".
    EXPECT_EQ(detail_of(res).rfind(field, 0), 0u) << res->body;
  }
  // The list reads indexes, whatever the filter.
  auto db = t.app().db.acquire();
  forget_statistics(*db);
  // Seven queries: index 0 is left unfiltered, and each other index sets one filter. Two search
  // lengths are included, a full word and a two-letter fragment.
  std::vector<corvel::conversations::list_query> queries(7);
  queries[1].status = "open";
  queries[2].unread_only = true;
  queries[3].assigned_to = kiprono;
  queries[4].unassigned = true;
  queries[5].search = "halima";
  queries[6].search = "ha";
  for (const auto& q : queries) {
    const auto sql = corvel::conversations::build_list("org", q);
    for (const auto& statement : {sql.count, sql.page}) {
      // Plans both the count and the page statement for every filter. Column 3 of SQLite's EXPLAIN
      // QUERY PLAN output is the detail text.
      auto plan = db->prepare("EXPLAIN QUERY PLAN " + statement);
      while (plan.step())
        if (plan.text(3).rfind("SCAN", 0) == 0) {
          EXPECT_NE(plan.text(3).find("VIRTUAL TABLE"), std::string::npos)
              << plan.text(3) << "\n  in " << statement;
        }
    }
  }
}

TEST(Conversations, SentMessagesMoveThroughTheProviderOnItsClock) {
  auto t = manual_service();
  const auto token = t.sign_in(agent).access_token;
  const auto conversation = conversation_with(t, token, "Brian Otieno");
  const auto id = conversation["id"].get<std::string>();
  customer_writes(t, token, conversation);

  auto sent = expect(t, 201, "POST", conversations + "/" + id + "/messages", token,
                     {{"body", "  Karibu tena, Brian!  "}});
  EXPECT_EQ(sent["status"], "queued");
  EXPECT_EQ(sent["direction"], "outbound");
  EXPECT_EQ(sent["message_type"], "text");
  EXPECT_EQ(sent["body"], "Karibu tena, Brian!");
  EXPECT_EQ(sent["simulated"], true);
  EXPECT_FALSE(sent["sender_user_id"].is_null());
  auto after = expect(t, 200, "GET", conversations + "/" + id, token);
  EXPECT_EQ(after["last_message_preview"], "Karibu tena, Brian!");
  // The conversation's last activity time is the message's own creation time, not a later one.
  EXPECT_EQ(after["last_message_at"], sent["created_at"]);

  // Nothing happens before its time; then one step per wait.
  t.svc().delivery().tick(t.app().clock.now_ms());
  // A tick at the unchanged time leaves the message queued. A status only moves once time has
  // passed.
  EXPECT_EQ(last_message(t, token, id)["status"], "queued");
  // The waits add up: 1 second gives sent, 2 more (3 in all) give delivered, and 3 more (6 in all)
  // give read. Each step must also set its matching timestamp, such as sent_at.
  const std::vector<std::pair<int, std::string>> steps{{1, "sent"}, {2, "delivered"}, {3, "read"}};
  for (const auto& [seconds, status] : steps) {
    wait_seconds(t, seconds);
    const auto m = last_message(t, token, id);
    EXPECT_EQ(m["id"], sent["id"]);
    EXPECT_EQ(m["status"], status);
    EXPECT_FALSE(m[status + "_at"].is_null()) << status;
  }
  // Read is where the lifecycle ends. A further minute of ticks changes nothing.
  wait_seconds(t, 60);
  EXPECT_EQ(last_message(t, token, id)["status"], "read");

  // A note stays inside the team: no provider, no preview.
  auto note = expect(t, 201, "POST", conversations + "/" + id + "/messages", token,
                     {{"body", "Call him before noon"}, {"message_type", "internal_note"}});
  EXPECT_EQ(note["direction"], "internal");
  // An internal note is stored as sent at once and never enters the provider lifecycle. The
  // 10-second wait checks that it stays put, and the preview still shows the earlier outbound
  // text.
  EXPECT_EQ(note["status"], "sent");
  wait_seconds(t, 10);
  EXPECT_EQ(last_message(t, token, id)["status"], "sent");
  EXPECT_EQ(expect(t, 200, "GET", conversations + "/" + id, token)["last_message_preview"],
            "Karibu tena, Brian!");

  const auto manager_token = t.sign_in(manager).access_token;
  auto events = audit_of(t, manager_token, "message.sent");
  // Only the outbound text counts as message.sent. The note is recorded separately, as
  // message.note_added.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["entity_id"], sent["id"]);
  EXPECT_EQ(events[0]["entity_label"], "Brian Otieno");
  EXPECT_EQ(events[0]["metadata"]["conversation_id"], id);
  EXPECT_EQ(audit_of(t, manager_token, "message.note_added").size(), 1u);
}

TEST(Conversations, RefusedSendsCarryAReasonAndRetryQueuesThemAgain) {
  // A failure rate of 1.0 makes the provider refuse every message on its first step.
  auto t = manual_service(1.0);
  const auto token = t.sign_in(agent).access_token;
  const auto grace = conversation_with(t, token, "Grace Akinyi");
  const auto id = grace["id"].get<std::string>();
  customer_writes(t, token, grace);
  auto sent = expect(t, 201, "POST", conversations + "/" + id + "/messages", token,
                     {{"body", "Your dinner set ships today."}});
  const auto path = conversations + "/" + id + "/messages/" + sent["id"].get<std::string>();
  // A queued message cannot be retried. The endpoint answers 409 until the message has failed.
  EXPECT_EQ(call(t, "POST", path + "/retry", token)->status, 409);  // not failed yet
  wait_seconds(t, 1);
  auto failed = last_message(t, token, id);
  EXPECT_EQ(failed["status"], "failed");
  EXPECT_FALSE(failed["failure_reason"].get<std::string>().empty());
  EXPECT_FALSE(failed["failed_at"].is_null());

  // The rate is changed on the running delivery component. This lets the retried message go
  // through without building a new service.
  t.svc().delivery().set_failure_rate(0.0);
  // Retry reuses the same message id. It puts the message back to queued and clears
  // failure_reason, and the audit event keeps the earlier failure in its metadata.
  auto retried = expect(t, 200, "POST", path + "/retry", token);
  EXPECT_EQ(retried["id"], sent["id"]);
  EXPECT_EQ(retried["status"], "queued");
  EXPECT_TRUE(retried["failure_reason"].is_null());
  wait_seconds(t, 1);
  EXPECT_EQ(last_message(t, token, id)["status"], "sent");
  auto events = audit_of(t, t.sign_in(manager).access_token, "message.retried");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_FALSE(events[0]["metadata"]["previous_failure"].is_null());

  // Retry is for failed outgoing messages of this conversation only.
  const auto inbound =
      expect(t, 200, "GET", conversations + "/" + id + "/messages", token)["items"][1];
  // The test relies on the second listed message being inbound. Retrying it is a conflict (409),
  // while an unknown message id is 404 and a viewer is refused with 403.
  EXPECT_EQ(inbound["direction"], "inbound");
  EXPECT_EQ(
      call(t, "POST",
           conversations + "/" + id + "/messages/" + inbound["id"].get<std::string>() + "/retry",
           token)
          ->status,
      409);
  EXPECT_EQ(call(t, "POST", conversations + "/" + id + "/messages/nope/retry", token)->status, 404);
  EXPECT_EQ(call(t, "POST", path + "/retry", t.sign_in(viewer).access_token)->status, 403);
}

TEST(Conversations, ACustomerWritingInRaisesUnreadUntilRead) {
  auto t = manual_service();
  const auto token = t.sign_in(agent).access_token;
  const auto grace = conversation_with(t, token, "Grace Akinyi");
  ASSERT_EQ(grace["status"], "resolved");
  // The conversation starts resolved with nothing unread. This lets the test show both the
  // reopening and the unread count rising from zero.
  ASSERT_EQ(grace["unread_count"], 0);
  const auto customer = "/api/v1/demo/customers/" + grace["customer_id"].get<std::string>();

  auto in = expect(t, 201, "POST", customer + "/messages", token,
                   {{"body", "Hi again! Do you have matching glasses?"}});
  EXPECT_EQ(in["direction"], "inbound");
  EXPECT_EQ(in["status"], "received");
  EXPECT_EQ(in["conversation_id"], grace["id"]);
  // An interactive list reply carries its own fields instead of a body. Its title becomes the
  // conversation preview, as checked below.
  expect(t, 201, "POST", customer + "/messages", token,
         {{"message_type", "interactive"},
          {"interactive_type", "list_reply"},
          {"interactive_reply_id", "glass_set_6"},
          {"interactive_title", "Set of 6 tumblers"},
          {"interactive_description", "KES 2,400"}});
  const auto id = grace["id"].get<std::string>();
  auto now = expect(t, 200, "GET", conversations + "/" + id, token);
  // Each inbound message adds one to unread_count: one text plus one interactive reply gives 2.
  EXPECT_EQ(now["unread_count"], 2);
  EXPECT_EQ(now["status"], "open");  // a resolved conversation reopens
  EXPECT_EQ(now["last_message_preview"], "Set of 6 tumblers");
  const auto reply = last_message(t, token, id);
  EXPECT_EQ(reply["interactive_type"], "list_reply");
  EXPECT_EQ(reply["interactive_reply_id"], "glass_set_6");
  EXPECT_EQ(reply["interactive_description"], "KES 2,400");
  auto unread = expect(t, 200, "GET", conversations + "?unread_only=true", token)["items"];
  // The unread filter lists newest activity first, so the conversation just written to comes
  // first.
  EXPECT_EQ(unread[0]["id"], id);  // newest activity first

  auto read = expect(t, 200, "POST", conversations + "/" + id + "/read", token);
  EXPECT_EQ(read["unread_count"], 0);
  EXPECT_EQ(expect(t, 200, "GET", conversations + "/" + id, token)["unread_count"], 0);

  // A customer without a conversation gets a new one.
  const auto before = t.count("conversations");
  auto customers = expect(t, 200, "GET", "/api/v1/customers?search=" + encoded("Mwanaisha"), token);
  std::string lonely;
  // Looks for a matching customer who has no conversation yet. If every match already has one,
  // lonely stays empty and the block below is skipped.
  for (const auto& c : customers["items"]) {
    if (expect(t, 200, "GET", conversations + "?customer_id=" + c["id"].get<std::string>(),
               token)["total"] == 0)
      lonely = c["id"];
  }
  if (!lonely.empty()) {
    auto first = expect(t, 201, "POST", "/api/v1/demo/customers/" + lonely + "/messages", token,
                        {{"body", "Habari"}});
    // The first inbound message from such a customer creates exactly one conversation, which
    // starts with one unread message.
    EXPECT_EQ(t.count("conversations"), before + 1);
    EXPECT_EQ(
        expect(t, 200, "GET", conversations + "/" + first["conversation_id"].get<std::string>(),
               token)["unread_count"],
        1);
  }
  // A body of only spaces counts as empty and is refused.
  EXPECT_EQ(call(t, "POST", customer + "/messages", token, {{"body", "  "}})->status, 422);

  // Without --demo-tools there is no such route.
  test_service plain;
  // The plain service is built without demo_tools. The demo customer route is then not registered
  // at all, so it answers 404 rather than 403.
  EXPECT_EQ(call(plain, "POST", customer + "/messages", plain.sign_in(agent).access_token,
                 {{"body", "Hi"}})
                ->status,
            404);
}

TEST(Conversations, MediaIsCheckedStoredUnderItsOwnNameAndServedToMembers) {
  auto t = manual_service();
  const auto token = t.sign_in(agent).access_token;
  const auto id = conversation_with(t, token, "Kevin Kiprop")["id"].get<std::string>();
  // A small generated PNG. Its bytes are compared with what the server serves back.
  const auto png = seed::demo_png(8, 6, {200, 180, 160}, {90, 60, 40}, {20, 20, 20});
  const auto media_dir = t.folder() + "/media";
  std::set<std::string> files_before;
  // Snapshots the media folder, so the single file added by the upload can be found by difference.
  for (const auto& f : std::filesystem::directory_iterator(media_dir))
    files_before.insert(f.path().filename());

  auto res = upload(t, token, id,
                    {{"media_type", "image", "", ""},
                     {"caption", "The lamp, in brass", "", ""},
                     {"file", png, "../../etc/passwd.png", "image/png"}});
  ASSERT_EQ(res->status, 201) << res->body;
  const auto m = body_of(res);
  EXPECT_EQ(m["message_type"], "image");
  EXPECT_EQ(m["status"], "queued");
  EXPECT_EQ(m["body"], "The lamp, in brass");
  EXPECT_EQ(m["media"]["original_filename"], "passwd.png");
  EXPECT_EQ(m["media"]["content_type"], "image/png");
  EXPECT_EQ(m["media"]["byte_size"], png.size());
  std::vector<std::string> added;
  for (const auto& f : std::filesystem::directory_iterator(media_dir))
    if (!files_before.contains(f.path().filename())) added.push_back(f.path().filename());
  ASSERT_EQ(added.size(), 1u);
  // The file on disk is named by the service, not after the upload: the original name does not
  // appear in it, and only the .png extension carries over.
  EXPECT_EQ(added[0].find("passwd"), std::string::npos);
  EXPECT_TRUE(added[0].ends_with(".png"));

  // The signed address serves the bytes to a web view; a changed one serves nothing.
  const auto url = m["media"]["url"].get<std::string>();
  auto served = t.client().Get(url);
  ASSERT_EQ(served->status, 200);
  EXPECT_EQ(served->body, png);
  EXPECT_EQ(served->get_header_value("Content-Type"), "image/png");
  auto tampered = url;
  // Flips the last character between '0' and '1', so the address always changes whatever that
  // character was. The changed address must be refused with 403.
  tampered.back() = tampered.back() == '0' ? '1' : '0';
  EXPECT_EQ(t.client().Get(tampered)->status, 403);
  const auto content = "/api/v1/media/" + m["media"]["id"].get<std::string>() + "/content";
  // The content route requires a bearer token: 401 without one, 200 for a member, and 404 for
  // another organization, which cannot see the asset.
  EXPECT_EQ(t.client().Get(content)->status, 401);
  EXPECT_EQ(t.get(content, token)->status, 200);
  EXPECT_EQ(t.get(content, register_other(t).access_token)->status, 404);
  // Refusals name the part and leave no message and no file behind.
  const auto messages_before = t.count("messages");
  const auto pdf = seed::demo_pdf("Quote", {"1 lamp"});
  struct row {
    httplib::MultipartFormDataItems parts;
    int status;
    std::string detail_start;
  };
  // Each row is one refused upload, with its expected status and the part name the detail must
  // start with. The cases are: a missing or unknown media type, a missing or empty file, PDF bytes
  // labelled as a PNG, HTML labelled as a document, an unusable caption, and a PNG padded past 16
  // MiB, which yields 413.
  const std::vector<row> rows{
      {{{"file", png, "a.png", "image/png"}}, 422, "media_type:"},
      {{{"media_type", "sticker", "", ""}, {"file", png, "a.png", "image/png"}},
       422,
       "media_type:"},
      {{{"media_type", "image", "", ""}}, 422, "file:"},
      {{{"media_type", "image", "", ""}, {"file", "", "a.png", "image/png"}}, 422, "file:"},
      {{{"media_type", "image", "", ""}, {"file", pdf, "a.png", "image/png"}}, 422, "file:"},
      {{{"media_type", "document", "", ""}, {"file", "<html><script>", "a.txt", "text/html"}},
       422,
       "file:"},
      {{{"media_type", "image", "", ""},
        {"caption", std::string("\xff\xfe", 2), "", ""},
        {"file", png, "a.png", "image/png"}},
       422,
       "caption:"},
      {{{"media_type", "image", "", ""},
        {"file", png + std::string(16 * 1024 * 1024, '\0'), "big.png", "image/png"}},
       413,
       "file: must be at most 16 MiB"},
  };
  for (const auto& r : rows) {
    auto refused = upload(t, token, id, r.parts);
    EXPECT_EQ(refused->status, r.status) << refused->body;
    EXPECT_EQ(detail_of(refused).rfind(r.detail_start, 0), 0u) << refused->body;
  }
  auto json_body = call(t, "POST", conversations + "/" + id + "/messages/media", token,
                        {{"media_type", "image"}});
  // A JSON body on the media route is refused as the wrong content type (415) rather than as
  // invalid fields.
  EXPECT_EQ(json_body->status, 415);
  auto huge = upload(t, token, id,
                     {{"media_type", "image", "", ""},
                      {"file", std::string(18 * 1024 * 1024, 'x'), "huge.png", "image/png"}});
  EXPECT_EQ(huge->status, 413);
  // None of the refusals above stored a message. The folder holds exactly one new file: the
  // accepted upload's.
  EXPECT_EQ(t.count("messages"), messages_before);
  EXPECT_EQ(static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(media_dir),
                                                   std::filesystem::directory_iterator())),
            files_before.size() + 1);

  // A text document is served as text, to download.
  auto text = upload(t, token, id,
                     {{"media_type", "document", "", ""},
                      {"file", "Order list:\n2 lamps\n", "order list.txt", "text/plain"}});
  ASSERT_EQ(text->status, 201) << text->body;
  auto doc = t.client().Get(body_of(text)["media"]["url"].get<std::string>());
  EXPECT_EQ(doc->get_header_value("Content-Type"), "text/plain; charset=utf-8");
  // A text document is sent as a download: the disposition starts with "attachment;", and the
  // original name, space included, is kept.
  EXPECT_EQ(doc->get_header_value("Content-Disposition").rfind("attachment;", 0), 0u);
  EXPECT_EQ(body_of(text)["media"]["original_filename"], "order list.txt");

  // Links expire.
  t.app().clock.advance(14 * 3600);
  EXPECT_EQ(t.client().Get(url)->status, 403);
}

TEST(Conversations, ChangesAreValidatedScopedAndAudited) {
  auto t = manual_service();
  const auto token = t.sign_in(manager).access_token;
  const auto id = conversation_with(t, token, "Wanjiku Njoroge")["id"].get<std::string>();
  const auto path = conversations + "/" + id;
  const auto messages_before = t.count("messages");
  const auto audit_before = t.count("audit_events");
  struct row {
    std::string suffix;
    json body;
    std::string detail_start;
  };
  // Each row must fail with 422 and a detail starting with the field name. The cases cover a body
  // that is missing, blank or 4097 characters long; a non-text message type; a 101-character
  // client_message_id; an assignment that is missing, of the wrong type, unknown or refused; and a
  // status that is unknown or missing.
  const std::vector<row> rows{
      {"/messages", json::object(), "body:"},
      {"/messages", {{"body", " \n "}}, "body:"},
      {"/messages", {{"body", std::string(4097, 'a')}}, "body:"},
      {"/messages", {{"body", "Hi"}, {"message_type", "image"}}, "message_type:"},
      {"/messages",
       {{"body", "Hi"}, {"client_message_id", std::string(101, 'x')}},
       "client_message_id:"},
      {"/assign", json::object(), "membership_id:"},
      {"/assign", {{"membership_id", 5}}, "membership_id:"},
      {"/assign", {{"membership_id", "no-such-member"}}, "membership_id:"},
      {"/assign",
       {{"membership_id", membership_of(t, "juma@savannahome.co.ke")}},
       "membership_id:"},
      {"/status", {{"status", "closed"}}, "status:"},
      {"/status", json::object(), "status:"},
  };
  for (const auto& r : rows) {
    auto res = call(t, "POST", path + r.suffix, token, r.body);
    EXPECT_EQ(res->status, 422) << r.suffix << ' ' << r.body.dump().substr(0, 80);
    EXPECT_EQ(detail_of(res).rfind(r.detail_start, 0), 0u) << res->body;
  }
  EXPECT_EQ(t.count("messages"), messages_before);
  // Refused changes store nothing and record nothing in the audit trail.
  EXPECT_EQ(t.count("audit_events"), audit_before);

  const auto amina = membership_of(t, "amina@savannahome.co.ke");
  auto assigned = expect(t, 200, "POST", path + "/assign", token, {{"membership_id", amina}});
  EXPECT_EQ(assigned["assigned_membership_id"], amina);
  // A null membership_id removes the assignment.
  auto unassigned = expect(t, 200, "POST", path + "/assign", token, {{"membership_id", nullptr}});
  EXPECT_TRUE(unassigned["assigned_membership_id"].is_null());
  auto resolved = expect(t, 200, "POST", path + "/status", token, {{"status", "resolved"}});
  EXPECT_EQ(resolved["status"], "resolved");
  EXPECT_FALSE(resolved["resolved_at"].is_null());
  // Setting the same status again succeeds, but writes no second status_changed event.
  expect(t, 200, "POST", path + "/status", token, {{"status", "resolved"}});  // no change
  const auto assigns = audit_of(t, token, "conversation.assigned");
  ASSERT_EQ(assigns.size(), 2u);
  // Two assignment events were recorded. The first returned is the unassignment (before is the
  // member, after is null), so audit_of lists the newest first.
  EXPECT_EQ(assigns[0]["changes"][0]["before"], amina);
  EXPECT_TRUE(assigns[0]["changes"][0]["after"].is_null());
  const auto statuses = audit_of(t, token, "conversation.status_changed");
  ASSERT_EQ(statuses.size(), 1u);
  EXPECT_EQ(statuses[0]["changes"][0]["after"], "resolved");

  // The same client message id is the same send.
  customer_writes(t, token, conversation_with(t, token, "Wanjiku Njoroge"));
  const json once{{"body", "Sorry again for the mirror!"}, {"client_message_id", "c-42"}};
  auto first = expect(t, 201, "POST", path + "/messages", token, once);
  // Sending again with the same client_message_id returns the stored message with 200 instead of
  // 201, and no second message is created.
  auto again = expect(t, 200, "POST", path + "/messages", token, once);
  EXPECT_EQ(again["id"], first["id"]);

  // Paging back through the history with the cursor.
  auto newest = expect(t, 200, "GET", path + "/messages?limit=3", token);
  EXPECT_EQ(newest["items"].size(), 3u);
  EXPECT_EQ(newest["has_more"], true);
  // Within the page of the three newest messages, the message just sent is last. The page runs
  // oldest to newest.
  EXPECT_EQ(newest["items"][2]["id"], first["id"]);
  auto older = expect(
      t, 200, "GET",
      path + "/messages?limit=50&before_id=" + newest["next_cursor"].get<std::string>(), token);
  EXPECT_EQ(older["has_more"], false);
  EXPECT_TRUE(older["next_cursor"].is_null() || older["items"].size() > 0);
  // The cursor page must not overlap the newer one: its last item is older than the first item of
  // the newer page.
  EXPECT_LT(older["items"].back()["created_at"], newest["items"][0]["created_at"]);
  EXPECT_EQ(call(t, "GET", path + "/messages?before_id=nope", token)->status, 422);

  // Another organization sees none of it; keys gate each change.
  const auto other = register_other(t).access_token;
  // Another organization gets 404, not 403. It cannot tell that the conversation exists.
  for (const auto& suffix : {"", "/messages"})
    EXPECT_EQ(call(t, "GET", path + suffix, other)->status, 404);
  EXPECT_EQ(call(t, "POST", path + "/read", other)->status, 404);
  EXPECT_EQ(call(t, "POST", path + "/messages", other, {{"body", "hi"}})->status, 404);
  const auto viewer_token = t.sign_in(viewer).access_token;
  EXPECT_EQ(call(t, "GET", path, viewer_token)->status, 200);
  for (const auto& [suffix, key] :
       {std::pair{"/messages", "inbox.reply"}, std::pair{"/assign", "inbox.assign"},
        std::pair{"/status", "inbox.resolve"}}) {
    // The viewer can read the conversation but changes nothing. Each refusal names the missing
    // permission key in its detail.
    auto res = call(t, "POST", path + suffix, viewer_token, {{"body", "x"}});
    EXPECT_EQ(res->status, 403);
    EXPECT_NE(detail_of(res).find(key), std::string::npos);
  }
}

TEST(Conversations, TheProviderAndDemoToolsAreSetAtStart) {
  auto parse = [](std::vector<std::string> args, std::string rate) {
    // Arguments come from the vector, and environment lookups from this function. Only the
    // failure-rate variable is ever answered, and only when rate is non-empty.
    return parse_settings(args, [rate](const std::string& name) -> std::optional<std::string> {
      if (name == "CORVEL_SIMULATED_FAILURE_RATE" && !rate.empty()) return rate;
      return std::nullopt;
    });
  };
  auto plain = parse({}, "");
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->demo_tools);
  // With no flag and no variable, demo tools are off and the simulated failure rate is 0.05.
  EXPECT_DOUBLE_EQ(plain->simulated_failure_rate, 0.05);
  auto tools = parse({"--demo-tools", "--port", "0"}, "0.25");
  ASSERT_TRUE(tools);
  EXPECT_TRUE(tools->demo_tools);
  EXPECT_EQ(tools->port, 0);
  EXPECT_DOUBLE_EQ(tools->simulated_failure_rate, 0.25);
  // The four refused values cover a rate above 1, a rate below 0, a word, and a number with
  // trailing text. Each refusal names the variable.
  for (const std::string bad : {"1.5", "-0.1", "often", "0.2x"}) {
    auto refused = parse({}, bad);
    ASSERT_FALSE(refused) << bad;
    EXPECT_NE(refused.error().find("CORVEL_SIMULATED_FAILURE_RATE"), std::string::npos);
  }
  // The same message fails the same way at a given rate; a rate between decides by message.
  EXPECT_FALSE(corvel::conversations::provider_refuses("m-1", 0, 0.0));
  EXPECT_TRUE(corvel::conversations::provider_refuses("m-1", 0, 1.0));
  int refused = 0;
  for (int i = 0; i < 1000; ++i)
    refused += corvel::conversations::provider_refuses("m-" + std::to_string(i), 0, 0.2) ? 1 : 0;
  // At a rate of 0.2, 1000 distinct ids are expected to give about 200 refusals. The bounds 140 to
  // 260 allow for spread while still rejecting "always" or "never".
  EXPECT_GT(refused, 140);
  EXPECT_LT(refused, 260);
  // The same message id and argument give the same reason text on every call.
  EXPECT_EQ(corvel::conversations::refusal_reason("m-7", 1),
            corvel::conversations::refusal_reason("m-7", 1));
}

TEST(DemoInbox, HoldsTheStoriesADemoNeeds) {
  test_service t;
  auto db = t.app().db.acquire();
  auto scalar = [&](const std::string& sql) {
    auto st = db->prepare(sql);
    st.step();
    return st.integer(0);
  };
  EXPECT_GE(scalar("SELECT COUNT(*) FROM customers"), 300);
  // Every stored phone key begins with 254.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM customers WHERE phone_key NOT LIKE '254%'"), 0);
  EXPECT_GT(scalar("SELECT COUNT(*) FROM customers WHERE is_archived = 1"), 0);
  EXPECT_EQ(scalar("SELECT COUNT(DISTINCT lifecycle_status) FROM customers"), 4);
  EXPECT_GT(scalar("SELECT COUNT(*) FROM customers WHERE assigned_membership_id IS NULL"), 0);
  EXPECT_GT(scalar("SELECT COUNT(*) FROM customer_tags"), 100);
  EXPECT_GT(scalar("SELECT COUNT(*) FROM customer_notes"), 20);
  const auto count = scalar("SELECT COUNT(*) FROM conversations");
  EXPECT_GE(count, 24);
  EXPECT_LE(count, 60);
  for (const auto* type : {"text", "image", "document", "interactive", "internal_note"})
    EXPECT_GT(
        scalar(std::string("SELECT COUNT(*) FROM messages WHERE message_type = '") + type + "'"), 0)
        << type;
  // The demo data holds exactly one failed message and exactly one list reply, so tests that look
  // for these stories find a single case.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM messages WHERE status = 'failed'"), 1);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM messages WHERE interactive_type = 'list_reply'"), 1);
  EXPECT_GT(scalar("SELECT COUNT(*) FROM conversations WHERE unread_count > 0"), 0);
  // Every media row has its file.
  auto media = db->prepare("SELECT safe_filename, byte_size FROM media_assets");
  // Every media_assets row must have a file under the media folder whose size equals the stored
  // byte_size. A missing file makes file_size throw, which fails the test.
  while (media.step())
    EXPECT_EQ(std::filesystem::file_size(t.folder() + "/media/" + media.text(0)),
              static_cast<std::uintmax_t>(media.integer(1)));
}

TEST(DemoInbox, IsTheSameInEveryDatabase) {
  auto ids = [](test_service& t) {
    auto db = t.app().db.acquire();
    // Joins the customer ids and the message ids, each sorted, into one string. Two databases
    // seeded separately must produce the same string, so the demo data and its ids are
    // reproducible.
    auto st = db->prepare(
        "SELECT (SELECT group_concat(id) FROM (SELECT id FROM customers ORDER BY id)) || '/' ||"
        " (SELECT group_concat(id) FROM (SELECT id FROM messages ORDER BY id))");
    st.step();
    return st.text(0);
  };
  test_service a, b;
  EXPECT_EQ(ids(a), ids(b));
}

}  // namespace
}  // namespace corvel::testing
