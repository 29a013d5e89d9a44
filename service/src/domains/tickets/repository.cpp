/*
 * Builds and runs the SQL for tickets: a list with search, filters and paging, one record with its
 * notes and timeline, per-organization numbers, and writes of tickets, notes and events. Both
 * reads share ticket_columns and read_ticket, which map columns by position, and they left-join
 * customers for the display name. build_list assembles a count statement and a page statement from
 * fixed fragments with every value bound. list runs them, counting first when there is no search,
 * or reading a window total from the page rows when there is one.
 */
#include "domains/tickets/repository.hpp"

#include <cstdio>

#include "util/text.hpp"

namespace corvel::tickets {
namespace {

// The list leaves the description out (it may run to pages); the record reads it.
std::string ticket_columns(bool with_description) {
  // The list selects '' in place of the description, so column 6 still exists and every later
  // position stays the same.
  return std::string(R"sql(
  t.seq, t.id, t.organization_id, t.number, t.ticket_number, t.title, )sql") +
         (with_description ? "t.description" : "''") + R"sql(,
  t.customer_id, c.display_name, t.conversation_id, t.order_id, t.source, t.status,
  t.priority, t.category, t.assigned_membership_id, t.created_by_user_id, t.created_at,
  t.updated_at, t.resolved_at, t.closed_at, t.due_at)sql";
}

// ticket_columns yields this many columns, numbered 0 to 21, so in a counting page the total sits
// at this index.
constexpr int ticket_column_count = 22;

ticket read_ticket(const db::statement& st) {
  ticket t;
  t.seq = st.integer(0);
  t.id = st.text(1);
  t.organization_id = st.text(2);
  t.number = st.integer(3);
  t.ticket_number = st.text(4);
  t.title = st.text(5);
  t.description = st.text(6);
  t.customer_id = st.optional_text(7);
  // This is NULL when the ticket has no customer or when the LEFT JOIN finds none.
  t.customer_name = st.optional_text(8);
  t.conversation_id = st.optional_text(9);
  t.order_id = st.optional_text(10);
  t.source = st.text(11);
  t.status = st.text(12);
  t.priority = st.text(13);
  t.category = st.text(14);
  t.assigned_membership_id = st.optional_text(15);
  t.created_by_user_id = st.optional_text(16);
  t.created_at = st.text(17);
  t.updated_at = st.text(18);
  t.resolved_at = st.optional_text(19);
  t.closed_at = st.optional_text(20);
  t.due_at = st.optional_text(21);
  return t;
}

void load_details(db::connection& db, ticket& t) {
  // Notes and events are read by ticket_id alone; the ticket was already found within the
  // organization.
  auto notes = db.prepare(R"sql(
    SELECT id, body, author_user_id, created_at FROM ticket_notes
    WHERE ticket_id = ?1 ORDER BY created_at DESC, seq DESC)sql");
  notes.bind_all(t.id);
  while (notes.step())
    t.notes.push_back({notes.text(0), notes.text(1), notes.optional_text(2), notes.text(3)});

  auto events = db.prepare(R"sql(
    SELECT id, event, detail, actor_user_id, created_at FROM ticket_events
    WHERE ticket_id = ?1 ORDER BY created_at DESC, seq DESC)sql");
  events.bind_all(t.id);
  while (events.step())
    t.timeline.push_back({events.text(0), events.text(1), events.optional_text(2),
                          events.optional_text(3), events.text(4)});
}

}  // namespace

std::string number_text(std::int64_t number) {
  char text[32];
  // %06lld pads to six digits and grows past them: 42 gives TKT-000042, and 1234567 gives
  // TKT-1234567.
  std::snprintf(text, sizeof text, "TKT-%06lld", static_cast<long long>(number));
  return text;
}

list_sql build_list(const std::string& organization_id, const list_query& query) {
  // Every value travels as a bound parameter; only fixed fragments are put together here.
  std::string from = " FROM tickets t";
  std::string where = " WHERE t.organization_id = ?1";
  list_sql out;
  // The organization is always ?1, so any fragment can refer to it without binding it again.
  out.args.push_back(organization_id);
  // Appends a value and returns its placeholder numbered by position, so the first value after the
  // organization becomes ?2.
  auto arg = [&](std::string value) {
    out.args.push_back(std::move(value));
    return "?" + std::to_string(out.args.size());
  };

  const auto search = text::trim(query.search);
  if (!search.empty()) {
    // Three or more characters go to the full-text indexes; shorter text falls back to LIKE.
    if (text::length(search) >= 3) {
      // The matches come from the two search indexes: tickets by title or number, and the
      // tickets of the customers whose name holds the text (through the customers' own index
      // and the tickets' customer index). The rows they name are then filtered and sorted;
      // the organization's other tickets are never read. CROSS JOIN keeps that order.
      const auto quoted = text::fts_quoted(search);
      const auto in_tickets = arg(quoted);
      // The same quoted text with a display_name column filter, so the customer index matches on
      // names only.
      const auto in_names = arg("display_name : " + quoted);
      // UNION drops duplicates, so a ticket that matches both by title and by customer name
      // appears once.
      from = " FROM (SELECT rowid AS m FROM tickets_search WHERE tickets_search MATCH " +
             in_tickets +
             " UNION SELECT tc.seq FROM customers_search CROSS JOIN customers cs"
             " ON cs.seq = customers_search.rowid CROSS JOIN tickets tc"
             " ON tc.organization_id = ?1 AND tc.customer_id = cs.id"
             " WHERE customers_search MATCH " +
             in_names +
             " AND cs.organization_id = ?1) AS found CROSS JOIN tickets t ON t.seq = found.m";
    } else {
      // One or two characters are below what a trigram index can look up: they are compared
      // row by row, within the organization.
      const auto pattern = arg(text::like_contains(search));
      where += " AND (t.title LIKE " + pattern + " ESCAPE '\\' OR t.ticket_number LIKE " + pattern +
               " ESCAPE '\\' OR t.customer_id IN (SELECT cs.id FROM customers cs"
               " WHERE cs.organization_id = ?1 AND cs.display_name LIKE " +
               pattern + " ESCAPE '\\'))";
    }
  }
  // Each filter is ANDed after any search condition and adds one bound parameter.
  if (query.status) where += " AND t.status = " + arg(*query.status);
  if (query.priority) where += " AND t.priority = " + arg(*query.priority);
  if (query.category) where += " AND t.category = " + arg(*query.category);
  if (query.assigned_membership_id)
    where += " AND t.assigned_membership_id = " + arg(*query.assigned_membership_id);
  if (query.customer_id) where += " AND t.customer_id = " + arg(*query.customer_id);

  // The limit and offset take the two numbers after the args and are bound by list, not kept in
  // args. With only the organization and a status, they become ?3 and ?4.
  const auto limit = "?" + std::to_string(out.args.size() + 1);
  const auto offset = "?" + std::to_string(out.args.size() + 2);
  const std::string join = " LEFT JOIN customers c ON c.id = t.customer_id";
  // The count reuses from and where, so it counts exactly the rows the page draws from.
  out.count = "SELECT COUNT(*)" + from + where;
  if (search.empty()) {
    // An index walks the rows in list order: the page reads only its own rows.
    out.page = "SELECT " + ticket_columns(false) + from + join + where +
               " ORDER BY t.created_at DESC, t.seq DESC LIMIT " + limit + " OFFSET " + offset;
    return out;
  }
  // A search sorts all its matches: it sorts only their keys, counts them in the same pass
  // (rather than searching twice), and reads whole rows for the page alone.
  out.page_counts = true;
  // The inner select sorts and limits keys alone; the outer ORDER BY repeats that order, because
  // the join does not promise to keep it.
  out.page = "SELECT " + ticket_columns(false) +
             ", top.total FROM (SELECT t.seq AS s, t.created_at AS k, COUNT(*) OVER () AS total" +
             from + where + " ORDER BY k DESC, s DESC LIMIT " + limit + " OFFSET " + offset +
             ") AS top CROSS JOIN tickets t ON t.seq = top.s" + join +
             " ORDER BY top.k DESC, top.s DESC";
  return out;
}

page_of_tickets list(db::connection& db, const std::string& organization_id,
                     const list_query& query) {
  const auto sql = build_list(organization_id, query);
  const auto bind_args = [&](db::statement& st) {
    // Parameters are numbered from 1, so args[0], the organization, binds ?1.
    for (std::size_t i = 0; i < sql.args.size(); ++i) st.bind(static_cast<int>(i + 1), sql.args[i]);
  };
  page_of_tickets out;
  const auto count = [&] {
    auto st = db.prepare(sql.count);
    bind_args(st);
    if (st.step()) out.total = st.integer(0);
  };
  if (!sql.page_counts) {
    count();
    // With nothing to read, the total is returned with no items and the page query is skipped: 45
    // tickets and an offset of 45 stop here.
    if (out.total == 0 || query.page.offset() >= out.total) return out;
  }
  auto st = db.prepare(sql.page);
  bind_args(st);
  const auto n = static_cast<int>(sql.args.size());
  st.bind(n + 1, query.page.page_size);
  st.bind(n + 2, query.page.offset());
  while (st.step()) {
    out.items.push_back(read_ticket(st));
    // Every row carries the same window total, so the value from the last row read is the total.
    if (sql.page_counts) out.total = st.integer(ticket_column_count);
  }
  // Past the last page a counting page has no row to carry the total.
  if (sql.page_counts && out.items.empty()) count();
  return out;
}

std::optional<ticket> find(db::connection& db, const std::string& organization_id,
                           const std::string& id) {
  auto st = db.prepare("SELECT " + ticket_columns(true) +
                       " FROM tickets t LEFT JOIN customers c ON c.id = t.customer_id"
                       " WHERE t.id = ?1 AND t.organization_id = ?2");
  st.bind_all(id, organization_id);
  if (!st.step()) return std::nullopt;
  auto t = read_ticket(st);
  // Notes and timeline are loaded only for the full record; list rows leave them empty.
  load_details(db, t);
  return t;
}

std::int64_t next_number(db::connection& db, const std::string& organization_id) {
  // The upsert gives an organization's first ticket 1 and each later one the previous number plus
  // one, and RETURNING hands back the value written: two creates get 1, then 2.
  auto st = db.prepare(R"sql(
    INSERT INTO ticket_counters (organization_id, last_number) VALUES (?1, 1)
    ON CONFLICT (organization_id) DO UPDATE SET last_number = last_number + 1
    RETURNING last_number)sql");
  st.bind_all(organization_id);
  if (!st.step()) throw db::error(SQLITE_ERROR, "no ticket number was issued");
  const auto number = st.integer(0);
  // Steps the statement through to its end after the one returned row has been read.
  while (st.step()) {
  }
  return number;
}

void insert(db::connection& db, ticket& t) {
  db.prepare(R"sql(
      INSERT INTO tickets (id, organization_id, number, ticket_number, title, description,
        customer_id, conversation_id, order_id, source, status, priority, category,
        assigned_membership_id, created_by_user_id, created_at, updated_at, resolved_at,
        closed_at, due_at)
      VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18,
        ?19, ?20))sql")
      .bind_all(t.id, t.organization_id, t.number, t.ticket_number, t.title, t.description,
                t.customer_id, t.conversation_id, t.order_id, t.source, t.status, t.priority,
                t.category, t.assigned_membership_id, t.created_by_user_id, t.created_at,
                t.updated_at, t.resolved_at, t.closed_at, t.due_at)
      .run();
  // The connection's last rowid here is this insert's, and it becomes the ticket's seq.
  t.seq = sqlite3_last_insert_rowid(db.raw());
}

void save(db::connection& db, const ticket& t) {
  // The id, organization, number, customer, conversation, order, source, creator and created_at
  // are not written, so they keep the values from the insert.
  db.prepare(R"sql(
      UPDATE tickets SET title = ?2, description = ?3, status = ?4, priority = ?5,
        category = ?6, assigned_membership_id = ?7, updated_at = ?8, resolved_at = ?9,
        closed_at = ?10, due_at = ?11
      WHERE id = ?1)sql")
      .bind_all(t.id, t.title, t.description, t.status, t.priority, t.category,
                t.assigned_membership_id, t.updated_at, t.resolved_at, t.closed_at, t.due_at)
      .run();
}

void add_note(db::connection& db, const std::string& ticket_id, const note& n) {
  // The note struct carries no ticket id of its own, so the ticket is passed in separately.
  db.prepare(R"sql(
      INSERT INTO ticket_notes (id, ticket_id, author_user_id, body, created_at)
      VALUES (?1, ?2, ?3, ?4, ?5))sql")
      .bind_all(n.id, ticket_id, n.author_user_id, n.body, n.created_at)
      .run();
}

void add_event(db::connection& db, const std::string& ticket_id, const event& e) {
  // Timeline entries are only ever added here, never updated.
  db.prepare(R"sql(
      INSERT INTO ticket_events (id, ticket_id, event, detail, actor_user_id, created_at)
      VALUES (?1, ?2, ?3, ?4, ?5, ?6))sql")
      .bind_all(e.id, ticket_id, e.event, e.detail, e.actor_user_id, e.created_at)
      .run();
}

}  // namespace corvel::tickets
