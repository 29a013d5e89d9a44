/*
 * Serves the HTTP API for an organization's WhatsApp connections. It creates, edits, disables and
 * deletes connections, stores a sealed access token, records customer consent, and runs the
 * provider calls that verify a connection, subscribe it to webhooks and sync its message
 * templates. Each handler reaches connections through require or the caller's organization id, so
 * it only sees its own organization's rows. Each write runs inside audit::in_transaction, whose
 * callback returns the audit event to record, or nullopt for none. Provider calls run outside the
 * transaction, and their outcome is saved only after a fresh read shows the connection unchanged.
 */
#include "domains/whatsapp/routes.hpp"

#include <algorithm>

#include "app.hpp"
#include "domains/audit/audit.hpp"
#include "domains/whatsapp/model.hpp"
#include "domains/whatsapp/repository.hpp"
#include "domains/whatsapp/transport.hpp"
#include "http/problem.hpp"
#include "http/query.hpp"
#include "util/clock.hpp"
#include "util/ids.hpp"
#include "util/text.hpp"

namespace corvel::whatsapp {
namespace {

using nlohmann::json;

// Upper bounds on input sizes. The refusal texts at read_identifier and read_token quote 64 and
// 4096, so those texts must change together with these values.
constexpr std::size_t max_name = 120;
constexpr std::size_t max_identifier = 64;
constexpr std::size_t max_phone = 32;
constexpr std::size_t max_token = 4096;
constexpr std::size_t max_idempotency_key = 200;
constexpr std::size_t max_source = 64;

// Permission that guards every write route. In register_routes, compose only opens the read routes
// and the consent route.
const char* const manage = "settings.manage_whatsapp";
// The new-broadcast form reads connections and their templates too.
const char* const compose = "broadcasts.create";

// Loads the connection named by the {id} path parameter within the caller's organization. An id
// belonging to another organization therefore answers 404, just like an unknown id.
connection require(db::connection& db, const http::context& ctx) {
  auto c = find(db, ctx.caller().organization_id, ctx.param("id"));
  if (!c) throw http::not_found("WhatsApp connection not found");
  return *c;
}

// Builds the audit event shared by the connection handlers. The action gets a prefix, so "created"
// is recorded as "whatsapp_connection.created", and the label is the display name as it stands at
// the time of the event.
audit::event connection_event(const http::context& ctx, const connection& c, std::string action,
                              std::string summary) {
  return {.organization_id = c.organization_id,
          .by = audit::actor_of(ctx.caller()),
          .action = "whatsapp_connection." + std::move(action),
          .entity_type = "whatsapp_connection",
          .entity_id = c.id,
          .entity_label = c.display_name,
          .summary = std::move(summary)};
}

// ---- Input -------------------------------------------------------------------------------

// Identifiers go into the provider's request paths, so only letters, digits, "_" and "-".
std::optional<std::string> read_identifier(const http::body& body, std::string_view field) {
  // An absent field gives nullopt, which create leaves unset and update ignores.
  const auto value = body.optional_text(field);
  if (!value) return std::nullopt;
  const bool ok =
      value->size() <= max_identifier && std::all_of(value->begin(), value->end(), [](char ch) {
        // Plain ASCII ranges compared by char, so any byte outside them, including every UTF-8
        // multibyte sequence, is refused.
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
               ch == '_' || ch == '-';
      });
  if (!ok) throw http::invalid_field(field, "must be 1 to 64 letters, digits, '_' or '-'");
  return value;
}

std::optional<std::string> read_phone(const http::body& body) {
  return body.optional_text("phone_number", {.max = max_phone});
}

std::string read_name(const http::body& body) {
  return body.text("display_name", {.max = max_name});
}

// The token's value never goes into a refusal.
std::optional<std::string> read_token(const http::body& body, bool required) {
  // Every refusal uses this one text, so a client never sees which check failed or any part of the
  // submitted value.
  static const char* rule = "must be 1 to 4096 characters without spaces";
  if (!body.given("access_token")) {
    if (required) throw http::invalid_field("access_token", rule);
    return std::nullopt;
  }
  std::optional<std::string> value;
  // Any error from the body helper is swapped for the fixed rule, so the refusal never carries
  // that helper's wording.
  try {
    value = body.optional_text("access_token", {.max = max_token});
  } catch (const http::api_error&) {
    throw http::invalid_field("access_token", rule);
  }
  // A field that is given but yields no text is handled like an absent one: refused when replacing
  // the token, ignored on create.
  if (!value) {
    if (required) throw http::invalid_field("access_token", rule);
    return std::nullopt;
  }
  // Only the space character is checked; tabs and other whitespace pass.
  if (std::any_of(value->begin(), value->end(), [](char ch) { return ch == ' '; }))
    throw http::invalid_field("access_token", rule);
  return value;
}

// Any field outside the allowed list is refused by name. A mistyped field, or a read-only one such
// as status, therefore fails loudly instead of being silently ignored.
void refuse_other_fields(const http::body& body, std::initializer_list<std::string_view> allowed) {
  for (const auto& field : body.fields())
    if (std::find(allowed.begin(), allowed.end(), field) == allowed.end())
      throw http::invalid_field(field, "cannot be changed through this call");
}

std::optional<std::string> read_idempotency_key(const httplib::Request& req) {
  if (!req.has_header("Idempotency-Key")) return std::nullopt;
  const auto key = req.get_header_value("Idempotency-Key");
  // The header must hold 1 to 200 bytes from '!' to '~'. Bytes from 0x80 up fail whether char is
  // signed (negative, so not above 0x20) or unsigned (above 0x7e).
  const bool ok =
      !key.empty() && key.size() <= max_idempotency_key &&
      std::all_of(key.begin(), key.end(), [](char ch) { return ch > 0x20 && ch < 0x7f; });
  if (!ok) throw http::bad_request("Idempotency-Key must be 1 to 200 printable characters.");
  return key;
}

// Webhooks find their connection by the phone number id, so no two connections may hold one.
void refuse_taken_phone_number(db::connection& db, const connection& c) {
  // A connection without a phone number id holds no number, so it cannot conflict.
  if (!c.phone_number_id) return;
  const auto holder = find_by_phone_number_id(db, *c.phone_number_id);
  // A connection that finds itself is not a conflict, which lets update keep its own number.
  if (!holder || holder->id == c.id) return;
  // The holder's name is only shown when it is in the caller's organization; for another workspace
  // the message names nothing.
  if (holder->organization_id == c.organization_id)
    throw http::conflict("This phone number ID is already used by the connection \"" +
                         holder->display_name + "\".");
  throw http::conflict("This phone number ID is connected to another workspace.");
}

// ---- Handlers ----------------------------------------------------------------------------

void list_connections(http::context& ctx) {
  auto db = ctx.app.db.acquire();
  // No paging: the whole list is sent, and total is its length.
  const auto items = list(*db, ctx.caller().organization_id);
  auto out = json::array();
  for (const auto& c : items) out.push_back(to_json(c));
  ctx.send({{"items", std::move(out)}, {"total", items.size()}});
}

void get_connection(http::context& ctx) {
  auto db = ctx.app.db.acquire();
  ctx.send(to_json(require(*db, ctx)));
}

void create_connection(http::context& ctx) {
  // The header and body are validated before a database handle is acquired, so a malformed request
  // never holds one.
  const auto key = read_idempotency_key(ctx.req);
  const auto body = ctx.body();
  refuse_other_fields(body, {"display_name", "environment", "waba_id", "phone_number_id",
                             "phone_number", "access_token"});
  connection c;
  c.display_name = read_name(body);
  // environment falls back to "test" when it is absent.
  c.environment = body.choice("environment", {"test", "production"}, "test");
  c.waba_id = read_identifier(body, "waba_id");
  c.phone_number_id = read_identifier(body, "phone_number_id");
  c.phone_number = read_phone(body);
  const auto token = read_token(body, false);
  // Only the sealed form of the token is kept on the record.
  if (token) c.sealed_access_token = ctx.app.secrets.seal(*token);
  c.status = settled_status(c);
  c.id = ids::random_id();
  c.organization_id = ctx.caller().organization_id;
  c.created_at = c.updated_at = iso_time_ms(ctx.app.clock.now_ms());
  if (key) {
    c.idempotency_key = key;
    // The same key with another request is a mistake, not a retry; the digest tells them apart
    // without keeping the request (it holds the token).
    c.request_fingerprint = ctx.app.secrets.fingerprint(ctx.req.body);
  }

  auto db = ctx.app.db.acquire();
  std::optional<connection> earlier;
  // The idempotency lookup, the phone number check and the insert share one transaction. The
  // unique index on (organization_id, idempotency_key) also refuses a second row under the same
  // key.
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    if (key) {
      earlier = find_by_idempotency_key(*db, c.organization_id, *key);
      if (earlier) {
        // Example: a retry with the identical body yields the same fingerprint and gets the
        // earlier connection back. The same key sent with a different display_name gets a 409.
        if (earlier->request_fingerprint != c.request_fingerprint)
          throw http::conflict("This Idempotency-Key was already used with a different request.");
        // A replay inserts nothing and records no audit event.
        return std::nullopt;
      }
    }
    refuse_taken_phone_number(*db, c);
    insert(*db, c);
    auto e = connection_event(
        ctx, c, "created",
        ctx.caller().display_name + " added the WhatsApp connection \"" + c.display_name + "\".");
    e.metadata = {{"environment", c.environment},
                  {"status", c.status},
                  {"waba_id", c.waba_id ? json(*c.waba_id) : json()},
                  {"phone_number_id", c.phone_number_id ? json(*c.phone_number_id) : json()}};
    if (token) e.metadata["access_token"] = "[redacted]";
    return e;
  });
  // A replay answers 200 instead of 201, with the connection as it is stored now, including any
  // later edits.
  if (earlier) {
    ctx.send(to_json(*earlier));
    return;
  }
  ctx.send(to_json(c), 201);
}

void update_connection(http::context& ctx) {
  const auto body = ctx.body();
  refuse_other_fields(body, {"display_name", "waba_id", "phone_number_id", "phone_number"});
  // display_name can be renamed but not cleared. The other three fields are validated up front,
  // but they are applied only when their key is present in the body: an absent key keeps the
  // stored value, a present one replaces it.
  const auto name = body.has("display_name") ? std::optional(read_name(body)) : std::nullopt;
  const auto waba_id = read_identifier(body, "waba_id");
  const auto phone_number_id = read_identifier(body, "phone_number_id");
  const auto phone = read_phone(body);

  auto db = ctx.app.db.acquire();
  connection after;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    // The row is read inside the transaction, so the diff and the save both work on the current
    // row.
    const auto before = require(*db, ctx);
    after = before;
    if (name) after.display_name = *name;
    if (body.has("waba_id")) after.waba_id = waba_id;
    if (body.has("phone_number_id")) after.phone_number_id = phone_number_id;
    if (body.has("phone_number")) after.phone_number = phone;

    std::vector<audit::field_change> changes;
    const auto compare = [&](const char* field, const std::optional<std::string>& was,
                             const std::optional<std::string>& is) {
      if (was != is) changes.push_back({field, was ? json(*was) : json(), is ? json(*is) : json()});
    };
    compare("display_name", before.display_name, after.display_name);
    compare("waba_id", before.waba_id, after.waba_id);
    compare("phone_number_id", before.phone_number_id, after.phone_number_id);
    compare("phone_number", before.phone_number, after.phone_number);
    // A body that changes nothing saves nothing and logs nothing; the unchanged connection is
    // still sent back.
    if (changes.empty()) return std::nullopt;

    // A new WABA ID or phone number ID makes the earlier verification stale. Otherwise only a
    // draft or configured connection has its status recomputed, so verified, active, error and
    // disabled are left as they are.
    if (before.waba_id != after.waba_id || before.phone_number_id != after.phone_number_id)
      forget_verification(after);
    else if (after.status == "draft" || after.status == "configured")
      after.status = settled_status(after);
    // Checked after the merge, against the number the connection will hold once saved.
    refuse_taken_phone_number(*db, after);
    after.updated_at = iso_time_ms(ctx.app.clock.now_ms());
    save(*db, after);
    // The status change is appended after the field diff, so it is logged even though status is
    // not a request field.
    if (before.status != after.status) changes.push_back({"status", before.status, after.status});
    auto e = connection_event(ctx, after, "updated",
                              ctx.caller().display_name + " updated the WhatsApp connection \"" +
                                  after.display_name + "\".");
    e.changes = std::move(changes);
    return e;
  });
  ctx.send(to_json(after));
}

void replace_token(http::context& ctx) {
  const auto body = ctx.body();
  refuse_other_fields(body, {"access_token"});
  const auto token = read_token(body, true);
  // The token is sealed before a database handle is acquired.
  const auto sealed = ctx.app.secrets.seal(*token);

  auto db = ctx.app.db.acquire();
  connection c;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    c = require(*db, ctx);
    // Whether a token already existed picks the wording "replaced" or "stored", and whether the
    // audit's old value is "[redacted]" or null.
    const bool had = c.sealed_access_token.has_value();
    const auto status_before = c.status;
    c.sealed_access_token = sealed;
    // Any verification was made with the old token, so it no longer applies; this can change the
    // status, which is logged below.
    forget_verification(c);
    c.updated_at = iso_time_ms(ctx.app.clock.now_ms());
    save(*db, c);
    auto e = connection_event(ctx, c, "token_replaced",
                              ctx.caller().display_name + (had ? " replaced" : " stored") +
                                  " the access token of the WhatsApp connection \"" +
                                  c.display_name + "\".");
    // The audit trail redacts the token's values; the entry says only that it changed.
    e.changes = {{"access_token", had ? json("[redacted]") : json(), json("[redacted]")}};
    if (status_before != c.status) e.changes.push_back({"status", status_before, c.status});
    return e;
  });
  ctx.send(to_json(c));
}

// ---- Provider actions --------------------------------------------------------------------

enum class action { verify, subscribe, sync };

// Wording for each provider action. done and failed become the suffix of the
// "whatsapp_connection." audit action.
struct action_words {
  const char* done;      // audit action on success
  const char* failed;    // audit action on a refusal
  const char* doing;     // for summaries: "verified"
  const char* changing;  // for the race refusal: "verified"
};

action_words words_of(action a) {
  switch (a) {
    case action::verify:
      return {"verified", "verification_failed", "verified", "verified"};
    case action::subscribe:
      return {"subscribed", "subscription_failed", "subscribed to webhooks", "subscribed"};
    case action::sync:
      break;
  }
  // sync's wording sits after the switch so that every path returns a value.
  return {"templates_synced", "template_sync_failed", "synchronised the templates of",
          "synchronised"};
}

// A disabled connection refuses every action. Each remaining step needs the one before it: verify
// needs more than a draft, subscribe needs verified or active, and sync needs active. A connection
// in error can therefore be verified again, but not subscribed or synced.
void check_ready(const connection& c, action a) {
  if (c.status == "disabled") throw http::conflict("The connection is disabled.");
  switch (a) {
    case action::verify:
      if (settled_status(c) == "draft")
        throw http::conflict("Add the WABA ID, phone number ID and access token before verifying.");
      break;
    case action::subscribe:
      if (c.status != "verified" && c.status != "active")
        throw http::conflict("Verify the connection before subscribing it to webhooks.");
      break;
    case action::sync:
      if (c.status != "active")
        throw http::conflict(
            "Subscribe the connection to webhooks before synchronising templates.");
      break;
  }
}

// Replaces each occurrence of the secret with "[redacted]", for example "x abc y" with secret
// "abc" becomes "x [redacted] y". An empty secret returns the text untouched.
std::string without(std::string text, const std::string& secret) {
  if (secret.empty()) return text;
  for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at))
    text.replace(at, secret.size(), "[redacted]");
  return text;
}

// Runs one provider call for the connection, away from any transaction (it waits on the
// network), then records what came of it. A refusal is stored on the connection and answered
// with the provider's error beside the connection as it now is.
void run_action(http::context& ctx, action a) {
  auto db = ctx.app.db.acquire();
  // This first read, outside any transaction, fixes the identifiers and token that the provider is
  // asked with.
  const auto before = require(*db, ctx);
  check_ready(before, a);
  // No credentials means the sealed token could not be opened, and that is answered with 409.
  const auto creds = credentials_of(ctx.app, before);
  if (!creds)
    throw http::conflict(
        "The stored access token cannot be read with this service's secret key. Enter the token "
        "again.");

  // A new transport for each request, of the kind the settings name.
  auto provider = make_transport(ctx.app.config);
  std::optional<provider_error> refused;
  std::optional<phone_number_info> phone;
  std::vector<remote_template> templates;
  // Only the result that matches the action is filled: phone for verify, templates for sync.
  // refused is set by whichever call fails.
  switch (a) {
    case action::verify: {
      auto r = provider->read_phone_number(*creds);
      if (r)
        phone = *r;
      else
        refused = r.error();
      break;
    }
    case action::subscribe: {
      auto r = provider->subscribe(*creds);
      if (!r) refused = r.error();
      break;
    }
    case action::sync: {
      auto r = provider->message_templates(*creds);
      if (r)
        templates = std::move(*r);
      else
        refused = r.error();
      break;
    }
  }
  // The token is cut out of the provider's text before that text is stored, logged or sent back.
  if (refused) {
    refused->message = without(refused->message, creds->access_token);
    refused->type = without(refused->type, creds->access_token);
  }

  const auto words = words_of(a);
  connection c;
  std::vector<provider_template> kept;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    // Re-read inside the transaction. If the identifiers, token or disabled state moved while the
    // call was out, the answer may be about a different account, so it is dropped with a 409.
    c = require(*db, ctx);
    // What the provider answered is about the identifiers and token it was asked with.
    if (c.waba_id != before.waba_id || c.phone_number_id != before.phone_number_id ||
        c.sealed_access_token != before.sealed_access_token || c.status == "disabled")
      throw http::conflict(std::string("The connection changed while it was being ") +
                           words.changing + ". Try again.");
    const auto now = iso_time_ms(ctx.app.clock.now_ms());
    const auto status_before = c.status;
    c.updated_at = now;
    const auto& who = ctx.caller().display_name;
    // A refusal is still committed: the status becomes error and the provider's text is stored
    // with it.
    if (refused) {
      c.status = "error";
      // The code is the string "unreachable" only for a transport failure that carries no code.
      // For example, a provider code 100 is stored as "100".
      c.last_error_code = refused->unreachable && refused->code == 0
                              ? std::string("unreachable")
                              : std::to_string(refused->code);
      c.last_error_detail = refused->message;
      save(*db, c);
      auto e = connection_event(ctx, c, words.failed,
                                "The WhatsApp Cloud API refused the request of " + who +
                                    " for the connection \"" + c.display_name + "\".");
      e.level = audit::severity::warning;
      e.metadata = {{"provider_error", to_json(*refused)}};
      if (status_before != c.status) e.changes = {{"status", status_before, c.status}};
      return e;
    }
    // Success clears any error kept from an earlier attempt.
    c.last_error_code.reset();
    c.last_error_detail.reset();
    json metadata = json::object();
    switch (a) {
      case action::verify:
        // An empty verified name is stored as null rather than as an empty string.
        c.verified_business_name = phone->verified_name.empty()
                                       ? std::optional<std::string>()
                                       : std::optional(phone->verified_name);
        c.verified_at = now;
        // The provider's display number only fills phone_number when none was entered.
        if (!c.phone_number && !phone->display_phone_number.empty())
          c.phone_number = phone->display_phone_number;
        // Verifying an active connection keeps it active instead of stepping it back.
        if (c.status != "active") c.status = "verified";
        break;
      case action::subscribe:
        c.subscription_status = "subscribed";
        c.subscribed_at = now;
        // activated_at keeps the time of the first activation.
        if (!c.activated_at) c.activated_at = now;
        c.status = "active";
        break;
      case action::sync: {
        // The stored list is replaced as a whole, and each template gets a new id on every sync.
        for (const auto& r : templates) kept.push_back(kept_template(r, c, now, ids::random_id()));
        replace_templates(*db, c.id, kept);
        // What was stored, repeats dropped.
        kept = templates_of(*db, c.id, false);
        c.templates_synced_at = now;
        const auto supported = std::count_if(
            kept.begin(), kept.end(), [](const provider_template& t) { return t.supported; });
        metadata = {{"total", kept.size()}, {"supported", supported}};
        break;
      }
    }
    save(*db, c);
    auto e = connection_event(
        ctx, c, words.done,
        a == action::sync
            ? who + " " + words.doing + " the WhatsApp connection \"" + c.display_name + "\"."
            : who + " " + words.doing + " the WhatsApp connection \"" + c.display_name + "\".");
    e.metadata = std::move(metadata);
    // The status change is logged only when the status actually moved.
    if (status_before != c.status) e.changes = {{"status", status_before, c.status}};
    return e;
  });

  // The answer is sent after the commit: 502 when the provider could not be reached, 422 for a
  // refusal. Both carry the connection with its stored error.
  if (refused) {
    const auto detail =
        refused->unreachable && refused->code == 0
            ? "WhatsApp Cloud API unreachable: " + refused->message
            : "WhatsApp Cloud API error " + std::to_string(refused->code) + ": " + refused->message;
    ctx.send(
        {{"detail", detail}, {"provider_error", to_json(*refused)}, {"connection", to_json(c)}},
        refused->unreachable ? 502 : 422);
    return;
  }
  if (a == action::sync) {
    auto items = json::array();
    for (const auto& t : kept) items.push_back(to_json(t));
    ctx.send({{"connection", to_json(c)}, {"items", std::move(items)}, {"total", kept.size()}});
    return;
  }
  ctx.send(to_json(c));
}

void list_templates(http::context& ctx) {
  // supported_only defaults to false. require runs first, so a connection of another organization
  // answers 404.
  const auto supported_only = http::query_flag(ctx.req, "supported_only", false);
  auto db = ctx.app.db.acquire();
  const auto c = require(*db, ctx);
  const auto items = templates_of(*db, c.id, supported_only);
  auto out = json::array();
  for (const auto& t : items) out.push_back(to_json(t));
  ctx.send({{"items", std::move(out)}, {"total", items.size()}});
}

void set_disabled(http::context& ctx, bool disabled) {
  auto db = ctx.app.db.acquire();
  connection c;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    c = require(*db, ctx);
    // Asking for the state the connection is already in is a 409, not a no-op.
    if ((c.status == "disabled") == disabled)
      throw http::conflict(disabled ? "The connection is disabled."
                                    : "The connection is not disabled.");
    const auto status_before = c.status;
    if (disabled) {
      c.status = "disabled";
    } else {
      // Whatever was verified before may have changed meanwhile: it is verified again.
      c.status = "configured";
      forget_verification(c);
    }
    c.updated_at = iso_time_ms(ctx.app.clock.now_ms());
    save(*db, c);
    const auto& who = ctx.caller().display_name;
    auto e = connection_event(ctx, c, disabled ? "disabled" : "enabled",
                              who + (disabled ? " disabled" : " enabled") +
                                  " the WhatsApp connection \"" + c.display_name + "\".");
    if (disabled) e.level = audit::severity::warning;
    e.changes = {{"status", status_before, c.status}};
    return e;
  });
  ctx.send(to_json(c));
}

void delete_connection(http::context& ctx) {
  auto db = ctx.app.db.acquire();
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    // The row is read before removal, so the audit event keeps the connection's id and name.
    const auto c = require(*db, ctx);
    remove(*db, c.id);
    auto e = connection_event(
        ctx, c, "deleted",
        ctx.caller().display_name + " deleted the WhatsApp connection \"" + c.display_name + "\".");
    e.level = audit::severity::warning;
    return e;
  });
  // Answers 204 with no body.
  ctx.no_content();
}

void put_consent(http::context& ctx) {
  const auto body = ctx.body();
  refuse_other_fields(body, {"customer_id", "purpose", "status", "source"});
  const auto customer_id = body.text("customer_id");
  consent c;
  c.customer_id = customer_id;
  c.purpose = body.choice("purpose", {"marketing", "utility"});
  c.status = body.choice("status", {"opted_in", "opted_out"});
  c.source = body.text("source", {.max = max_source});
  const auto& org = ctx.caller().organization_id;

  auto db = ctx.app.db.acquire();
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    // The customer must belong to the caller's organization; an id from another organization
    // answers 404.
    auto st =
        db->prepare("SELECT display_name FROM customers WHERE id = ?1 AND organization_id = ?2");
    st.bind_all(customer_id, org);
    if (!st.step()) throw http::not_found("Customer not found");
    const auto customer_name = st.text(0);
    // Consent is keyed by (customer, purpose). Resending the same status and source changes
    // nothing and logs nothing, and the stored record is returned with its original recorded_at.
    const auto held = find_consent(*db, customer_id, c.purpose);
    if (held && held->status == c.status && held->source == c.source) {
      c = *held;
      return std::nullopt;
    }
    c.recorded_at = iso_time_ms(ctx.app.clock.now_ms());
    save_consent(*db, org, c, ctx.caller().user_id);
    audit::event e{.organization_id = org,
                   .by = audit::actor_of(ctx.caller()),
                   .action = "whatsapp_consent.recorded",
                   .entity_type = "customer",
                   .entity_id = customer_id,
                   .entity_label = customer_name,
                   .summary = ctx.caller().display_name + " recorded " + customer_name +
                              (c.status == "opted_in" ? " as opted in to " : " as opted out of ") +
                              c.purpose + " WhatsApp messages."};
    e.metadata = {{"purpose", c.purpose}, {"status", c.status}, {"source", c.source}};
    // changes are only recorded when an earlier consent existed.
    if (held) e.changes = {{"status", held->status, c.status}};
    return e;
  });
  ctx.send({{"customer_id", c.customer_id},
            {"purpose", c.purpose},
            {"status", c.status},
            {"source", c.source},
            {"recorded_at", c.recorded_at}});
}

}  // namespace

// Reads are open to either permission, and connection writes need manage. The consent route needs
// only compose. The webhook routes are added by register_webhook.
void register_routes(http::router& r) {
  const std::string base = "/api/v1/whatsapp/connections";
  r.get(base, http::needs_either(manage, compose), list_connections);
  r.post(base, http::needs(manage), create_connection);
  r.get(base + "/{id}", http::needs_either(manage, compose), get_connection);
  r.patch(base + "/{id}", http::needs(manage), update_connection);
  r.del(base + "/{id}", http::needs(manage), delete_connection);
  r.post(base + "/{id}/token", http::needs(manage), replace_token);
  r.post(base + "/{id}/verify", http::needs(manage),
         [](http::context& ctx) { run_action(ctx, action::verify); });
  r.post(base + "/{id}/subscribe", http::needs(manage),
         [](http::context& ctx) { run_action(ctx, action::subscribe); });
  r.post(base + "/{id}/templates/sync", http::needs(manage),
         [](http::context& ctx) { run_action(ctx, action::sync); });
  r.get(base + "/{id}/templates", http::needs_either(manage, compose), list_templates);
  r.post(base + "/{id}/disable", http::needs(manage),
         [](http::context& ctx) { set_disabled(ctx, true); });
  r.post(base + "/{id}/enable", http::needs(manage),
         [](http::context& ctx) { set_disabled(ctx, false); });
  r.put("/api/v1/whatsapp/consents", http::needs(compose), put_consent);
  register_webhook(r);
}

}  // namespace corvel::whatsapp
