// Sending to customers on the real service: the send mode the settings give and what each
// mode does to replies, media sends, retries and notes; and WhatsApp's 24-hour reply window on
// a clock the test moves.
#include <gtest/gtest.h>

#include <functional>

#include "seed/demo_media.hpp"
#include "support/calls.hpp"

namespace corvel::testing {
namespace {

const std::string conversations = "/api/v1/conversations";
const std::string window_closed =
    "The 24-hour reply window is closed. Reply with an approved template.";

json conversation_with(const test_service& t, const std::string& token, const std::string& name) {
  return expect(t, 200, "GET", conversations + "?search=" + encoded(name), token)["items"][0];
}

httplib::Result send_photo(const test_service& t, const std::string& token, const std::string& id) {
  const auto png = seed::demo_png(8, 6, {200, 180, 160}, {90, 60, 40}, {20, 20, 20});
  return t.client().Post(conversations + "/" + id + "/messages/media",
                         {{"Authorization", "Bearer " + token}},
                         httplib::MultipartFormDataItems{{"media_type", "image", "", ""},
                                                         {"file", png, "lamp.png", "image/png"}});
}

TEST(Messaging, SettingsChooseTheSendModeAndEachModeSendsOrRefuses) {
  struct row {
    std::string transport;
    bool live_mode, allow_live_send;
    std::string mode;
    int status;          // of a reply, a media send and a retry
    std::string detail;  // of the refusal
  };
  const std::vector<row> rows{
      {"fake", false, false, "simulated", 201, ""},
      {"fake", true, true, "simulated", 201, ""},
      {"cloud", true, true, "live", 201, ""},
      {"cloud", false, false, "disabled", 409, "Live sending is disabled (META_LIVE_MODE=false)."},
      {"cloud", false, true, "disabled", 409, "Live sending is disabled (META_LIVE_MODE=false)."},
      {"cloud", true, false, "disabled", 409,
       "Live sending is disabled (META_ALLOW_LIVE_SEND=false)."},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.transport + " " + std::to_string(r.live_mode) +
                 std::to_string(r.allow_live_send));
    test_service t([&](settings& s) {
      s.whatsapp_provider_transport = r.transport;
      s.meta_live_mode = r.live_mode;
      s.meta_allow_live_send = r.allow_live_send;
      s.delivery_tick_ms = 0;
      s.simulated_failure_rate = 0;
      s.demo_tools = true;
      // Nothing listens there: a live send reaches no provider, at once.
      s.meta_graph_base_url = "http://127.0.0.1:9";
    });
    const auto token = t.sign_in(agent).access_token;
    auto status = expect(t, 200, "GET", "/api/v1/messaging/status", t.sign_in(viewer).access_token);
    EXPECT_EQ(status, (json{{"send_mode", r.mode},
                            {"whatsapp_provider_transport", r.transport},
                            {"meta_live_mode", r.live_mode},
                            {"meta_allow_live_send", r.allow_live_send}}));

    // A customer who just wrote in, and the demo's one refused message to retry.
    const auto kevin = conversation_with(t, token, "Kevin Kiprop");
    const auto id = kevin["id"].get<std::string>();
    expect(t, 201, "POST",
           "/api/v1/demo/customers/" + kevin["customer_id"].get<std::string>() + "/messages", token,
           {{"body", "Hello?"}});
    std::string failed, james_id;
    {
      auto db = t.app().db.acquire();
      auto st = db->prepare("SELECT id, conversation_id FROM messages WHERE status = 'failed'");
      ASSERT_TRUE(st.step());
      failed = st.text(0);
      james_id = st.text(1);
    }
    const auto james = expect(t, 200, "GET", conversations + "/" + james_id, token);
    expect(t, 201, "POST",
           "/api/v1/demo/customers/" + james["customer_id"].get<std::string>() + "/messages", token,
           {{"body", "Still there?"}});

    const auto before = t.count("messages");
    auto reply = call(t, "POST", conversations + "/" + id + "/messages", token,
                      {{"body", "Karibu, Kevin!"}});
    auto photo = send_photo(t, token, id);
    auto retry = call(
        t, "POST",
        conversations + "/" + james["id"].get<std::string>() + "/messages/" + failed + "/retry",
        token);
    EXPECT_EQ(reply->status, r.status) << reply->body;
    EXPECT_EQ(photo->status, r.status) << photo->body;
    EXPECT_EQ(retry->status, r.status == 201 ? 200 : r.status) << retry->body;
    if (r.status != 201) {
      for (const auto* res : {&reply, &photo, &retry}) EXPECT_EQ(detail_of(*res), r.detail);
      EXPECT_EQ(t.count("messages"), before);  // nothing stored
    } else {
      // Simulated sends move on by themselves; a live one goes to the provider through the
      // organization's connection, and one that no provider took is failed, not left pending.
      const auto sent = body_of(reply);
      EXPECT_EQ(sent["simulated"], r.mode == "simulated");
      t.app().clock.advance(10);
      t.svc().delivery().tick(t.app().clock.now_ms());
      auto items = expect(t, 200, "GET", conversations + "/" + id + "/messages", token)["items"];
      EXPECT_EQ(items[items.size() - 2]["status"], r.mode == "simulated" ? "sent" : "failed");
    }
    // Notes never leave the team: always allowed.
    expect(t, 201, "POST", conversations + "/" + id + "/messages", token,
           {{"body", "Called him"}, {"message_type", "internal_note"}});
  }

  // Settings the service cannot act on stop it at start, naming the variable.
  for (const auto& [name, value] :
       {std::pair{"WHATSAPP_PROVIDER_TRANSPORT", "meta"}, std::pair{"META_LIVE_MODE", "yes"},
        std::pair{"META_ALLOW_LIVE_SEND", "1"}}) {
    auto parsed = parse_settings({}, [&](const std::string& asked) -> std::optional<std::string> {
      if (asked == name) return value;
      return std::nullopt;
    });
    ASSERT_FALSE(parsed) << name;
    EXPECT_NE(parsed.error().find(name), std::string::npos) << parsed.error();
  }
  auto defaults = parse_settings({}, [](const std::string&) { return std::nullopt; });
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->whatsapp_provider_transport, "fake");
  EXPECT_FALSE(defaults->meta_live_mode || defaults->meta_allow_live_send);
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--demo-chatter", "60"}, {"--seed", "demo", "--demo-chatter", "0"}}) {
    EXPECT_FALSE(parse_settings(args, [](const std::string&) { return std::nullopt; }))
        << args.back();
  }
  auto chatter = parse_settings({"--seed", "demo", "--demo-chatter", "60"},
                                [](const std::string&) { return std::nullopt; });
  ASSERT_TRUE(chatter);
  EXPECT_EQ(chatter->demo_chatter_seconds, 60);
}

TEST(Messaging, FreeFormRepliesWaitForTheCustomersLastMessageWithin24Hours) {
  test_service t([](settings& s) {
    s.delivery_tick_ms = 0;
    s.simulated_failure_rate = 1.0;  // every send fails, so there is one to retry
    s.demo_tools = true;
  });
  // Access tokens expire as the clock moves on: sign in again after each move.
  std::string token = t.sign_in(agent).access_token;
  auto later = [&](std::int64_t seconds) {
    t.app().clock.advance(seconds);
    token = t.sign_in(agent).access_token;
  };
  const auto brian = conversation_with(t, token, "Brian Otieno");
  const auto id = brian["id"].get<std::string>();
  const auto path = conversations + "/" + id;
  const auto writes_in =
      "/api/v1/demo/customers/" + brian["customer_id"].get<std::string>() + "/messages";
  // Brian last wrote more than a day ago.
  EXPECT_LT(brian["window_expires_at"].get<std::string>(), iso_time_ms(t.app().clock.now_ms()));
  auto refused = call(t, "POST", path + "/messages", token, {{"body", "Hi Brian"}});
  EXPECT_EQ(refused->status, 422);
  EXPECT_EQ(detail_of(refused), window_closed);

  const auto in = expect(t, 201, "POST", writes_in, token, {{"body", "Is the sofa coming?"}});
  auto open = expect(t, 200, "GET", path, token);
  EXPECT_EQ(open["last_inbound_at"], in["created_at"]);
  const auto closes = parse_instant(open["window_expires_at"].get<std::string>());
  ASSERT_TRUE(closes);
  EXPECT_EQ(*closes, *parse_instant(in["created_at"].get<std::string>()) + 24 * 3600 * 1000);
  // The list carries the same window.
  const auto listed = expect(t, 200, "GET", conversations + "?limit=100", token);
  for (const auto& c : listed["items"])
    if (c["id"] == id) {
      EXPECT_EQ(c["window_expires_at"], open["window_expires_at"]);
    }

  // Within the window a reply goes; it fails at the provider, leaving one to retry.
  auto sent = expect(t, 201, "POST", path + "/messages", token, {{"body", "Yes, Saturday!"}});
  later(5);
  t.svc().delivery().tick(t.app().clock.now_ms());
  later(24 * 3600 - 65);
  expect(t, 201, "POST", path + "/messages", token, {{"body", "Still on for Saturday?"}});

  // A day after Brian wrote, replies, media and retries wait for him (or a template).
  later(60);
  const auto before = t.count("messages");
  const auto retry = path + "/messages/" + sent["id"].get<std::string>() + "/retry";
  struct attempt {
    std::string what;
    std::function<httplib::Result()> send;
  };
  const std::vector<attempt> attempts{
      {"reply",
       [&] {
         return call(t, "POST", path + "/messages", token, {{"body", "Hello?"}});
       }},
      {"media", [&] { return send_photo(t, token, id); }},
      {"retry", [&] { return call(t, "POST", retry, token); }},
  };
  for (const auto& a : attempts) {
    auto res = a.send();
    EXPECT_EQ(res->status, 422) << a.what << ' ' << res->body;
    EXPECT_EQ(detail_of(res), window_closed) << a.what;
  }
  EXPECT_EQ(t.count("messages"), before);
  EXPECT_EQ(expect(t, 200, "GET", path + "/messages", token)["items"].back()["body"],
            "Still on for Saturday?");
  expect(t, 201, "POST", path + "/messages", token,
         {{"body", "Send the pickup template"}, {"message_type", "internal_note"}});
  // The customer writing again opens it again.
  expect(t, 201, "POST", writes_in, token, {{"body", "Hello?"}});
  expect(t, 201, "POST", path + "/messages", token, {{"body", "Hi Brian, yes!"}});
  expect(t, 200, "POST", retry, token);
}

}  // namespace
}  // namespace corvel::testing
