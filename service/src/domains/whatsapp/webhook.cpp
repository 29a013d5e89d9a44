// The provider's side of WhatsApp: the verification handshake and the signed deliveries of
// inbound messages and delivery statuses. Open to the network without a sign-in, so nothing is
// read before the signature over the raw body checks out, and the two secrets involved never
// reach an answer or a log line.
#include <sodium.h>

#include <iostream>

#include "app.hpp"
#include "domains/audit/audit.hpp"
#include "domains/conversations/inbound.hpp"
#include "domains/conversations/repository.hpp"
#include "domains/conversations/wire.hpp"
#include "domains/customers/repository.hpp"
#include "domains/customers/search.hpp"
#include "domains/whatsapp/repository.hpp"
#include "domains/whatsapp/routes.hpp"
#include "http/problem.hpp"
#include "util/clock.hpp"
#include "util/ids.hpp"
#include "util/text.hpp"

namespace corvel::whatsapp {
namespace {

using nlohmann::json;

constexpr std::size_t max_challenge = 256;
constexpr std::size_t max_name = 120;

// Equal without telling by its timing how much of the guess was right: both sides are hashed
// to the same length first.
bool same_secret(const std::string& given, const std::string& expected) {
  unsigned char a[crypto_generichash_BYTES];
  unsigned char b[crypto_generichash_BYTES];
  crypto_generichash(a, sizeof a, reinterpret_cast<const unsigned char*>(given.data()),
                     given.size(), nullptr, 0);
  crypto_generichash(b, sizeof b, reinterpret_cast<const unsigned char*>(expected.data()),
                     expected.size(), nullptr, 0);
  return sodium_memcmp(a, b, sizeof a) == 0;
}

// X-Hub-Signature-256: "sha256=" and the hex HMAC-SHA256 of the raw body under the app secret.
bool signature_holds(const std::string& header, const std::string& body,
                     const std::string& secret) {
  constexpr std::string_view prefix = "sha256=";
  if (!header.starts_with(prefix)) return false;
  const auto hex = std::string_view(header).substr(prefix.size());
  unsigned char given[crypto_auth_hmacsha256_BYTES];
  std::size_t length = 0;
  if (hex.size() != 2 * sizeof given ||
      sodium_hex2bin(given, sizeof given, hex.data(), hex.size(), nullptr, &length, nullptr) != 0 ||
      length != sizeof given)
    return false;
  // The app secret is any length; HMAC's own keying takes it as it is.
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(secret.data()),
                              secret.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(body.data()),
                                body.size());
  unsigned char expected[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256_final(&state, expected);
  return sodium_memcmp(given, expected, sizeof given) == 0;
}

std::string text_of(const json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Text from outside, made fit to store: control characters (but line breaks) become spaces.
std::string cleaned(const std::string& text, bool multiline) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto u = static_cast<unsigned char>(ch);
    out.push_back(u < 0x20 && !(multiline && ch == '\n') ? ' ' : ch);
  }
  return text::trim(out);
}

// The organization's customer with this WhatsApp number, added when there is none yet.
std::optional<std::string> customer_for(app& a, const std::string& organization_id,
                                        const std::string& wa_id, const std::string& name) {
  const auto number = customers::normalise_phone("+" + wa_id);
  const auto key = customers::phone_key(number);
  if (key.empty()) return std::nullopt;
  auto db = a.db.acquire();
  std::optional<std::string> id;
  audit::in_transaction(*db, a.clock, [&]() -> std::optional<audit::event> {
    id = customers::holder_of_phone(*db, organization_id, key);
    if (id) return std::nullopt;
    customers::customer c;
    c.id = ids::random_id();
    c.organization_id = organization_id;
    auto display = cleaned(name, false);
    if (text::length(display) > max_name || display.empty()) display = number;
    c.display_name = display;
    c.primary_phone = number;
    c.phone_key = key;
    c.source = "whatsapp";
    c.created_at = c.updated_at = c.last_activity_at = iso_time_ms(a.clock.now_ms());
    customers::insert(*db, c);
    id = c.id;
    return audit::event{
        .organization_id = organization_id,
        .by = {"", "WhatsApp"},
        .action = "customer.created",
        .entity_type = "customer",
        .entity_id = c.id,
        .entity_label = c.display_name,
        .summary = c.display_name + " wrote in on WhatsApp and was added as a customer.",
        .metadata = {{"source", "whatsapp"}}};
  });
  return id;
}

// One inbound message of the change, in the inbox's own shape.
void receive_message(app& a, const connection& c, const json& message, const json& contacts) {
  const auto provider_id = text_of(message, "id");
  const auto from = text_of(message, "from");
  if (provider_id.empty() || from.empty()) return;
  std::string name;
  if (contacts.is_array())
    for (const auto& contact : contacts)
      if (text_of(contact, "wa_id") == from && contact.contains("profile"))
        name = text_of(contact["profile"], "name");
  const auto customer_id = customer_for(a, c.organization_id, from, name);
  if (!customer_id) return;

  conversations::inbound in;
  in.provider_message_id = provider_id;
  const auto type = text_of(message, "type");
  if (type == "text" && message.contains("text")) {
    in.body = cleaned(text_of(message["text"], "body"), true);
  } else if (type == "interactive" && message.contains("interactive")) {
    const auto& interactive = message["interactive"];
    const auto kind = text_of(interactive, "type");  // button_reply or list_reply
    const auto& reply = interactive.contains(kind) ? interactive[kind] : json();
    in.message_type = "interactive";
    in.interactive_type = kind == "list_reply" ? "list_reply" : "button_reply";
    in.interactive_reply_id = cleaned(text_of(reply, "id"), false);
    in.interactive_title = cleaned(text_of(reply, "title"), false);
    if (auto description = cleaned(text_of(reply, "description"), false); !description.empty())
      in.interactive_description = description;
  } else if (type == "button" && message.contains("button")) {
    in.body = cleaned(text_of(message["button"], "text"), false);
  } else {
    // Media and the rest are not fetched from the provider yet; the inbox still shows that
    // the customer wrote, and what kind of message it was.
    in.body = "[" + (type.empty() ? std::string("unknown") : cleaned(type, false)) +
              " message received on WhatsApp]";
  }
  if (in.body.empty() && !in.interactive_title) in.body = "[empty message]";
  conversations::receive(a, c.organization_id, *customer_id, in);
}

int rank_of(const std::string& status) {
  if (status == "sent") return 1;
  if (status == "delivered") return 2;
  if (status == "read") return 3;
  return 0;  // queued
}

// A delivery status for a message the transport sent; each (message, status) applies once.
void apply_status(app& a, const connection& c, const json& status) {
  const auto provider_id = text_of(status, "id");
  const auto state = text_of(status, "status");
  if (provider_id.empty() ||
      (state != "sent" && state != "delivered" && state != "read" && state != "failed"))
    return;
  auto db = a.db.acquire();
  std::optional<conversations::message> moved;
  {
    db::transaction tx(*db);
    auto st = db->prepare(
        "SELECT conversation_id, id FROM messages WHERE provider_message_id = ?1"
        " AND organization_id = ?2 AND direction = 'outbound'");
    st.bind_all(provider_id, c.organization_id);
    if (!st.step()) return;
    auto m = conversations::find_message(*db, st.text(0), st.text(1));
    if (!m) return;
    auto receipt = db->prepare(
        "INSERT OR IGNORE INTO whatsapp_status_receipts (provider_message_id, status, received_at)"
        " VALUES (?1, ?2, ?3)");
    const auto now = iso_time_ms(a.clock.now_ms());
    receipt.bind_all(provider_id, state, now);
    receipt.run();
    if (db->changes() == 0) return;  // delivered before: already applied

    if (state == "failed") {
      if (m->status != "queued" && m->status != "sent") {
        tx.commit();
        return;
      }
      m->status = "failed";
      m->failed_at = now;
      std::string reason = "WhatsApp could not deliver the message.";
      if (status.contains("errors") && status["errors"].is_array() && !status["errors"].empty()) {
        const auto& first = status["errors"][0];
        auto said = cleaned(text_of(first, "title"), false);
        if (said.empty()) said = cleaned(text_of(first, "message"), false);
        if (!said.empty()) reason = said.substr(0, 300);
      }
      m->failure_reason = reason;
    } else if (m->status != "failed" && rank_of(state) > rank_of(m->status)) {
      // Statuses may arrive out of order; a later one implies the earlier steps.
      if (!m->sent_at) m->sent_at = now;
      if (rank_of(state) >= 2 && !m->delivered_at) m->delivered_at = now;
      if (rank_of(state) >= 3 && !m->read_at) m->read_at = now;
      m->status = state;
    } else {
      tx.commit();
      return;
    }
    m->next_step_at.reset();
    conversations::save_delivery(*db, *m);
    tx.commit();
    moved = m;
  }
  conversations::announce_message(a, "message.status", *moved);
}

void handshake(http::context& ctx) {
  const auto& expected = ctx.app.config.meta_webhook_verify_token;
  if (expected.empty()) throw http::api_error(503, "Webhook verification is not configured.");
  const auto mode = ctx.req.get_param_value("hub.mode");
  const auto token = ctx.req.get_param_value("hub.verify_token");
  const auto challenge = ctx.req.get_param_value("hub.challenge");
  if (mode != "subscribe" || !same_secret(token, expected) || challenge.empty() ||
      challenge.size() > max_challenge)
    throw http::forbidden("Webhook verification failed.");
  ctx.res.status = 200;
  ctx.res.set_content(challenge, "text/plain; charset=utf-8");
}

void deliver(http::context& ctx) {
  const auto& secret = ctx.app.config.meta_app_secret;
  if (secret.empty()) throw http::api_error(503, "Webhook signature checking is not configured.");
  if (!signature_holds(ctx.req.get_header_value("X-Hub-Signature-256"), ctx.req.body, secret))
    throw http::unauthorized("Invalid webhook signature.");
  const auto payload = json::parse(ctx.req.body, nullptr, false);
  if (payload.is_discarded() || !payload.is_object())
    throw http::bad_request("Request body is not valid JSON");

  const auto entries = payload.contains("entry") ? payload["entry"] : json();
  if (entries.is_array())
    for (const auto& entry : entries) {
      if (!entry.is_object() || !entry.contains("changes") || !entry["changes"].is_array())
        continue;
      for (const auto& change : entry["changes"]) {
        if (!change.is_object() || !change.contains("value")) continue;
        const auto& value = change["value"];
        if (!value.is_object() || !value.contains("metadata")) continue;
        const auto phone_number_id = text_of(value["metadata"], "phone_number_id");
        if (phone_number_id.empty()) continue;
        const auto c = [&] {
          auto db = ctx.app.db.acquire();
          return find_by_phone_number_id(*db, phone_number_id);
        }();
        // A number nobody holds here, or one switched off: acknowledged, not stored, so the
        // provider does not keep retrying.
        if (!c || c->status == "disabled") continue;
        const auto contacts = value.contains("contacts") ? value["contacts"] : json();
        if (value.contains("messages") && value["messages"].is_array())
          for (const auto& message : value["messages"])
            receive_message(ctx.app, *c, message, contacts);
        if (value.contains("statuses") && value["statuses"].is_array())
          for (const auto& status : value["statuses"]) apply_status(ctx.app, *c, status);
      }
    }
  ctx.send({{"received", true}});
}

}  // namespace

void register_webhook(http::router& r) {
  r.get("/api/v1/whatsapp/webhook", http::open_to_all(), handshake);
  r.post("/api/v1/whatsapp/webhook", http::open_to_all(), deliver);
}

}  // namespace corvel::whatsapp
