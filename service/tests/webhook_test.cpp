// The WhatsApp webhook on the real service: the verification handshake, deliveries taken only
// with a valid signature over the raw body, inbound messages routed by phone number id into
// the right organization's inbox, delivery statuses moving the sent message on, and a
// redelivery applied once.
#include <gtest/gtest.h>

#include <tuple>

#include "support/calls.hpp"
#include "support/signing.hpp"

namespace corvel::testing {
namespace {

const std::string webhook = "/api/v1/whatsapp/webhook";
// The secret the tests both configure and sign with; a signature made with any other key must be
// refused.
const std::string secret = "hub-app-secret-9c2";
const std::string verify_token = "hub-verify-token-41";

void with_secrets(settings& s) {
  s.meta_app_secret = secret;
  s.meta_webhook_verify_token = verify_token;
  s.delivery_tick_ms = 0;  // the simulated provider stays still: statuses come from the webhook
}

// Sends the body bytes exactly as given, so a test can alter them after signing; a nullopt
// signature leaves the header out entirely.
httplib::Result post_raw(const test_service& t, const std::string& body,
                         const std::optional<std::string>& signature) {
  httplib::Headers headers;
  if (signature) headers.emplace("X-Hub-Signature-256", *signature);
  return t.client().Post(webhook, headers, body, "application/json");
}

// Signs the same dumped string that is sent, because the signature covers the raw body.
httplib::Result post_signed(const test_service& t, const json& payload) {
  const auto body = payload.dump();
  return post_raw(t, body, hub_signature(body, secret));
}

// Adds the metadata whose phone_number_id the service routes the change by.
json value_for(const std::string& phone_number_id, json value) {
  value["messaging_product"] = "whatsapp";
  value["metadata"] = {{"display_phone_number", "254709000100"},
                       {"phone_number_id", phone_number_id}};
  return value;
}

// Puts every value into one entry as a separate messages change, so values for different numbers
// can arrive in a single delivery.
json delivery(std::vector<json> values) {
  json changes = json::array();
  for (auto& v : values) changes.push_back({{"field", "messages"}, {"value", std::move(v)}});
  return {{"object", "whatsapp_business_account"},
          {"entry", {{{"id", "102290129340398"}, {"changes", changes}}}}};
}

// One inbound text message from wa_id, with the contact profile name that becomes a new customer's
// display name.
json text_from(const std::string& wa_id, const std::string& name, const std::string& id,
               const std::string& text) {
  return {{"contacts", {{{"profile", {{"name", name}}}, {"wa_id", wa_id}}}},
          {"messages",
           {{{"from", wa_id},
             {"id", id},
             {"timestamp", "1765870000"},
             {"type", "text"},
             {"text", {{"body", text}}}}}}};
}

// The organization's messages with this provider id.
std::int64_t stored(test_service& t, const std::string& provider_id) {
  auto db = t.app().db.acquire();
  // Counts matching rows across every organization, with no organization filter, so a count above
  // 1 means the same provider message was stored twice.
  auto st = db->prepare("SELECT COUNT(*) FROM messages WHERE provider_message_id = ?1");
  st.bind_all(provider_id);
  st.step();
  return st.integer(0);
}

TEST(WhatsAppWebhook, TheHandshakeAnswersTheChallengeOnlyForTheVerifyToken) {
  test_service t(with_secrets);
  // The token is URL-encoded and the challenge is fixed, so an accepted handshake can be checked
  // by comparing the body with the challenge.
  const auto url = [](const std::string& mode, const std::string& token) {
    return webhook + "?hub.mode=" + mode + "&hub.verify_token=" + encoded(token) +
           "&hub.challenge=1158201444";
  };
  const auto ok = t.get(url("subscribe", verify_token));
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->body, "1158201444");
  EXPECT_EQ(ok->get_header_value("Content-Type").rfind("text/plain", 0), 0U);
  // Near misses: a token one character short, a token with one character added, an empty token,
  // and the right token with the wrong mode; each must get 403 without echoing the real token.
  for (const auto& [mode, token] :
       std::vector<std::pair<std::string, std::string>>{{"subscribe", "hub-verify-token-4"},
                                                        {"subscribe", verify_token + "1"},
                                                        {"subscribe", ""},
                                                        {"unsubscribe", verify_token}}) {
    const auto res = t.get(url(mode, token));
    EXPECT_EQ(res->status, 403) << mode << ' ' << token;
    EXPECT_EQ(res->body.find(verify_token), std::string::npos);
  }

  // With no token configured, even an empty token gets 503 rather than 403.
  test_service unset;  // no verify token set: nothing can match it
  EXPECT_EQ(unset.get(url("subscribe", ""))->status, 503);
}

TEST(WhatsAppWebhook, OnlyADeliverySignedWithTheAppSecretIsStored) {
  test_service t(with_secrets);
  const auto payload = delivery({value_for(
      "PNID_CORVEL_DEMO", text_from("254711223344", "Halima Yusuf", "wamid.A1", "Habari!"))});
  const auto body = payload.dump();
  const auto signature = hub_signature(body, secret);
  // Counts taken before the refused posts show that none of them stored anything.
  const auto messages = t.count("messages");
  const auto customers = t.count("customers");

  auto tampered = body;
  // The replacement has the same seven-character length, so only the content, not the size,
  // differs from what was signed.
  tampered.replace(tampered.find("Habari!"), 7, "Hacked!");
  // Each case changes one thing: the body altered after signing, no header, another key, no
  // "sha256=" prefix (substr(7) drops it), a truncated digest, a non-hex digest of the right
  // length, and a valid digest under a sha1= prefix.
  const std::vector<std::tuple<std::string, std::string, std::optional<std::string>>> refused{
      {"tampered body", tampered, signature},
      {"missing", body, std::nullopt},
      {"other secret", body, hub_signature(body, secret + "x")},
      {"no prefix", body, signature.substr(7)},
      {"short", body, signature.substr(0, signature.size() - 2)},
      {"not hex", body, "sha256=" + std::string(64, 'z')},
      {"sha1", body, "sha1=" + signature.substr(7)},
  };
  for (const auto& [what, text, sig] : refused) {
    const auto res = post_raw(t, text, sig);
    EXPECT_EQ(res->status, 401) << what;
    EXPECT_EQ(detail_of(res), "Invalid webhook signature.") << what;
  }
  EXPECT_EQ(t.count("messages"), messages);
  EXPECT_EQ(t.count("customers"), customers);

  const auto res = post_raw(t, body, signature);
  ASSERT_EQ(res->status, 200) << res->body;
  EXPECT_EQ(body_of(res)["received"], true);
  EXPECT_EQ(t.count("messages"), messages + 1);
  // A new number: the customer is added with the name WhatsApp gave, and the inbox shows the
  // message in a conversation of theirs.
  const auto token = t.sign_in(agent).access_token;
  // The demo has other customers whose names the search also finds: the new one is the one
  // with WhatsApp's number.
  const auto found = expect(t, 200, "GET", "/api/v1/customers?search=Halima&page_size=100", token);
  json halima;
  // Exactly one customer may hold the number; it is stored with a leading plus, although the
  // webhook sent it without one.
  for (const auto& c : found["items"])
    if (c["primary_phone"] == "+254711223344") {
      ASSERT_TRUE(halima.is_null()) << "two customers hold the number";
      halima = c;
    }
  ASSERT_TRUE(halima.is_object()) << found.dump(1);
  EXPECT_EQ(halima["display_name"], "Halima Yusuf");
  const auto inbox = expect(
      t, 200, "GET", "/api/v1/conversations?customer_id=" + halima["id"].get<std::string>(), token);
  ASSERT_EQ(inbox["items"].size(), 1U);
  EXPECT_EQ(inbox["items"][0]["last_message_preview"], "Habari!");
  // The new inbound message counts as one unread message in the customer's only conversation.
  EXPECT_EQ(inbox["items"][0]["unread_count"], 1);

  // Without the app secret nothing is accepted, signed or not.
  test_service unset;
  // Without the app secret the answer is 503 whether or not a signature is present, which is
  // distinct from the 401 for a bad signature.
  EXPECT_EQ(post_raw(unset, body, signature)->status, 503);
  EXPECT_EQ(post_raw(unset, body, std::nullopt)->status, 503);
}

TEST(WhatsAppWebhook, ARedeliveredMessageOrStatusIsAppliedOnce) {
  test_service t(with_secrets);
  const auto payload = delivery({value_for(
      "PNID_CORVEL_DEMO", text_from("254711223355", "Otieno Were", "wamid.R1", "Bei gani?"))});
  ASSERT_EQ(post_signed(t, payload)->status, 200);
  // The count after the first post is the baseline, so the test shows that the second identical
  // post adds nothing.
  const auto messages = t.count("messages");
  ASSERT_EQ(post_signed(t, payload)->status, 200);
  EXPECT_EQ(t.count("messages"), messages);
  EXPECT_EQ(stored(t, "wamid.R1"), 1);

  // A reply the provider took, carrying its id; its statuses then arrive, some twice and out
  // of order.
  std::string conversation_id;
  {
    auto db = t.app().db.acquire();
    auto st =
        db->prepare("SELECT conversation_id FROM messages WHERE provider_message_id = 'wamid.R1'");
    ASSERT_TRUE(st.step());
    conversation_id = st.text(0);
  }
  const auto token = t.sign_in(agent).access_token;
  const auto reply =
      expect(t, 201, "POST", "/api/v1/conversations/" + conversation_id + "/messages", token,
             {{"body", "KES 4,500"}});
  {
    auto db = t.app().db.acquire();
    // Gives the reply a provider id directly in the database, so the status changes for wamid.OUT1
    // can find it without the simulated provider.
    auto st = db->prepare("UPDATE messages SET provider_message_id = 'wamid.OUT1' WHERE id = ?1");
    st.bind_all(reply["id"].get<std::string>());
    st.run();
  }
  const auto status = [&](const std::string& state) {
    return delivery({value_for("PNID_CORVEL_DEMO", {{"statuses",
                                                     {{{"id", "wamid.OUT1"},
                                                       {"status", state},
                                                       {"timestamp", "1765870100"},
                                                       {"recipient_id", "254711223355"}}}}})});
  };
  // Returns the reply as the conversation's message list shows it, or a null json if it is absent.
  const auto held = [&] {
    const auto thread =
        expect(t, 200, "GET", "/api/v1/conversations/" + conversation_id + "/messages", token);
    for (const auto& m : thread["items"])
      if (m["id"] == reply["id"]) return m;
    return json();
  };
  // Five posts: sent, read, a late delivered, a duplicate read, then failed after read; each must
  // still be answered 200.
  for (const auto* state : {"sent", "read", "delivered", "read", "failed"})
    ASSERT_EQ(post_signed(t, status(state))->status, 200) << state;
  auto m = held();
  EXPECT_EQ(m["status"], "read");  // never back to delivered, and a read message cannot fail
  // The late delivered status sets delivered_at even though it does not move the status back.
  EXPECT_TRUE(m["delivered_at"].is_string());
  EXPECT_EQ(t.count("whatsapp_status_receipts"), 4);  // read once, and failed recorded
}

TEST(WhatsAppWebhook, ChangesAreRoutedByPhoneNumberIdToTheOrganizationHoldingIt) {
  test_service t(with_secrets);
  // A second organization gets its own PNID_PWANI connection, separate from the demo
  // organization's PNID_CORVEL_DEMO.
  const auto other = register_other(t);
  expect(t, 201, "POST", "/api/v1/whatsapp/connections", other.access_token,
         {{"display_name", "Pwani line"}, {"phone_number_id", "PNID_PWANI"}});

  // One delivery carries three values: the demo number, the other organization's number, and a
  // number that no organization holds.
  const auto payload = delivery({
      value_for("PNID_CORVEL_DEMO", text_from("254711000001", "Savanna Buyer", "wamid.S1", "Hi")),
      value_for("PNID_PWANI", text_from("254711000002", "Pwani Buyer", "wamid.P1", "Jambo")),
      value_for("PNID_NOBODY", text_from("254711000003", "Nobody's", "wamid.N1", "Hello?")),
  });
  // The delivery as a whole gets 200 even though one value has no owner; that value is simply not
  // stored.
  ASSERT_EQ(post_signed(t, payload)->status, 200);
  EXPECT_EQ(stored(t, "wamid.N1"), 0);

  const auto theirs = expect(t, 200, "GET", "/api/v1/conversations", other.access_token);
  ASSERT_EQ(theirs["items"].size(), 1U);
  EXPECT_EQ(theirs["items"][0]["customer_display_name"], "Pwani Buyer");
  // Each organization sees only the customer routed to it: the owner finds Savanna Buyer but not
  // Pwani Buyer.
  const auto ours = t.sign_in(owner).access_token;
  EXPECT_EQ(expect(t, 200, "GET", "/api/v1/customers?search=Pwani%20Buyer", ours)["items"].size(),
            0U);
  EXPECT_EQ(expect(t, 200, "GET", "/api/v1/customers?search=Savanna%20Buyer", ours)["items"].size(),
            1U);

  // A disabled connection's deliveries are acknowledged and dropped.
  const auto lines = expect(t, 200, "GET", "/api/v1/whatsapp/connections", other.access_token);
  // Disables the other organization's only connection, the PNID_PWANI one.
  expect(t, 200, "POST",
         "/api/v1/whatsapp/connections/" + lines["items"][0]["id"].get<std::string>() + "/disable",
         other.access_token, json::object());
  ASSERT_EQ(
      post_signed(t, delivery({value_for("PNID_PWANI", text_from("254711000002", "Pwani Buyer",
                                                                 "wamid.P2", "Bado?"))}))
          ->status,
      200);
  // The delivery to the disabled number was answered 200 above, yet wamid.P2 is not stored.
  EXPECT_EQ(stored(t, "wamid.P2"), 0);
}

}  // namespace
}  // namespace corvel::testing
