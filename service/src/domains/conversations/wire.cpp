/*
 * Turns conversation and message records into the JSON that route answers and live events both
 * carry, and publishes those events. An optional field becomes JSON null, so each key listed is
 * present whether or not it has a value. A message with media gets a signed address. Its expiry is
 * rounded to the hour on the app clock, so serialising the same media several times within one
 * hour gives the same address. announce_conversation reads the conversation again through find
 * before it publishes, and publishes nothing when the conversation is gone.
 */
#include "domains/conversations/wire.hpp"

#include "app.hpp"
#include "domains/conversations/media.hpp"

namespace corvel::conversations {
namespace {

using nlohmann::json;

// Signed media addresses stay valid for 12 to 13 hours; rounding to the hour keeps the
// address of one file stable for an hour, so the web view can cache it.
constexpr std::int64_t link_lifetime = std::int64_t{12} * 3600;

// An empty optional becomes JSON null, so the key stays in the object with a null value instead of
// being left out.
json optional_json(const std::optional<std::string>& value) {
  return value ? json(*value) : json();
}

}  // namespace

json to_json(const conversation& c) {
  return {{"id", c.id},
          {"customer_id", c.customer_id},
          {"customer_display_name", c.customer_display_name},
          {"customer_phone", optional_json(c.customer_phone)},
          {"status", c.status},
          {"assigned_membership_id", optional_json(c.assigned_membership_id)},
          {"last_message_preview", optional_json(c.last_message_preview)},
          {"last_message_at", optional_json(c.last_message_at)},
          {"unread_count", c.unread_count},
          {"created_at", c.created_at},
          {"updated_at", c.updated_at},
          {"resolved_at", optional_json(c.resolved_at)},
          {"last_inbound_at", optional_json(c.last_inbound_at)},
          {"window_expires_at", optional_json(c.window_expires_at)}};
}

json to_json(const message& m, const app& a) {
  // Stays JSON null when the message has no media, so "media" is always present.
  json media;
  if (m.media) {
    // Example: now 7,205 s floors to 7,200, then 43,200 and 3,600 are added, giving 54,000. Every
    // call from 7,200 to 10,799 gets the same expiry, and so the same signed path. The address
    // then lasts between 12 and 13 hours from the call.
    const auto expires = (a.clock.now() / 3600) * 3600 + link_lifetime + 3600;
    media = {{"id", m.media->id},
             {"media_type", m.media->media_type},
             {"content_type", m.media->content_type},
             {"original_filename", m.media->original_filename},
             {"byte_size", m.media->byte_size},
             {"url", media::signed_path(a.url_key, m.media->id, expires)}};
  }
  return {{"id", m.id},
          {"conversation_id", m.conversation_id},
          {"customer_id", m.customer_id},
          {"direction", m.direction},
          {"message_type", m.message_type},
          {"body", m.body},
          {"status", m.status},
          {"simulated", m.simulated},
          {"sender_user_id", optional_json(m.sender_user_id)},
          {"failure_reason", optional_json(m.failure_reason)},
          {"interactive_type", optional_json(m.interactive_type)},
          {"interactive_reply_id", optional_json(m.interactive_reply_id)},
          {"interactive_title", optional_json(m.interactive_title)},
          {"interactive_description", optional_json(m.interactive_description)},
          {"client_message_id", optional_json(m.client_message_id)},
          {"media", std::move(media)},
          {"ai_draft_id", optional_json(m.ai_draft_id)},
          {"template_id", optional_json(m.template_id)},
          {"created_at", m.created_at},
          {"sent_at", optional_json(m.sent_at)},
          {"delivered_at", optional_json(m.delivered_at)},
          {"read_at", optional_json(m.read_at)},
          {"failed_at", optional_json(m.failed_at)}};
}

}  // namespace corvel::conversations

namespace corvel::conversations {

// Publishes to the message's whole organization. The conversation id sits beside the serialised
// message, whose media address is signed when the event is published.
void announce_message(app& a, const std::string& event_name, const message& m) {
  a.events.publish(m.organization_id, event_name,
                   {{"conversation_id", m.conversation_id}, {"message", to_json(m, a)}});
}

void announce_conversation(app& a, db::connection& db, const std::string& organization_id,
                           const std::string& conversation_id) {
  // A conversation that no longer exists for this organization publishes nothing.
  if (auto c = find(db, organization_id, conversation_id))
    a.events.publish(organization_id, "conversation.updated", {{"conversation", to_json(*c)}});
}

}  // namespace corvel::conversations
