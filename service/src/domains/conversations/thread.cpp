/*
 * Builds a conversation's list preview from a message and applies a new message's effects to the
 * in-memory conversation. apply_message uses preview_of, which caps text through shortened.
 */
#include "domains/conversations/thread.hpp"

#include "util/text.hpp"

namespace corvel::conversations {
namespace {

constexpr std::size_t preview_length = 120;

// The first line, cut at a character boundary.
std::string shortened(std::string_view text) {
  std::string out;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Each line break becomes one space, never a leading one and never one after an existing
    // space.
    if (c == '\n' || c == '\r') {
      if (!out.empty() && out.back() != ' ') out.push_back(' ');
      continue;
    }
    // Counts characters by skipping UTF-8 continuation bytes (10xxxxxx). The lead byte of the
    // 121st character stops the loop, so a 150-character body keeps 120 characters plus the
    // ellipsis, while a body of exactly 120 characters is kept whole.
    if ((c & 0xC0) != 0x80 && ++characters > preview_length) {
      out += "…";
      break;
    }
    out.push_back(text[i]);
  }
  return text::trim(out);
}

}  // namespace

std::string preview_of(const message& m) {
  const auto caption = text::trim(m.body);
  if (m.message_type == "interactive")
    return shortened(m.interactive_title ? *m.interactive_title : caption);
  if (!caption.empty()) return shortened(caption);
  if (m.message_type == "image") return "Photo";
  if (m.message_type == "video") return "Video";
  if (m.message_type == "audio") return "Voice message";
  if (m.message_type == "document")
    return m.media && !m.media->original_filename.empty()
               ? shortened("Document: " + m.media->original_filename)
               : std::string("Document");
  return {};
}

void apply_message(conversation& c, const message& m, const std::string& now) {
  c.updated_at = now;
  // Internal notes only touch updated_at; the preview, the list order and the unread count stay as
  // they were.
  if (m.direction == "internal") return;
  c.last_message_preview = preview_of(m);
  c.last_message_at = m.created_at;
  c.activity_at = m.created_at;
  if (m.direction == "inbound") {
    ++c.unread_count;
    // Matches the database trigger: last_inbound_at only moves forward under string comparison.
    if (!c.last_inbound_at || *c.last_inbound_at < m.created_at) c.last_inbound_at = m.created_at;
    if (c.status == "resolved") {
      c.status = "open";
      c.resolved_at.reset();
    }
  }
}

}  // namespace corvel::conversations
