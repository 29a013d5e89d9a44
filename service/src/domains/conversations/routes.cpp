/*
 * Serves the inbox's HTTP API: conversations and their messages, text, template and media replies,
 * retries, read marks, assignment, status, and the media file download. Handlers that change data
 * do their checks and writes inside audit::in_transaction and return the audit event to record.
 * Announcements and live sends happen only after that returns. An outgoing reply is built by
 * outgoing(), scheduled by queue_for_provider(), stored by commit_message(), optionally tied to a
 * copilot draft by use_draft(), and handed to WhatsApp by send_live() once committed.
 * register_routes() maps each path to a permission and a handler.
 */
#include "domains/conversations/routes.hpp"

#include <algorithm>
#include <map>

#include "app.hpp"
#include "auth/authenticate.hpp"
#include "domains/audit/audit.hpp"
#include "domains/conversations/delivery.hpp"
#include "domains/conversations/inbound.hpp"
#include "domains/conversations/media.hpp"
#include "domains/conversations/repository.hpp"
#include "domains/conversations/sending.hpp"
#include "domains/conversations/thread.hpp"
#include "domains/conversations/wire.hpp"
#include "domains/copilot/repository.hpp"
#include "domains/customers/repository.hpp"
#include "domains/team/repository.hpp"
#include "domains/templates/input.hpp"
#include "domains/templates/repository.hpp"
#include "domains/whatsapp/live.hpp"
#include "http/envelopes.hpp"
#include "http/problem.hpp"
#include "http/query.hpp"
#include "util/clock.hpp"
#include "util/ids.hpp"
#include "util/text.hpp"

namespace corvel::conversations {
namespace {

using nlohmann::json;

constexpr std::size_t max_body = 4096;  // WhatsApp's limit for a text message
// Caption limit in characters, compared with text::length in send_media.
constexpr std::size_t max_caption = 1024;
// Limit for client_message_id, in the units body.optional_text measures.
constexpr std::size_t max_client_id = 100;
// Limit for each template variable value.
constexpr std::size_t max_template_value = 1024;

// An empty optional becomes JSON null, used for audit before and after values.
json optional_json(const std::optional<std::string>& value) {
  return value ? json(*value) : json();
}

// Looks up the path's id within the caller's organization, so another organization's conversation
// gets a 404 rather than a refusal.
conversation require(db::connection& db, const http::context& ctx) {
  auto c = find(db, ctx.caller().organization_id, ctx.param("id"));
  if (!c) throw http::not_found("Conversation not found");
  return *c;
}

// The audit entry is labelled with the customer's display name and attributed to the caller.
audit::event conversation_event(const http::context& ctx, const conversation& c, std::string action,
                                std::string entity_type, std::string entity_id,
                                std::string summary) {
  return {.organization_id = c.organization_id,
          .by = audit::actor_of(ctx.caller()),
          .action = std::move(action),
          .entity_type = std::move(entity_type),
          .entity_id = std::move(entity_id),
          .entity_label = c.customer_display_name,
          .summary = std::move(summary)};
}

// Prepares an outgoing message for the provider of the send mode. The simulated provider moves
// it on from its next step; a live one stays queued until send_live hands it over, once it is
// stored.
void queue_for_provider(const app& a, message& m, std::int64_t now_ms) {
  // A live send clears next_step_at, so due_messages never selects it and the simulated ticker
  // leaves it alone.
  if (mode_of(a.config) == send_mode::live) {
    m.simulated = false;
    m.next_step_at.reset();
    return;
  }
  m.simulated = true;
  // The first simulated step is one interval away; for example, a send at now_ms = 10000 is due at
  // 11000.
  m.next_step_at = now_ms + queued_to_sent_ms;
}

// After the message committed: a live send goes to WhatsApp now, outside any transaction
// (it waits on the network), and its outcome is stored before anyone is told. The request's
// connection goes back to the pool meanwhile and a fresh one is taken after: a few sends
// waiting on a slow provider must not hold every connection (nor wait for one another's).
void send_live(app& a, db::pool::lease& db, message& m) {
  // Only a queued outbound message in live mode is handed over. Notes, simulated sends and
  // messages already past queued are left alone.
  if (m.direction == "outbound" && !m.simulated && m.status == "queued" &&
      mode_of(a.config) == send_mode::live) {
    // The lease goes back to the pool while the network call waits, and renew() takes a connection
    // again before the caller announces with *db.
    db.release();
    whatsapp::hand_over(a, m);
    db.renew();
  }
}

// A new outgoing message waits for the provider; a note goes nowhere.
message outgoing(const http::context& ctx, const conversation& c, std::string type,
                 std::string body, std::int64_t now_ms) {
  message m;
  m.id = ids::random_id();
  m.organization_id = c.organization_id;
  m.conversation_id = c.id;
  m.customer_id = c.customer_id;
  m.sender_user_id = ctx.caller().user_id;
  m.message_type = std::move(type);
  m.body = std::move(body);
  m.created_at = iso_time_ms(now_ms);
  // A note never goes to the provider, so it is stored as sent at once with no schedule.
  if (m.message_type == "internal_note") {
    m.direction = "internal";
    m.status = "sent";
  } else {
    m.direction = "outbound";
    m.status = "queued";
    queue_for_provider(ctx.app, m, now_ms);
  }
  return m;
}

// Stores the message and moves the conversation and the customer on; returns the event to
// record with them.
audit::event commit_message(const http::context& ctx, db::connection& db, conversation& c,
                            message& m, std::int64_t now_ms) {
  // Inserts first so m.seq is set, then updates and saves the conversation. Notes do not touch the
  // customer's activity.
  const auto now = iso_time_ms(now_ms);
  insert(db, m);
  apply_message(c, m, now);
  save(db, c);
  if (m.direction != "internal") customers::touch(db, c.customer_id, now);
  // The summary says "sent a WhatsApp message" for text and templates, and names the type, such as
  // "image", for media.
  const bool note = m.direction == "internal";
  auto e = conversation_event(
      ctx, c, note ? "message.note_added" : "message.sent", "message", m.id,
      ctx.caller().display_name +
          (note
               ? " added an internal note to the conversation with "
               : " sent a WhatsApp " + std::string(m.media ? m.message_type : "message") + " to ") +
          c.customer_display_name + ".");
  e.metadata = {
      {"conversation_id", c.id}, {"customer_id", c.customer_id}, {"message_type", m.message_type}};
  if (m.media) e.metadata["media_id"] = m.media->id;
  if (m.template_id) e.metadata["template_id"] = *m.template_id;
  return e;
}

// A message written from a copilot draft uses it up, in the message's own transaction.
void use_draft(db::connection& db, const conversation& c, message& m,
               const std::optional<std::string>& draft_id, std::int64_t now_ms, audit::event& e) {
  // Runs after commit_message, so the draft is used up against the stored message's id. If the
  // draft is not pending, it throws inside the same transaction.
  if (!draft_id) return;
  if (!copilot::use_draft(db, c.organization_id, c.id, *draft_id, m.id, now_ms))
    throw http::invalid_field("ai_draft_id", "is not a pending draft of this conversation");
  m.ai_draft_id = draft_id;
  e.metadata["ai_draft_id"] = *draft_id;
}

// ---- Handlers ----------------------------------------------------------------------------

void list_conversations(http::context& ctx) {
  // The query string becomes list_query: "all" or no status means no status filter, and
  // assigned_only becomes the caller's own membership.
  const auto& req = ctx.req;
  list_query q;
  q.search = http::query_text(req, "search").value_or("");
  if (auto status = http::query_choice(req, "status", {"all", "open", "pending", "resolved"});
      status && *status != "all")
    q.status = status;
  q.unread_only = http::query_flag(req, "unread_only", false);
  // assigned_only turns into the caller's membership id, not a caller-chosen one.
  if (http::query_flag(req, "assigned_only", false)) q.assigned_to = ctx.caller().membership_id;
  q.unassigned = http::query_flag(req, "unassigned", false);
  q.customer_id = http::query_text(req, "customer_id");
  // Offset paging with 40 and 100 passed to read_offset. Its limit and offset go straight into the
  // list query.
  const auto at = http::read_offset(req, 40, 100);
  q.limit = at.limit;
  q.offset = at.offset;

  auto db = ctx.app.db.acquire();
  auto page = list(*db, ctx.caller().organization_id, q);
  ctx.send(http::offset_paged(
      http::items_of(page.items, [](const conversation& c) { return to_json(c); }), page.total,
      at));
}

// Cursor paging by message id: before_id must be a message of this conversation or the request is
// refused.
void list_messages(http::context& ctx) {
  const auto limit = http::query_number(ctx.req, "limit", 50, 1, 200);
  auto db = ctx.app.db.acquire();
  const auto c = require(*db, ctx);
  std::optional<message> before;
  if (auto before_id = http::query_text(ctx.req, "before_id")) {
    before = find_message(*db, c.id, *before_id);
    if (!before) throw http::invalid_field("before_id", "is not a message of this conversation");
  }
  auto page = messages(*db, c.id, before, limit);
  // Items are oldest first, so the next cursor is the first item's id. Passing it as before_id
  // fetches the older page.
  ctx.send(http::cursor_page(
      http::items_of(page.items, [&](const message& m) { return to_json(m, ctx.app); }),
      page.has_more, page.items.empty() ? std::nullopt : std::optional(page.items.front().id)));
}

// The values a template reply fills its placeholders with, by key ("1", "customer_name"). A
// blank value is no value: the rendering names the placeholder it leaves empty.
std::map<std::string, std::string> template_values(const http::body& body) {
  const auto given = body.object("variables");
  std::map<std::string, std::string> values;
  // Keys with no usable value are skipped and so never reach render.
  for (const auto& key : given.fields())
    if (auto value = given.optional_text(key, {.max = max_template_value, .multiline = true}))
      values.emplace(key, std::move(*value));
  return values;
}

// The message a template reply sends: the organization's active template, its placeholders
// filled in. Approved templates are what WhatsApp accepts outside the reply window, so only
// the send mode can refuse it.
message from_template(const http::context& ctx, db::connection& db, const conversation& c,
                      const std::string& template_id,
                      const std::map<std::string, std::string>& values, std::int64_t now_ms) {
  // Only check_sending_enabled is called here, not check_send_allowed, so a template can go out
  // when the send check would refuse a free-text reply.
  check_sending_enabled(ctx.app.config);
  const auto t = templates::find(db, c.organization_id, template_id);
  // A template that is missing, from another organization, or not sendable gets the same refusal.
  if (!t || !t->sendable())
    throw http::refused_field("template_id", "Only active templates can be sent.");
  auto rendered = templates::render(t->body, values);
  // Length is checked after rendering, in characters, so long variables can push a short template
  // over the 4096 limit.
  if (text::length(rendered) > max_body)
    throw http::invalid_field("variables", "would make the message longer than " +
                                               std::to_string(max_body) + " characters");
  auto m = outgoing(ctx, c, "template", std::move(rendered), now_ms);
  m.template_id = t->id;
  return m;
}

// Validates the whole body before taking a connection, then stores the message in one transaction.
// A live hand-over and the announcements happen after it.
void send_message(http::context& ctx) {
  const auto body = ctx.body();
  // Media go to /messages/media, as a form with the file.
  const auto type = body.choice("message_type", {"text", "internal_note", "template"}, "text");
  const bool templated = type == "template";
  // A template reply's text is the template's: it has no body of its own.
  const auto text =
      templated ? std::string() : body.text("body", {.max = max_body, .multiline = true});
  // optional_id is read only for templates, and a missing template_id is refused.
  const auto template_id = templated ? body.optional_id("template_id") : std::nullopt;
  if (templated && !template_id) throw http::invalid_field("template_id", "is required");
  const auto values = templated ? template_values(body) : std::map<std::string, std::string>();
  const auto client_id = body.optional_text("client_message_id", {.max = max_client_id});
  const auto draft_id = body.optional_id("ai_draft_id");

  // Set when a retried request matches an earlier send. Then nothing is stored, and the earlier
  // message is answered with 200 instead of 201 and with no announcement.
  std::optional<message> earlier;
  message m;
  auto db = ctx.app.db.acquire();
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    auto c = require(*db, ctx);
    // The same client id again is the same send (a retried request): answer the first one.
    if (client_id) earlier = find_by_client_id(*db, c.id, *client_id);
    if (earlier) return std::nullopt;
    const auto now_ms = ctx.app.clock.now_ms();
    if (templated) {
      m = from_template(ctx, *db, c, *template_id, values, now_ms);
    } else {
      // Notes skip the send check because they never reach WhatsApp.
      if (type != "internal_note") check_send_allowed(ctx.app.config, c, now_ms);
      m = outgoing(ctx, c, type, text, now_ms);
    }
    m.client_message_id = client_id;
    auto e = commit_message(ctx, *db, c, m, now_ms);
    use_draft(*db, c, m, draft_id, now_ms, e);
    return e;
  });
  if (earlier) {
    ctx.send(to_json(*earlier, ctx.app));
    return;
  }
  // The live hand-over comes before the announcements, so listeners see its outcome.
  send_live(ctx.app, db, m);
  announce_message(ctx.app, "message.created", m);
  // A note is announced as a message, but no conversation update is announced.
  if (m.direction != "internal")
    announce_conversation(ctx.app, *db, m.organization_id, m.conversation_id);
  ctx.send(to_json(m, ctx.app), 201);
}

// Checks whether sending is allowed before reading the form and again inside the transaction. A
// refused send costs no upload work, and a change in between is still caught.
void send_media(http::context& ctx) {
  const auto& req = ctx.req;
  {
    // Refused sends are refused before the upload is read or stored.
    auto db = ctx.app.db.acquire();
    check_send_allowed(ctx.app.config, require(*db, ctx), ctx.app.clock.now_ms());
  }
  // Anything other than a multipart form gets 415 with the expected part names.
  if (!req.is_multipart_form_data())
    throw http::api_error(415,
                          "Send the file as multipart/form-data with the parts media_type, "
                          "caption and file");
  const auto media_type = text::trim(http::form_text(req, "media_type", false));
  if (media_type.empty()) throw http::invalid_field("media_type", "is required");
  if (media_type != "image" && media_type != "document" && media_type != "audio" &&
      media_type != "video")
    throw http::invalid_field("media_type", "must be one of image, document, audio, video");
  const auto caption = text::trim(http::form_text(req, "caption", true));
  if (text::length(caption) > max_caption)
    throw http::invalid_field("caption",
                              "must be at most " + std::to_string(max_caption) + " characters");
  // An empty ai_draft_id part means no draft.
  const auto draft_text = text::trim(http::form_text(req, "ai_draft_id", false));
  const auto draft_id = draft_text.empty() ? std::nullopt : std::optional(draft_text);
  if (!req.has_file("file")) throw http::invalid_field("file", "is required");
  const auto file = req.get_file_value("file");
  // Over 16 MiB gives 413. The empty check follows, so a zero-byte file gets a field error
  // instead.
  if (file.content.size() > media::max_upload_bytes)
    throw http::api_error(413, "file: must be at most 16 MiB");
  if (file.content.empty()) throw http::invalid_field("file", "is empty");
  // The type is taken from the file's bytes. The declared content type only settles shared
  // containers.
  const auto kind = media::identify(media_type, file.content, file.content_type);
  if (!kind)
    throw http::invalid_field("file", "is not a supported " + media_type + " (" +
                                          media::accepted_kinds(media_type) + ")");

  const auto now_ms = ctx.app.clock.now_ms();
  media_asset asset;
  asset.id = ids::random_id();
  asset.organization_id = ctx.caller().organization_id;
  asset.media_type = media_type;
  asset.content_type = kind->content_type;
  asset.original_filename = media::display_filename(file.filename);
  // Never the uploader's name: a fresh random name with the extension of what the file is.
  asset.safe_filename = ids::random_id() + kind->extension;
  asset.byte_size = static_cast<std::int64_t>(file.content.size());
  asset.sha256 = media::sha256(file.content);
  asset.uploaded_by_user_id = ctx.caller().user_id;
  asset.created_at = iso_time_ms(now_ms);

  const auto& dir = ctx.app.config.media_dir;
  // The file is written before the transaction so the record never points at a missing file. From
  // here on, any exception deletes it and rethrows.
  media::store(dir, asset.safe_filename, file.content);
  try {
    auto db = ctx.app.db.acquire();
    message m;
    audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
      auto c = require(*db, ctx);
      // Repeats the earlier check against the conversation as read inside the transaction.
      check_send_allowed(ctx.app.config, c, now_ms);
      insert(*db, asset);
      m = outgoing(ctx, c, media_type, caption, now_ms);
      m.media = asset;
      auto e = commit_message(ctx, *db, c, m, now_ms);
      use_draft(*db, c, m, draft_id, now_ms, e);
      return e;
    });
    send_live(ctx.app, db, m);
    announce_message(ctx.app, "message.created", m);
    announce_conversation(ctx.app, *db, m.organization_id, m.conversation_id);
    ctx.send(to_json(m, ctx.app), 201);
  } catch (...) {
    media::remove(dir, asset.safe_filename);  // no record points at it
    throw;
  }
}

// Only a failed outbound message can be retried. It goes back to queued with its failure cleared
// and attempts raised by one, and is scheduled again by the current send mode.
void retry_message(http::context& ctx) {
  auto db = ctx.app.db.acquire();
  message m;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    const auto c = require(*db, ctx);
    auto found = find_message(*db, c.id, ctx.param("message_id"));
    if (!found) throw http::not_found("Message not found");
    m = *found;
    if (m.direction != "outbound" || m.status != "failed")
      throw http::conflict("Only a failed outgoing message can be retried.");
    const auto now_ms = ctx.app.clock.now_ms();
    check_send_allowed(ctx.app.config, c, now_ms);
    // The failure reason is copied before it is cleared, so the audit entry can record it as
    // previous_failure.
    const auto reason = m.failure_reason;
    m.status = "queued";
    m.failure_reason.reset();
    m.failed_at.reset();
    m.attempts += 1;
    // Schedules the message for whichever send mode is current now, which may differ from the
    // first attempt.
    queue_for_provider(ctx.app, m, now_ms);
    save_delivery(*db, m);
    auto e = conversation_event(ctx, c, "message.retried", "message", m.id,
                                ctx.caller().display_name + " retried a failed message to " +
                                    c.customer_display_name + ".");
    e.metadata = {{"conversation_id", c.id},
                  {"attempt", m.attempts + 1},
                  {"previous_failure", optional_json(reason)}};
    return e;
  });
  send_live(ctx.app, db, m);
  // Announced as a status change, not a new message, and the conversation is not announced.
  announce_message(ctx.app, "message.status", m);
  ctx.send(to_json(m, ctx.app));
}

// Clearing an already zero counter changes nothing and announces nothing. The reply is the
// conversation either way.
void mark_read(http::context& ctx) {
  auto db = ctx.app.db.acquire();
  conversation c;
  bool changed = false;
  // Reading is not a change anyone needs to audit; only the counter moves.
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    c = require(*db, ctx);
    if (c.unread_count != 0) {
      clear_unread(*db, c.id);
      c.unread_count = 0;
      changed = true;
    }
    return std::nullopt;
  });
  if (changed) announce_conversation(ctx.app, *db, c.organization_id, c.id);
  ctx.send(to_json(c));
}

void assign(http::context& ctx) {
  const auto body = ctx.body();
  // The key must be present, while optional_id lets a JSON null through as "unassign".
  if (!body.has("membership_id"))
    throw http::invalid_field("membership_id", "is required (null unassigns)");
  // Validated inside the transaction: it must be an active member of the conversation's
  // organization.
  const auto wanted = body.optional_id("membership_id");

  auto db = ctx.app.db.acquire();
  conversation c;
  bool changed = false;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    c = require(*db, ctx);
    std::optional<std::string> agent;
    std::string agent_name;
    if (wanted) {
      auto member = team::find_member(*db, c.organization_id, *wanted);
      if (!member || member->status != "active")
        throw http::invalid_field("membership_id", "is not an active member of this organization");
      agent = member->membership_id;
      agent_name = member->display_name;
    }
    // Assigning the current assignee, or unassigning an unassigned conversation, writes nothing,
    // records no event and announces nothing.
    if (agent == c.assigned_membership_id) return std::nullopt;
    const auto before = c.assigned_membership_id;
    c.assigned_membership_id = agent;
    c.updated_at = iso_time_ms(ctx.app.clock.now_ms());
    save(*db, c);
    auto e = conversation_event(
        ctx, c, "conversation.assigned", "conversation", c.id,
        agent ? ctx.caller().display_name + " assigned the conversation with " +
                    c.customer_display_name + " to " + agent_name + "."
              : ctx.caller().display_name + " unassigned the conversation with " +
                    c.customer_display_name + ".");
    e.changes = {{"assigned_membership_id", optional_json(before), optional_json(agent)}};
    changed = true;
    return e;
  });
  if (changed) announce_conversation(ctx.app, *db, c.organization_id, c.id);
  ctx.send(to_json(c));
}

void set_status(http::context& ctx) {
  const auto status = ctx.body().choice("status", {"open", "pending", "resolved"});
  auto db = ctx.app.db.acquire();
  conversation c;
  bool changed = false;
  audit::in_transaction(*db, ctx.app.clock, [&]() -> std::optional<audit::event> {
    c = require(*db, ctx);
    // Setting the current status is a no-op with no event.
    if (c.status == status) return std::nullopt;
    const auto before = c.status;
    const auto now = iso_time_ms(ctx.app.clock.now_ms());
    c.status = status;
    c.updated_at = now;
    // resolved_at holds the moment of resolving and is cleared when the conversation is reopened
    // or set to pending.
    c.resolved_at = status == "resolved" ? std::optional(now) : std::nullopt;
    save(*db, c);
    auto e = conversation_event(ctx, c, "conversation.status_changed", "conversation", c.id,
                                ctx.caller().display_name + " marked the conversation with " +
                                    c.customer_display_name + " " + status + ".");
    e.changes = {{"status", before, status}};
    changed = true;
    return e;
  });
  if (changed) announce_conversation(ctx.app, *db, c.organization_id, c.id);
  ctx.send(to_json(c));
}

// RFC 6266: an ASCII fallback name and the real one percent-encoded.
std::string disposition(const media_asset& a) {
  // Documents download as attachments; images, audio and video display inline.
  const bool inline_view = a.media_type != "document";
  const auto dot = a.safe_filename.rfind('.');
  // The ASCII fallback name is the media type plus the stored extension, for example "image.png",
  // so the uploader's name never appears unencoded in the header.
  const auto extension = dot == std::string::npos ? std::string() : a.safe_filename.substr(dot);
  std::string encoded;
  static constexpr char digits[] = "0123456789ABCDEF";
  // Every byte outside A to Z, a to z, 0 to 9 and ". - _" is percent-encoded. For example, "a
  // b.pdf" becomes "a%20b.pdf", and each byte of a multibyte character is encoded on its own.
  for (unsigned char c : a.original_filename) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
        c == '-' || c == '_') {
      encoded.push_back(static_cast<char>(c));
    } else {
      encoded += '%';
      encoded.push_back(digits[c >> 4]);
      encoded.push_back(digits[c & 0x0f]);
    }
  }
  std::string value = std::string(inline_view ? "inline" : "attachment") + "; filename=\"" +
                      a.media_type + extension + "\"";
  // An empty display name, as for one that was not UTF-8, leaves only the fallback.
  if (!encoded.empty()) value += "; filename*=UTF-8''" + encoded;
  return value;
}

// Accepts either a signed link or a bearer token, and each path looks the asset up differently.
void media_content(http::context& ctx) {
  const auto& req = ctx.req;
  const auto id = ctx.param("id");
  auto db = ctx.app.db.acquire();
  std::optional<media_asset> asset;
  // The mere presence of a signature parameter picks the signed path, so a bad signature is
  // refused even when the request also carries a valid bearer token.
  if (req.has_param("signature")) {
    // A link the service signed for a member who could see the message.
    if (!media::signature_valid(ctx.app.url_key, id, req.get_param_value("expires"),
                                req.get_param_value("signature"), ctx.app.clock.now()))
      throw http::forbidden("This media link is invalid or has expired");
    // A signed link is checked only against the id and expiry, with no organization check.
    asset = find_media(*db, id);
  } else {
    auto who = auth::authenticate(*db, auth::bearer_token(req.get_header_value("Authorization")),
                                  ctx.app.clock.now());
    if (!who) throw http::api_error(who.error());
    if (!who->can("inbox.view"))
      throw http::forbidden("You do not have permission to do this (inbox.view)");
    asset = find_media(*db, id);
    // With a bearer token, another organization's asset is treated as not found.
    if (asset && asset->organization_id != who->organization_id) asset.reset();
  }
  if (!asset) throw http::not_found("Media not found");
  auto content = media::load(ctx.app.config.media_dir, asset->safe_filename);
  // The asset row can outlive its file, and then the answer is 404 with a different message.
  if (!content) throw http::not_found("The media file is no longer stored");
  ctx.res.set_header("Content-Disposition", disposition(*asset));
  // Marked private, so shared caches do not keep files fetched with a token or a signed link.
  ctx.res.set_header("Cache-Control", "private, max-age=3600");
  // Uploaded bytes are never run as a page, whatever a browser makes of them.
  ctx.res.set_header("Content-Security-Policy", "default-src 'none'; sandbox");
  ctx.res.status = 200;
  ctx.res.set_content(*content, asset->content_type);
}

// A customer writing in, as the provider's webhook would deliver it.
void inbound_message(http::context& ctx) {
  // Interactive replies need a reply id and title, and their type defaults to button_reply. Text
  // messages need a body.
  const auto body = ctx.body();
  const auto type = body.choice("message_type", {"text", "interactive"}, "text");
  std::string text;
  std::optional<std::string> interactive_type, reply_id, title, description;
  if (type == "interactive") {
    text = body.optional_text("body", {.max = max_body, .multiline = true}).value_or("");
    interactive_type = body.optional_text("interactive_type").value_or("button_reply");
    reply_id = body.text("interactive_reply_id");
    title = body.text("interactive_title");
    description = body.optional_text("interactive_description");
  } else {
    text = body.text("body", {.max = max_body, .multiline = true});
  }

  // No provider message id, so receive() stores it as simulated and never treats it as a
  // redelivery.
  inbound in{.message_type = type,
             .body = text,
             .interactive_type = interactive_type,
             .interactive_reply_id = reply_id,
             .interactive_title = title,
             .interactive_description = description,
             .provider_message_id = std::nullopt};
  const auto m = receive(ctx.app, ctx.caller().organization_id, ctx.param("id"), in);
  ctx.send(to_json(m, ctx.app), 201);
}

}  // namespace

// Each route names the permission it needs. The media route checks its own access, and the demo
// route exists only when demo_tools is set.
void register_routes(http::router& r) {
  r.get("/api/v1/messaging/status", http::needs("inbox.view"), [](http::context& ctx) {
    const auto& s = ctx.app.config;
    // Reports the send mode and the configured provider flags, so the client can show how messages
    // will go out.
    ctx.send({{"send_mode", name_of(mode_of(s))},
              {"whatsapp_provider_transport", s.whatsapp_provider_transport},
              {"meta_live_mode", s.meta_live_mode},
              {"meta_allow_live_send", s.meta_allow_live_send}});
  });
  r.get("/api/v1/conversations", http::needs("inbox.view"), list_conversations);
  r.get("/api/v1/conversations/{id}", http::needs("inbox.view"), [](http::context& ctx) {
    auto db = ctx.app.db.acquire();
    ctx.send(to_json(require(*db, ctx)));
  });
  r.get("/api/v1/conversations/{id}/messages", http::needs("inbox.view"), list_messages);
  r.post("/api/v1/conversations/{id}/messages", http::needs("inbox.reply"), send_message);
  r.post("/api/v1/conversations/{id}/messages/media", http::needs("inbox.reply"), send_media);
  r.post("/api/v1/conversations/{id}/messages/{message_id}/retry", http::needs("inbox.reply"),
         retry_message);
  r.post("/api/v1/conversations/{id}/read", http::needs("inbox.view"), mark_read);
  r.post("/api/v1/conversations/{id}/assign", http::needs("inbox.assign"), assign);
  r.post("/api/v1/conversations/{id}/status", http::needs("inbox.resolve"), set_status);
  // Open to the router: the handler takes either a signed link or a bearer token with
  // inbox.view, because a web view loads <img src> without an Authorization header.
  r.get("/api/v1/media/{id}/content", http::open_to_all(), media_content);
  // Tools for trying the product without WhatsApp, only when the service was started with them.
  if (r.application().config.demo_tools)
    r.post("/api/v1/demo/customers/{id}/messages", http::needs("inbox.reply"), inbound_message);
}

}  // namespace corvel::conversations
