/*
 * Gives the SQL access for conversations, messages and media assets. Each query's column list and
 * its reader use the same column positions, so any change to one must be mirrored in the other.
 * build_list() assembles conversation filters as numbered parameters, which list() binds for a
 * count query and then a page query. Message pages are keyed on (created_at, seq) and come back
 * oldest first. due_messages() feeds the delivery ticker with messages whose next_step_at has
 * come. save_delivery() writes back only the delivery fields.
 */
#include "domains/conversations/repository.hpp"

#include <algorithm>

#include "domains/customers/search.hpp"

namespace corvel::conversations {
namespace {

// Columns 0 to 16 in this exact order are read by read_conversation. The last column is
// last_inbound_at plus 24 hours in the same millisecond ISO format; for example "…T10:00:00.000Z"
// gives "…T10:00:00.000Z" on the next day. It comes out NULL when there has been no inbound
// message.
constexpr const char* conversation_columns = R"sql(
  v.seq, v.id, v.organization_id, v.customer_id, v.status, v.assigned_membership_id,
  v.last_message_preview, v.last_message_at, v.activity_at, v.unread_count, v.created_at,
  v.updated_at, v.resolved_at, cu.display_name, cu.primary_phone, v.last_inbound_at,
  strftime('%Y-%m-%dT%H:%M:%fZ', v.last_inbound_at, '+24 hours'))sql";

// Reads by position, so it only works on rows selected with conversation_columns, with the
// customers table joined as cu.
conversation read_conversation(const db::statement& st) {
  conversation c;
  c.seq = st.integer(0);
  c.id = st.text(1);
  c.organization_id = st.text(2);
  c.customer_id = st.text(3);
  c.status = st.text(4);
  c.assigned_membership_id = st.optional_text(5);
  c.last_message_preview = st.optional_text(6);
  c.last_message_at = st.optional_text(7);
  c.activity_at = st.text(8);
  c.unread_count = st.integer(9);
  c.created_at = st.text(10);
  c.updated_at = st.text(11);
  c.resolved_at = st.optional_text(12);
  c.customer_display_name = st.text(13);
  c.customer_phone = st.optional_text(14);
  c.last_inbound_at = st.optional_text(15);
  c.window_expires_at = st.optional_text(16);
  return c;
}

// Positions 0 to 23 are the message and 24 to 33 its media asset, in the order read_media expects.
// Positions 34 and 35 are the draft and template ids.
constexpr const char* message_columns = R"sql(
  m.seq, m.id, m.organization_id, m.conversation_id, m.customer_id, m.direction,
  m.message_type, m.body, m.status, m.simulated, m.sender_user_id, m.failure_reason,
  m.interactive_type, m.interactive_reply_id, m.interactive_title, m.interactive_description,
  m.client_message_id, m.attempts, m.next_step_at, m.created_at, m.sent_at, m.delivered_at,
  m.read_at, m.failed_at,
  a.id, a.organization_id, a.media_type, a.content_type, a.original_filename, a.safe_filename,
  a.byte_size, a.sha256, a.uploaded_by_user_id, a.created_at, m.ai_draft_id, m.template_id)sql";

// A LEFT JOIN, so messages without media still come back, with NULL asset columns.
constexpr const char* message_from =
    " FROM messages m LEFT JOIN media_assets a ON a.id = m.media_id";

// Builds media_asset from ten consecutive columns starting at first, positionally, so the column
// order must match the struct's field order. Only uploaded_by_user_id may be NULL.
media_asset read_media(const db::statement& st, int first) {
  return {st.text(first),        st.text(first + 1), st.text(first + 2),
          st.text(first + 3),    st.text(first + 4), st.text(first + 5),
          st.integer(first + 6), st.text(first + 7), st.optional_text(first + 8),
          st.text(first + 9)};
}

message read_message(const db::statement& st) {
  message m;
  m.seq = st.integer(0);
  m.id = st.text(1);
  m.organization_id = st.text(2);
  m.conversation_id = st.text(3);
  m.customer_id = st.text(4);
  m.direction = st.text(5);
  m.message_type = st.text(6);
  m.body = st.text(7);
  m.status = st.text(8);
  m.simulated = st.integer(9) != 0;
  m.sender_user_id = st.optional_text(10);
  m.failure_reason = st.optional_text(11);
  m.interactive_type = st.optional_text(12);
  m.interactive_reply_id = st.optional_text(13);
  m.interactive_title = st.optional_text(14);
  m.interactive_description = st.optional_text(15);
  m.client_message_id = st.optional_text(16);
  m.attempts = st.integer(17);
  // A NULL next_step_at means no step is scheduled, as for live sends, notes and finished
  // deliveries.
  if (!st.is_null(18)) m.next_step_at = st.integer(18);
  m.created_at = st.text(19);
  m.sent_at = st.optional_text(20);
  m.delivered_at = st.optional_text(21);
  m.read_at = st.optional_text(22);
  m.failed_at = st.optional_text(23);
  // A non-NULL asset id at position 24 is taken to mean the join found an asset.
  if (!st.is_null(24)) m.media = read_media(st, 24);
  m.ai_draft_id = st.optional_text(34);
  m.template_id = st.optional_text(35);
  return m;
}

}  // namespace

// Collects the filters into one WHERE clause whose values are bound by number. The organization is
// ?1 and is reused inside the subqueries; each later filter appends its value and gets the next
// number. For example, a status and a customer_id filter become ?2 and ?3, and then LIMIT and
// OFFSET are ?4 and ?5.
list_sql build_list(const std::string& organization_id, const list_query& query) {
  std::string where = " WHERE v.organization_id = ?1";
  list_sql out;
  out.args.push_back(organization_id);
  // Returns the placeholder for the value just pushed, so the clause text and the args vector
  // always agree on numbering.
  auto arg = [&](std::string value) {
    out.args.push_back(std::move(value));
    return "?" + std::to_string(out.args.size());
  };
  // When the search plan has a full-text match, it goes through the customers_search index;
  // otherwise it uses a name_key range. No plan means no search filter at all.
  if (auto plan = customers::plan_search(query.search)) {
    // Conversations are found by who they are with: the customer search, index first.
    if (!plan->match.empty()) {
      where +=
          " AND v.customer_id IN (SELECT s.id FROM customers_search CROSS JOIN customers s"
          " ON s.seq = customers_search.rowid WHERE customers_search MATCH " +
          arg(plan->match) + " AND s.organization_id = ?1)";
    } else {
      where +=
          " AND v.customer_id IN (SELECT id FROM customers WHERE organization_id = ?1"
          " AND name_key >= " +
          arg(plan->name_prefix) + " AND name_key < " + arg(plan->name_prefix + "\xFF") + ")";
    }
  }
  // Every filter below is ANDed, so combining assigned_to with unassigned matches nothing.
  if (query.status) where += " AND v.status = " + arg(*query.status);
  if (query.unread_only) where += " AND v.unread_count > 0";
  if (query.assigned_to) where += " AND v.assigned_membership_id = " + arg(*query.assigned_to);
  if (query.unassigned) where += " AND v.assigned_membership_id IS NULL";
  if (query.customer_id) where += " AND v.customer_id = " + arg(*query.customer_id);

  // LIMIT and OFFSET take the next two numbers after all filter values. The count query never uses
  // them.
  const auto limit_index = std::to_string(out.args.size() + 1);
  const auto offset_index = std::to_string(out.args.size() + 2);
  // The count does not join customers; the page query joins them only to read the name and phone.
  out.count = "SELECT COUNT(*) FROM conversations v" + where;
  // Ordered by activity with seq as a tiebreaker, so rows with equal activity times keep a stable
  // order across pages.
  out.page = "SELECT " + std::string(conversation_columns) +
             " FROM conversations v CROSS JOIN customers cu ON cu.id = v.customer_id" + where +
             " ORDER BY v.activity_at DESC, v.seq DESC LIMIT ?" + limit_index + " OFFSET ?" +
             offset_index;
  return out;
}

// Runs the count first and skips the page query when there is nothing to show. For example, total
// 30 with offset 40 returns total 30 and no items.
page_of_conversations list(db::connection& db, const std::string& organization_id,
                           const list_query& query) {
  const auto sql = build_list(organization_id, query);
  page_of_conversations out;
  {
    auto count = db.prepare(sql.count);
    for (std::size_t i = 0; i < sql.args.size(); ++i)
      count.bind(static_cast<int>(i + 1), sql.args[i]);
    if (count.step()) out.total = count.integer(0);
  }
  if (out.total == 0 || query.offset >= out.total) return out;
  auto st = db.prepare(sql.page);
  const auto n = static_cast<int>(sql.args.size());
  for (int i = 0; i < n; ++i) st.bind(i + 1, sql.args[static_cast<std::size_t>(i)]);
  st.bind(n + 1, query.limit);
  st.bind(n + 2, query.offset);
  while (st.step()) out.items.push_back(read_conversation(st));
  return out;
}

std::optional<conversation> find(db::connection& db, const std::string& organization_id,
                                 const std::string& id) {
  auto st = db.prepare("SELECT " + std::string(conversation_columns) +
                       " FROM conversations v JOIN customers cu ON cu.id = v.customer_id"
                       " WHERE v.id = ?1 AND v.organization_id = ?2");
  st.bind_all(id, organization_id);
  if (!st.step()) return std::nullopt;
  return read_conversation(st);
}

// Picks by latest activity among all the customer's conversations, whatever their status.
std::optional<conversation> latest_of_customer(db::connection& db,
                                               const std::string& organization_id,
                                               const std::string& customer_id) {
  auto st = db.prepare("SELECT " + std::string(conversation_columns) +
                       " FROM conversations v JOIN customers cu ON cu.id = v.customer_id"
                       " WHERE v.customer_id = ?1 AND v.organization_id = ?2"
                       " ORDER BY v.activity_at DESC, v.seq DESC LIMIT 1");
  st.bind_all(customer_id, organization_id);
  if (!st.step()) return std::nullopt;
  return read_conversation(st);
}

// Writes seq back into c from the connection's last inserted rowid, so this must follow the INSERT
// on the same connection.
void insert(db::connection& db, conversation& c) {
  db.prepare(R"sql(
      INSERT INTO conversations (id, organization_id, customer_id, status,
        assigned_membership_id, last_message_preview, last_message_at, activity_at, unread_count,
        created_at, updated_at, resolved_at)
      VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12))sql")
      .bind_all(c.id, c.organization_id, c.customer_id, c.status, c.assigned_membership_id,
                c.last_message_preview, c.last_message_at, c.activity_at, c.unread_count,
                c.created_at, c.updated_at, c.resolved_at)
      .run();
  c.seq = sqlite3_last_insert_rowid(db.raw());
}

// Updates by id alone and leaves the ids, customer and created_at as they are. Callers are
// expected to have scoped c to its organization when they read it.
void save(db::connection& db, const conversation& c) {
  db.prepare(R"sql(
      UPDATE conversations SET status = ?2, assigned_membership_id = ?3,
        last_message_preview = ?4, last_message_at = ?5, activity_at = ?6, unread_count = ?7,
        updated_at = ?8, resolved_at = ?9
      WHERE id = ?1)sql")
      .bind_all(c.id, c.status, c.assigned_membership_id, c.last_message_preview, c.last_message_at,
                c.activity_at, c.unread_count, c.updated_at, c.resolved_at)
      .run();
}

// Pages newest first and then reverses, so items come out oldest first. before is the cursor: only
// rows strictly older than it by (created_at, seq) are taken, and seq breaks ties between equal
// timestamps.
page_of_messages messages(db::connection& db, const std::string& conversation_id,
                          const std::optional<message>& before, std::int64_t limit) {
  // One more than asked tells whether older messages remain.
  page_of_messages out;
  auto collect = [&](db::statement& st) {
    while (st.step()) out.items.push_back(read_message(st));
  };
  if (before) {
    auto st = db.prepare("SELECT " + std::string(message_columns) + message_from +
                         " WHERE m.conversation_id = ?1 AND (m.created_at, m.seq) < (?2, ?3)"
                         " ORDER BY m.created_at DESC, m.seq DESC LIMIT ?4");
    // With limit = 50, up to 51 rows are fetched; getting 51 means older messages exist.
    st.bind_all(conversation_id, before->created_at, before->seq, limit + 1);
    collect(st);
  } else {
    auto st = db.prepare("SELECT " + std::string(message_columns) + message_from +
                         " WHERE m.conversation_id = ?1"
                         " ORDER BY m.created_at DESC, m.seq DESC LIMIT ?2");
    st.bind_all(conversation_id, limit + 1);
    collect(st);
  }
  if (static_cast<std::int64_t>(out.items.size()) > limit) {
    out.has_more = true;
    // The extra row is the oldest of those fetched, since the query is newest first, so removing
    // it keeps the newest 50.
    out.items.pop_back();
  }
  std::reverse(out.items.begin(), out.items.end());
  return out;
}

// Scoped to the conversation, so an id from another conversation reads as not found.
std::optional<message> find_message(db::connection& db, const std::string& conversation_id,
                                    const std::string& message_id) {
  auto st = db.prepare("SELECT " + std::string(message_columns) + message_from +
                       " WHERE m.id = ?1 AND m.conversation_id = ?2");
  st.bind_all(message_id, conversation_id);
  if (!st.step()) return std::nullopt;
  return read_message(st);
}

// The client id is matched only within this conversation.
std::optional<message> find_by_client_id(db::connection& db, const std::string& conversation_id,
                                         const std::string& client_message_id) {
  auto st = db.prepare("SELECT " + std::string(message_columns) + message_from +
                       " WHERE m.conversation_id = ?1 AND m.client_message_id = ?2");
  st.bind_all(conversation_id, client_message_id);
  if (!st.step()) return std::nullopt;
  return read_message(st);
}

// The media asset is stored as its id only, and must already be in media_assets.
// provider_message_id and ai_draft_id are not written here.
void insert(db::connection& db, message& m) {
  auto st = db.prepare(R"sql(
      INSERT INTO messages (id, organization_id, conversation_id, customer_id, direction,
        message_type, body, status, simulated, sender_user_id, failure_reason, interactive_type,
        interactive_reply_id, interactive_title, interactive_description, media_id,
        client_message_id, attempts, next_step_at, created_at, sent_at, delivered_at, read_at,
        failed_at, template_id)
      VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18,
              ?19, ?20, ?21, ?22, ?23, ?24, ?25))sql");
  st.bind_all(m.id, m.organization_id, m.conversation_id, m.customer_id, m.direction,
              m.message_type, m.body, m.status, m.simulated, m.sender_user_id, m.failure_reason,
              m.interactive_type, m.interactive_reply_id, m.interactive_title,
              m.interactive_description,
              m.media ? std::optional(m.media->id) : std::optional<std::string>(),
              m.client_message_id, m.attempts, m.next_step_at, m.created_at, m.sent_at,
              m.delivered_at, m.read_at, m.failed_at, m.template_id);
  st.run();
  // Writes the new row's seq back into m, as for conversations.
  m.seq = sqlite3_last_insert_rowid(db.raw());
}

// Touches only status, failure and timing columns, so retries and ticks cannot change a message's
// content.
void save_delivery(db::connection& db, const message& m) {
  auto st = db.prepare(R"sql(
      UPDATE messages SET status = ?2, failure_reason = ?3, attempts = ?4, next_step_at = ?5,
        sent_at = ?6, delivered_at = ?7, read_at = ?8, failed_at = ?9
      WHERE id = ?1)sql");
  st.bind_all(m.id, m.status, m.failure_reason, m.attempts, m.next_step_at, m.sent_at,
              m.delivered_at, m.read_at, m.failed_at);
  st.run();
}

// Earliest due first, at most limit rows. Rows whose next_step_at is NULL are never returned.
std::vector<message> due_messages(db::connection& db, std::int64_t now_ms, int limit) {
  auto st = db.prepare("SELECT " + std::string(message_columns) + message_from +
                       " WHERE m.next_step_at IS NOT NULL AND m.next_step_at <= ?1"
                       " ORDER BY m.next_step_at LIMIT ?2");
  st.bind_all(now_ms, limit);
  std::vector<message> out;
  while (st.step()) out.push_back(read_message(st));
  return out;
}

void insert(db::connection& db, const media_asset& a) {
  db.prepare(R"sql(
      INSERT INTO media_assets (id, organization_id, media_type, content_type, original_filename,
        safe_filename, byte_size, sha256, uploaded_by_user_id, created_at)
      VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10))sql")
      .bind_all(a.id, a.organization_id, a.media_type, a.content_type, a.original_filename,
                a.safe_filename, a.byte_size, a.sha256, a.uploaded_by_user_id, a.created_at)
      .run();
}

// Reads the ten asset columns in the same order as the message join, so read_media starts at 0.
std::optional<media_asset> find_media(db::connection& db, const std::string& id) {
  auto st = db.prepare(R"sql(
    SELECT a.id, a.organization_id, a.media_type, a.content_type, a.original_filename,
           a.safe_filename, a.byte_size, a.sha256, a.uploaded_by_user_id, a.created_at
    FROM media_assets a WHERE a.id = ?1)sql");
  st.bind_all(id);
  if (!st.step()) return std::nullopt;
  return read_media(st, 0);
}

// Sets the counter straight to zero without reading it first.
void clear_unread(db::connection& db, const std::string& conversation_id) {
  db.prepare("UPDATE conversations SET unread_count = 0 WHERE id = ?1")
      .bind_all(conversation_id)
      .run();
}

}  // namespace corvel::conversations
