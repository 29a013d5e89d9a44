/*
 * Serves the copilot's HTTP routes: readiness and settings, free chat, reply drafts for a
 * conversation, draft resolution and usage. Settings changes run inside audit::in_transaction with
 * a lambda. The lambda loads, edits and saves the settings and returns the audit event, or nothing
 * when no event is wanted. The handler then answers with the readiness built from what the lambda
 * left in o. Provider calls go through ask, which redacts when the organization asks for it,
 * counts the request and turns a failure into 502 or 504. The slow provider call runs outside any
 * transaction, so a draft reads its conversation again before saving.
 */
#include "domains/copilot/routes.hpp"

#include <iostream>

#include "app.hpp"
#include "domains/audit/audit.hpp"
#include "domains/conversations/repository.hpp"
#include "domains/copilot/provider.hpp"
#include "domains/copilot/redact.hpp"
#include "http/problem.hpp"
#include "http/query.hpp"
#include "util/clock.hpp"
#include "util/ids.hpp"
#include "util/text.hpp"

namespace corvel::copilot {
namespace {

using nlohmann::json;

// Longer histories are refused rather than cut, so the client chooses which turns to drop.
constexpr std::size_t max_chat_messages = 40;
constexpr std::size_t max_instruction = 1000;
constexpr std::int64_t draft_context = 20;  // the conversation's latest messages
// The most drafts one list answer returns.
constexpr int max_listed_drafts = 100;

json optional_json(const std::optional<std::string>& value) {
  return value ? json(*value) : json();
}

bool configured(const settings& s) { return missing_settings(s).empty(); }

std::string text_of_model(const settings& s) { return text::trim(s.ai_model); }

std::string missing_message(const std::vector<std::string>& missing) {
  std::string names;
  for (std::size_t i = 0; i < missing.size(); ++i)
    names += (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") + missing[i];
  return "Set " + names + " on the CRM service to connect a provider.";
}

// Status precedence: missing settings first, then switched off, then the last check's result, then
// configured but unchecked. enabled is false whenever the service lacks settings, whatever the
// organization stored.
json readiness(const settings& s, const organization_settings& o) {
  const auto missing = missing_settings(s);
  const bool is_configured = missing.empty();
  const bool enabled = is_configured && o.enabled;
  std::string status;
  std::string message;
  if (!is_configured) {
    status = "not_configured";
    message = missing_message(missing);
  } else if (!o.enabled) {
    status = "disabled";
    message = "AI Copilot is switched off for this organization.";
  } else if (o.check_status == "error") {
    status = "error";
    message = "The last check could not reach the AI provider.";
  } else if (o.check_status == "verified") {
    status = "verified";
    message = "The AI provider answered the last check.";
  } else {
    status = "configured";
    message = "An AI provider is configured; connect to check that it answers.";
  }
  // retention_days is always null and automatic_send_enabled always false in this answer.
  return {{"configured", is_configured},
          {"enabled", enabled},
          {"provider_type", is_configured ? json("openai_compatible") : json()},
          {"model_name", is_configured ? json(text_of_model(s)) : json()},
          {"status", status},
          {"message", message},
          {"last_error_summary", optional_json(o.last_error_summary)},
          {"pii_redaction_enabled", o.pii_redaction_enabled},
          {"retention_days", nullptr},
          {"last_checked_at", optional_json(o.last_checked_at)},
          {"automatic_send_enabled", false}};
}

// The organization itself is the audited entity; generate_draft overwrites the type, id and label
// for its event.
audit::event copilot_event(const http::context& ctx, std::string action, std::string summary) {
  return {.organization_id = ctx.caller().organization_id,
          .by = audit::actor_of(ctx.caller()),
          .action = std::move(action),
          .entity_type = "copilot",
          .entity_id = ctx.caller().organization_id,
          .entity_label = "AI Copilot",
          .summary = std::move(summary)};
}

// Chat and drafts need a provider and the organization's consent to use it.
organization_settings require_usable(http::context& ctx) {
  // Checked before the database, so an unconfigured service never reads the organization's
  // settings here.
  if (!configured(ctx.app.config)) throw http::conflict("AI Copilot is not configured.");
  auto db = ctx.app.db.acquire();
  auto o = load(*db, ctx.caller().organization_id);
  if (!o.enabled) throw http::conflict("AI Copilot is switched off for this organization.");
  return o;
}

// Asks the provider, counting the request whatever its outcome; a failure becomes 502 or 504.
completion ask(http::context& ctx, const organization_settings& o, std::vector<turn> turns) {
  // turns is a copy, so redaction changes only what the provider receives.
  if (o.pii_redaction_enabled)
    for (auto& t : turns) t.content = redact(t.content);
  auto answer = complete(ctx.app.config, turns);
  // A failed request is still counted as one request, with zero tokens.
  usage more{.requests_today = 1};
  if (answer) {
    more.prompt_tokens = answer->prompt_tokens;
    more.completion_tokens = answer->completion_tokens;
  }
  {
    auto db = ctx.app.db.acquire();
    db::transaction tx(*db);
    count_usage(*db, ctx.caller().organization_id, ctx.app.clock.now_ms(), more);
    tx.commit();
  }
  if (!answer) {
    const auto& f = answer.error();
    // The same summary goes to the log and to the caller; complete has already removed the key
    // from provider excerpts.
    std::cerr << "corvel-crm-service: copilot: " << f.summary << std::endl;
    throw http::api_error(f.timed_out ? 504 : 502, f.summary);
  }
  return std::move(*answer);
}

// ---- Handlers ----------------------------------------------------------------------------

void get_readiness(http::context& ctx) {
  auto db = ctx.app.db.acquire();
  ctx.send(readiness(ctx.app.config, load(*db, ctx.caller().organization_id)));
}

void connect(http::context& ctx) {
  (void)ctx.body();  // {} by contract; still refuse what is not JSON
  const auto& org = ctx.caller().organization_id;
  if (!configured(ctx.app.config)) {
    // Nothing to check; the readiness says which setting is missing.
    get_readiness(ctx);
    return;
  }
  // A one-line completion proves the address, the model and the key together.
  auto answer =
      complete(ctx.app.config, {{"system", "You are checking a connection. Answer with one word."},
                                {"user", "Reply with OK."}});
  if (!answer)
    std::cerr << "corvel-crm-service: copilot: check failed: " << answer.error().summary
              << std::endl;
  const auto now_ms = ctx.app.clock.now_ms();
  auto db = ctx.app.db.acquire();
  organization_settings o;
  // The check ran before this transaction; only its outcome and one counted request are written
  // here.
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    o = load(*db, org);
    o.last_checked_at = iso_time_ms(now_ms);
    usage more{.requests_today = 1};
    if (answer) {
      // A successful check also switches the copilot back on for the organization.
      o.enabled = true;
      o.check_status = "verified";
      o.last_error_summary.reset();
      more.prompt_tokens = answer->prompt_tokens;
      more.completion_tokens = answer->completion_tokens;
    } else {
      // A failed check leaves enabled as it was and keeps the summary for the readiness answer.
      o.check_status = "error";
      o.last_error_summary = answer.error().summary;
    }
    save(*db, org, o, iso_time_ms(now_ms));
    count_usage(*db, org, now_ms, more);
    auto e = answer ? copilot_event(ctx, "copilot.connected",
                                    ctx.caller().display_name + " connected the AI Copilot to " +
                                        text_of_model(ctx.app.config) + ".")
                    : copilot_event(ctx, "copilot.connection_failed",
                                    ctx.caller().display_name +
                                        " tried to connect the AI Copilot; the provider check "
                                        "failed.");
    e.metadata = {{"provider_type", "openai_compatible"},
                  {"model_name", text_of_model(ctx.app.config)}};
    if (!answer) {
      e.metadata["error_summary"] = answer.error().summary;
      e.level = audit::severity::warning;
    }
    return e;
  });
  ctx.send(readiness(ctx.app.config, o));
}

void disconnect(http::context& ctx) {
  (void)ctx.body();
  const auto& org = ctx.caller().organization_id;
  auto db = ctx.app.db.acquire();
  organization_settings o;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    o = load(*db, org);
    // Already off: nothing is saved and no event is recorded, but the current readiness is still
    // sent.
    if (!o.enabled) return std::nullopt;
    o.enabled = false;
    save(*db, org, o, iso_time_ms(ctx.app.clock.now_ms()));
    auto e = copilot_event(ctx, "copilot.disconnected",
                           ctx.caller().display_name + " switched the AI Copilot off.");
    e.changes = {{"enabled", true, false}};
    return e;
  });
  ctx.send(readiness(ctx.app.config, o));
}

void change_config(http::context& ctx) {
  const auto body = ctx.body();
  std::optional<bool> redaction, enabled;
  // A field absent from the body leaves its setting unchanged.
  if (body.given("pii_redaction_enabled")) redaction = body.flag("pii_redaction_enabled", true);
  if (body.given("enabled")) enabled = body.flag("enabled", true);
  const auto& org = ctx.caller().organization_id;
  auto db = ctx.app.db.acquire();
  organization_settings o;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    o = load(*db, org);
    std::vector<audit::field_change> changes;
    // Sending personal data to a provider is a decision worth noticing in the trail.
    const bool redaction_off = redaction && !*redaction && o.pii_redaction_enabled;
    if (redaction && *redaction != o.pii_redaction_enabled) {
      changes.push_back({"pii_redaction_enabled", o.pii_redaction_enabled, *redaction});
      o.pii_redaction_enabled = *redaction;
    }
    if (enabled && *enabled != o.enabled) {
      changes.push_back({"enabled", o.enabled, *enabled});
      o.enabled = *enabled;
    }
    // A request that changes nothing writes nothing and records no event.
    if (changes.empty()) return std::nullopt;
    save(*db, org, o, iso_time_ms(ctx.app.clock.now_ms()));
    auto e = copilot_event(ctx, "copilot.config_changed",
                           ctx.caller().display_name + " changed the AI Copilot settings.");
    // Only turning redaction off raises the level; every other change keeps the default.
    if (redaction_off) e.level = audit::severity::warning;
    e.changes = std::move(changes);
    return e;
  });
  ctx.send(readiness(ctx.app.config, o));
}

void chat(http::context& ctx) {
  const auto body = ctx.body();
  const auto messages = body.objects("messages");
  if (messages.empty()) throw http::invalid_field("messages", "must hold at least one message");
  if (messages.size() > max_chat_messages)
    throw http::invalid_field("messages", "must hold at most " + std::to_string(max_chat_messages) +
                                              " messages; send the latest ones");
  // The system turn comes first and does not count toward max_chat_messages.
  std::vector<turn> turns{
      {"system",
       "You are the AI Copilot of a CRM used by a business that sells to and supports its "
       "customers over WhatsApp. Answer the team's questions briefly and practically. You "
       "cannot see or change the CRM's records and never send anything to customers."}};
  for (const auto& m : messages)
    turns.push_back(
        {m.choice("role", {"user", "assistant"}), m.text("content", {.multiline = true})});
  // The body is validated before the settings, so a malformed request gets its field error even
  // when the copilot is off.
  const auto o = require_usable(ctx);
  ctx.send({{"reply", ask(ctx, o, std::move(turns)).text}});
}

std::string first_name(const std::string& display_name) {
  const auto trimmed = text::trim(display_name);
  const auto space = trimmed.find(' ');
  // Example: "  Mary Ann " trims to "Mary Ann" and yields "Mary"; a single word comes back whole.
  return space == std::string::npos ? trimmed : trimmed.substr(0, space);
}

// A message of the thread as the provider should read it; notes are the team's own and never
// part of what the customer saw.
std::optional<turn> as_turn(const conversations::message& m) {
  if (m.direction == "internal") return std::nullopt;
  std::string content = text::trim(m.body);
  // Media show as their media_type in brackets, followed by the caption when there is one.
  if (m.media) content = "[" + m.media->media_type + "]" + (content.empty() ? "" : " " + content);
  // A message with neither text nor media adds nothing to the thread.
  if (content.empty()) return std::nullopt;
  // Customer messages are the user side and the business's outbound messages the assistant side,
  // so the model writes as the business.
  return turn{m.direction == "inbound" ? "user" : "assistant", std::move(content)};
}

void generate_draft(http::context& ctx) {
  // Only configuration is checked here; the organization's switch is checked later by
  // require_usable, after the conversation has been read.
  if (!configured(ctx.app.config)) throw http::conflict("AI Copilot is not configured.");
  // Checked in the handler on top of the route's copilot.use, because the draft reads the
  // conversation's messages.
  if (!ctx.caller().can("inbox.view"))
    throw http::forbidden("You do not have permission to do this (inbox.view)");
  const auto instruction =
      ctx.body().optional_text("instruction", {.max = max_instruction, .multiline = true});
  const auto& org = ctx.caller().organization_id;

  std::vector<turn> turns;
  conversations::conversation c;
  {
    // This connection is released at the end of the block, before the provider call.
    auto db = ctx.app.db.acquire();
    auto found = conversations::find(*db, org, ctx.param("id"));
    if (!found) throw http::not_found("Conversation not found");
    c = *found;
    const auto business = organization_name(*db, org);
    const auto name = first_name(c.customer_display_name);
    turns.push_back(
        {"system", "You draft WhatsApp replies for " + business +
                       ", a business talking with its customer" +
                       (name.empty() ? std::string() : " " + name) +
                       ". Write one short, polite, helpful reply the business can send next, in "
                       "the customer's language. Promise nothing the conversation does not "
                       "support. Answer with the reply text only."});
    // At most draft_context messages, before redaction; as_turn drops notes and empty messages.
    for (const auto& m : conversations::messages(*db, c.id, std::nullopt, draft_context).items)
      if (auto t = as_turn(m)) turns.push_back(std::move(*t));
  }
  // The agent's instruction comes after the thread, as a separate system turn.
  if (instruction) turns.push_back({"system", "Instruction from the agent: " + *instruction});
  const auto o = require_usable(ctx);
  const auto reply = ask(ctx, o, std::move(turns));

  draft d;
  d.id = ids::random_id();
  d.organization_id = org;
  d.conversation_id = c.id;
  d.requested_by_user_id = ctx.caller().user_id;
  d.body = reply.text;
  d.status = "pending";
  const auto now_ms = ctx.app.clock.now_ms();
  d.created_at = iso_time_ms(now_ms);
  auto db = ctx.app.db.acquire();
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    // The conversation may have gone while the provider was thinking.
    if (!conversations::find(*db, org, c.id)) throw http::not_found("Conversation not found");
    // Both the draft and its usage count are written in the transaction that records the audit
    // event.
    insert(*db, d);
    count_usage(*db, org, now_ms, {.drafts_generated = 1});
    // The trail says a draft was made, never what it or the conversation said.
    auto e = copilot_event(ctx, "copilot.draft_generated",
                           ctx.caller().display_name +
                               " generated an AI reply draft for the "
                               "conversation with " +
                               c.customer_display_name + ".");
    e.entity_type = "copilot_draft";
    e.entity_id = d.id;
    e.entity_label = c.customer_display_name;
    e.metadata = {{"conversation_id", c.id}, {"customer_id", c.customer_id}};
    return e;
  });
  // Published after the transaction, so only a saved draft is announced.
  notify_draft(ctx.app, ctx.caller().user_id, d);
  ctx.send(to_json(d), 201);
}

void list_drafts_route(http::context& ctx) {
  auto status = http::query_choice(ctx.req, "status", {"all", "pending", "used", "discarded"});
  // "all" maps to no status filter.
  if (status == "all") status.reset();
  auto db = ctx.app.db.acquire();
  json items = json::array();
  // Newest first, at most max_listed_drafts.
  for (const auto& d : list_drafts(*db, ctx.caller().organization_id, status, max_listed_drafts))
    items.push_back(to_json(d));
  ctx.send({{"items", std::move(items)}});
}

void resolve_draft(http::context& ctx) {
  const auto resolution = ctx.body().choice("resolution", {"used", "discarded"});
  const auto& org = ctx.caller().organization_id;
  auto db = ctx.app.db.acquire();
  draft d;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    auto found = find_draft(*db, org, ctx.param("id"));
    if (!found) throw http::not_found("Draft not found");
    d = *found;
    // Only pending drafts can be resolved; resolving again fails with a conflict that names the
    // earlier outcome.
    if (d.status != "pending") throw http::conflict("This draft was already " + d.status + ".");
    const auto now_ms = ctx.app.clock.now_ms();
    d.status = resolution;
    d.resolved_at = iso_time_ms(now_ms);
    save_resolution(*db, d);
    // Discarding counts nothing; using counts one draft used, as use_draft also does when a
    // message is sent from a draft.
    if (resolution == "used") count_usage(*db, org, now_ms, {.drafts_used = 1});
    return std::nullopt;  // a draft's fate is bookkeeping, not a change to the records
  });
  ctx.send(to_json(d));
}

void get_usage(http::context& ctx) {
  auto db = ctx.app.db.acquire();
  // requests_today covers today only; the other counters are totals across all days.
  const auto u = usage_of(*db, ctx.caller().organization_id, ctx.app.clock.now_ms());
  ctx.send({{"requests_today", u.requests_today},
            {"drafts_generated", u.drafts_generated},
            {"drafts_used", u.drafts_used},
            {"prompt_tokens", u.prompt_tokens},
            {"completion_tokens", u.completion_tokens}});
}

}  // namespace

// Leaves out the organization and the requester.
json to_json(const draft& d) {
  return {{"id", d.id},
          {"conversation_id", d.conversation_id},
          {"body", d.body},
          {"status", d.status},
          {"created_at", d.created_at},
          {"resolved_at", optional_json(d.resolved_at)}};
}

void notify_draft(app& a, const std::string& user_id, const draft& d) {
  // The person who asked only: a draft is theirs to review until they send or drop it.
  a.events.publish_to_user(
      d.organization_id, user_id, "copilot.draft",
      {{"conversation_id", d.conversation_id},
       {"draft", {{"id", d.id}, {"body", d.body}, {"created_at", d.created_at}}}});
}

// Each route needs copilot.use or copilot.manage. manage guards connecting, disconnecting and
// changing the configuration.
void register_routes(http::router& r) {
  const std::string base = "/api/v1/copilot";
  r.get(base + "/readiness", http::needs("copilot.use"), get_readiness);
  r.post(base + "/connect", http::needs("copilot.manage"), connect);
  r.post(base + "/disconnect", http::needs("copilot.manage"), disconnect);
  r.patch(base + "/config", http::needs("copilot.manage"), change_config);
  r.post(base + "/chat", http::needs("copilot.use"), chat);
  // Also needs inbox.view, checked in the handler: the draft reads the conversation.
  r.post(base + "/conversations/{id}/draft", http::needs("copilot.use"), generate_draft);
  r.get(base + "/drafts", http::needs("copilot.use"), list_drafts_route);
  // Any holder of copilot.use in the organization can resolve any of its drafts, not only the
  // requester.
  r.post(base + "/drafts/{id}/resolve", http::needs("copilot.use"), resolve_draft);
  // The same counters usage_of reads, sent without change.
  r.get(base + "/usage", http::needs("copilot.use"), get_usage);
}

}  // namespace corvel::copilot
