/*
 * Reads and writes customers, their tags, notes and activity in SQLite. build_list puts together a
 * count query and a page query from fixed fragments and bound arguments, choosing which index
 * drives the query: the search index, a tag's members or the organization's customers. list runs
 * them and then load_details fills each customer's order figures, tags, notes and recent activity,
 * as find does for a single customer. insert and save write every derived column (name_key,
 * phone_key, phone_search and the stored custom fields) that the list and search queries depend
 * on.
 */
#include "domains/customers/repository.hpp"

#include "domains/customers/search.hpp"
#include "util/text.hpp"

namespace corvel::customers {
namespace {

// Caps the recent activities load_details attaches to each customer.
constexpr int activities_shown = 20;

constexpr const char* customer_columns = R"sql(
  c.seq, c.id, c.organization_id, c.display_name, c.primary_phone, c.phone_key,
  c.primary_email, c.lifecycle_status, c.is_archived, c.archived_at, c.assigned_membership_id,
  c.source, c.created_by_user_id, c.created_at, c.updated_at, c.last_activity_at,
  c.custom_fields)sql";

// Number of columns in customer_columns. In a search page, top.total comes right after them, so
// list reads the total at this index. Change it whenever the column list changes.
constexpr int customer_column_count = 17;

// The stored form is written only by insert and save below; a row that does not read as one
// (edited by hand) shows no fields rather than failing the whole list.
std::vector<custom_field> fields_of(const std::string& stored) {
  std::vector<custom_field> fields;
  // Parsing with exceptions off yields a discarded value for bad or empty text. It is not an
  // array, so the result is no fields.
  const auto parsed = nlohmann::json::parse(stored, nullptr, false);
  if (!parsed.is_array()) return fields;
  for (const auto& item : parsed) {
    if (!item.is_object()) continue;
    const auto label = item.find("label");
    const auto value = item.find("value");
    // An entry without a string label is skipped, and a missing or non-string value becomes "".
    if (label == item.end() || !label->is_string()) continue;
    fields.push_back({label->get<std::string>(),
                      value != item.end() && value->is_string() ? value->get<std::string>() : ""});
  }
  return fields;
}

// Indexes follow the order of customer_columns. A NULL phone_key reads as "", the same empty key
// insert and save turn back into NULL.
customer read_customer(const db::statement& st) {
  customer c;
  c.seq = st.integer(0);
  c.id = st.text(1);
  c.organization_id = st.text(2);
  c.display_name = st.text(3);
  c.primary_phone = st.optional_text(4);
  c.phone_key = st.optional_text(5).value_or("");
  c.primary_email = st.optional_text(6);
  c.lifecycle_status = st.text(7);
  c.is_archived = st.integer(8) != 0;
  c.archived_at = st.optional_text(9);
  c.assigned_membership_id = st.optional_text(10);
  c.source = st.text(11);
  c.created_by_user_id = st.optional_text(12);
  c.created_at = st.text(13);
  c.updated_at = st.text(14);
  c.last_activity_at = st.text(15);
  c.custom_fields = fields_of(st.text(16));
  return c;
}

// Tags, notes, recent activity and order figures of one customer: four indexed lookups.
void load_details(db::connection& db, customer& c) {
  // The figures are read from the orders' customer index alone (it carries the status and
  // the total), so they cost the customer's own orders and never the organization's.
  auto figures = db.prepare(R"sql(
    SELECT COALESCE(SUM(CASE WHEN status = 'completed' THEN grand_total_minor END), 0),
           COALESCE(SUM(status <> 'cancelled'), 0)
    FROM orders WHERE organization_id = ?1 AND customer_id = ?2)sql");
  // An aggregate always returns one row. COALESCE turns the NULL sum over no orders into 0. Orders
  // of 500 completed, 300 pending and 200 cancelled give total_spent_minor 500 and order_count 2,
  // since a comparison counts as 1 or 0.
  figures.bind_all(c.organization_id, c.id);
  if (figures.step()) {
    c.total_spent_minor = figures.integer(0);
    c.order_count = figures.integer(1);
  }

  // Sorted by name without regard to case, with the id breaking ties so the order stays stable.
  auto tags = db.prepare(R"sql(
    SELECT t.id FROM customer_tags ct JOIN tags t ON t.id = ct.tag_id
    WHERE ct.customer_id = ?1 ORDER BY t.name COLLATE NOCASE, t.id)sql");
  tags.bind_all(c.id);
  while (tags.step()) c.tag_ids.push_back(tags.text(0));

  // The LEFT JOIN keeps notes whose author is NULL or no longer a user; the author name then reads
  // as "".
  auto notes = db.prepare(R"sql(
    SELECT n.id, n.author_user_id, COALESCE(u.display_name, ''), n.body, n.created_at
    FROM customer_notes n LEFT JOIN users u ON u.id = n.author_user_id
    WHERE n.customer_id = ?1 ORDER BY n.created_at DESC, n.seq DESC)sql");
  notes.bind_all(c.id);
  while (notes.step())
    c.notes.push_back(
        {notes.text(0), notes.optional_text(1), notes.text(2), notes.text(3), notes.text(4)});

  // Newest first. seq orders activities that share a timestamp. Only 20 rows are read.
  auto activities = db.prepare(R"sql(
    SELECT id, summary, created_at FROM customer_activities
    WHERE customer_id = ?1 ORDER BY created_at DESC, seq DESC LIMIT ?2)sql");
  activities.bind_all(c.id, activities_shown);
  while (activities.step())
    c.activities.push_back({activities.text(0), activities.text(1), activities.text(2)});
}

// Only fixed column names come back, so the request's sort field never reaches the SQL text. An
// unknown field falls back to last activity. The name sort uses name_key, the lower-cased name
// that insert and save write.
const char* sort_column(const std::string& field) {
  if (field == "display_name") return "c.name_key";
  if (field == "created_at") return "c.created_at";
  return "c.last_activity_at";
}

// The smallest text greater than every text starting with the prefix: UTF-8 never holds the
// byte 0xFF, so the prefix followed by it is an upper bound for an index range.
std::string after_prefix(const std::string& prefix) { return prefix + "\xFF"; }

}  // namespace

list_sql build_list(const std::string& organization_id, const list_query& query) {
  // Every value travels as a bound parameter; only fixed fragments are put together here.
  std::string from = " FROM customers c";
  std::string where = " WHERE c.organization_id = ?1";
  list_sql out;
  out.args.push_back(organization_id);
  // Each value is appended and gets the next placeholder; ?1 is already the organization. A name
  // search with a status filter uses ?2 and ?3 for the prefix bounds and ?4 for the status, then
  // ?5 and ?6 for limit and offset.
  auto arg = [&](std::string value) {
    out.args.push_back(std::move(value));
    return "?" + std::to_string(out.args.size());
  };

  const auto plan = plan_search(query.search);
  // No plan means no search. A plan with an empty match means a prefix search on name_key.
  const bool full_text = plan && !plan->match.empty();
  if (full_text) {
    // The search index leads (CROSS JOIN keeps that order): it yields the matching rows,
    // which are then filtered and sorted, instead of walking the whole organization.
    from = " FROM customers_search CROSS JOIN customers c ON c.seq = customers_search.rowid";
    where += " AND customers_search MATCH " + arg(plan->match);
  } else if (plan) {
    where += " AND c.name_key >= " + arg(plan->name_prefix);
    where += " AND c.name_key < " + arg(after_prefix(plan->name_prefix));
  }
  if (query.tag_id) {
    // When the search index already leads, the tag becomes an EXISTS filter. Otherwise the tag's
    // rows lead the join.
    if (full_text) {
      where +=
          " AND EXISTS (SELECT 1 FROM customer_tags ct WHERE ct.customer_id = c.id"
          " AND ct.tag_id = " +
          arg(*query.tag_id) + ")";
    } else {
      // A tag holds fewer customers than the organization: start from its members.
      from = " FROM customer_tags ct CROSS JOIN customers c ON c.id = ct.customer_id";
      where += " AND ct.tag_id = " + arg(*query.tag_id);
    }
  }
  switch (query.archived) {
    case archived_filter::active_only:
      where += " AND c.is_archived = 0";
      break;
    case archived_filter::archived_only:
      where += " AND c.is_archived = 1";
      break;
    case archived_filter::both:
      break;
  }
  if (query.lifecycle_status) where += " AND c.lifecycle_status = " + arg(*query.lifecycle_status);
  if (query.assigned_membership_id)
    where += " AND c.assigned_membership_id = " + arg(*query.assigned_membership_id);

  const std::string direction = query.descending ? " DESC" : " ASC";
  // Limit and offset take the two placeholders after every filter argument. list binds them to
  // those same positions.
  const auto limit_index = std::to_string(out.args.size() + 1);
  const auto offset_index = std::to_string(out.args.size() + 2);
  const std::string sort = sort_column(query.sort_field);
  // The count shares FROM and WHERE with the page and never refers to limit or offset, so binding
  // only the filter arguments is enough.
  out.count = "SELECT COUNT(*)" + from + where;
  if (!full_text) {
    // An index walks the rows in list order: the page reads only its own rows.
    out.page = "SELECT " + std::string(customer_columns) + from + where + " ORDER BY " + sort +
               direction + ", c.seq" + direction + " LIMIT ?" + limit_index + " OFFSET ?" +
               offset_index;
    return out;
  }
  // A search sorts all its matches: it sorts only their keys, counts them in the same pass
  // (rather than running the search twice), and reads whole rows for the page alone.
  out.page_counts = true;
  // The inner query sorts only seq and the sort key and attaches the match total to every row. The
  // page slice is then joined back to customers for the full columns. The order is applied again
  // because the join does not keep it.
  out.page = "SELECT " + std::string(customer_columns) + ", top.total FROM (SELECT c.seq AS s, " +
             sort + " AS k, COUNT(*) OVER () AS total" + from + where + " ORDER BY k" + direction +
             ", s" + direction + " LIMIT ?" + limit_index + " OFFSET ?" + offset_index +
             ") AS top CROSS JOIN customers c ON c.seq = top.s ORDER BY top.k" + direction +
             ", top.s" + direction;
  return out;
}

page_of_customers list(db::connection& db, const std::string& organization_id,
                       const list_query& query) {
  const auto sql = build_list(organization_id, query);
  const auto bind_args = [&](db::statement& st) {
    for (std::size_t i = 0; i < sql.args.size(); ++i) st.bind(static_cast<int>(i + 1), sql.args[i]);
  };
  page_of_customers out;
  const auto count = [&] {
    auto st = db.prepare(sql.count);
    bind_args(st);
    if (st.step()) out.total = st.integer(0);
  };
  if (!sql.page_counts) {
    // Outside a search the count comes first. An empty result, or an offset at or past the total,
    // returns without running the page query.
    count();
    if (out.total == 0 || query.page.offset() >= out.total) return out;
  }
  {
    auto st = db.prepare(sql.page);
    bind_args(st);
    const auto n = static_cast<int>(sql.args.size());
    st.bind(n + 1, query.page.page_size);
    st.bind(n + 2, query.page.offset());
    while (st.step()) {
      out.items.push_back(read_customer(st));
      // Every row carries the same total from the window.
      if (sql.page_counts) out.total = st.integer(customer_column_count);
    }
  }
  // Past the last page a counting page has no row to carry the total.
  if (sql.page_counts && out.items.empty()) count();
  // Each customer on the page costs four more queries.
  for (auto& c : out.items) load_details(db, c);
  return out;
}

std::optional<customer> find(db::connection& db, const std::string& organization_id,
                             const std::string& id) {
  // The organization is part of the WHERE, so an id from another organization gives nullopt.
  auto st = db.prepare("SELECT " + std::string(customer_columns) +
                       " FROM customers c WHERE c.id = ?1 AND c.organization_id = ?2");
  st.bind_all(id, organization_id);
  if (!st.step()) return std::nullopt;
  auto c = read_customer(st);
  load_details(db, c);
  return c;
}

std::optional<std::string> holder_of_phone(db::connection& db, const std::string& organization_id,
                                           const std::string& key) {
  // There is no archive filter, so an archived customer holding the key is also returned.
  auto st = db.prepare("SELECT id FROM customers WHERE organization_id = ?1 AND phone_key = ?2");
  st.bind_all(organization_id, key);
  if (!st.step()) return std::nullopt;
  return st.text(0);
}

namespace {

std::optional<std::string> key_or_null(const std::string& key) {
  // A customer without a phone stores NULL rather than an empty key.
  return key.empty() ? std::nullopt : std::optional(key);
}

}  // namespace

// The custom fields are stored as a JSON array of label and value objects, which fields_of reads
// back.
void insert(db::connection& db, customer& c) {
  db.prepare(R"sql(
      INSERT INTO customers (id, organization_id, display_name, name_key, primary_phone,
        phone_key, phone_search, primary_email, lifecycle_status, is_archived, archived_at,
        assigned_membership_id, source, created_by_user_id, created_at, updated_at,
        last_activity_at, custom_fields)
      VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18))sql")
      .bind_all(c.id, c.organization_id, c.display_name, text::lower(c.display_name),
                c.primary_phone, key_or_null(c.phone_key), phone_search_forms(c.phone_key),
                c.primary_email, c.lifecycle_status, c.is_archived, c.archived_at,
                c.assigned_membership_id, c.source, c.created_by_user_id, c.created_at,
                c.updated_at, c.last_activity_at, nlohmann::json(c.custom_fields).dump())
      .run();
  // The rowid belongs to the last insert on this connection, so it must be read right after the
  // run.
  c.seq = sqlite3_last_insert_rowid(db.raw());
}

void save(db::connection& db, const customer& c) {
  // Matches by id alone. The organization, source, creator and creation time are never changed
  // here.
  db.prepare(R"sql(
      UPDATE customers SET display_name = ?2, name_key = ?3, primary_phone = ?4, phone_key = ?5,
        phone_search = ?6, primary_email = ?7, lifecycle_status = ?8, is_archived = ?9,
        archived_at = ?10, assigned_membership_id = ?11, updated_at = ?12, last_activity_at = ?13,
        custom_fields = ?14
      WHERE id = ?1)sql")
      .bind_all(c.id, c.display_name, text::lower(c.display_name), c.primary_phone,
                key_or_null(c.phone_key), phone_search_forms(c.phone_key), c.primary_email,
                c.lifecycle_status, c.is_archived, c.archived_at, c.assigned_membership_id,
                c.updated_at, c.last_activity_at, nlohmann::json(c.custom_fields).dump())
      .run();
}

void set_tags(db::connection& db, const std::string& customer_id,
              const std::vector<std::string>& tag_ids) {
  // Replaces the whole set: all links are removed first, so an empty list clears the tags. INSERT
  // OR IGNORE drops repeated ids.
  db.prepare("DELETE FROM customer_tags WHERE customer_id = ?1").bind_all(customer_id).run();
  for (const auto& tag_id : tag_ids)
    db.prepare("INSERT OR IGNORE INTO customer_tags (customer_id, tag_id) VALUES (?1, ?2)")
        .bind_all(customer_id, tag_id)
        .run();
}

void add_note(db::connection& db, const std::string& customer_id, const note& n) {
  db.prepare(R"sql(
      INSERT INTO customer_notes (id, customer_id, author_user_id, body, created_at)
      VALUES (?1, ?2, ?3, ?4, ?5))sql")
      .bind_all(n.id, customer_id, n.author_user_id, n.body, n.created_at)
      .run();
}

void add_activity(db::connection& db, const std::string& customer_id, const std::string& id,
                  const std::string& summary, const std::string& at) {
  db.prepare(R"sql(
      INSERT INTO customer_activities (id, customer_id, summary, created_at)
      VALUES (?1, ?2, ?3, ?4))sql")
      .bind_all(id, customer_id, summary, at)
      .run();
}

void touch(db::connection& db, const std::string& customer_id, const std::string& at) {
  // The time is compared as text and only moves forward. An older or equal time leaves the row as
  // it is.
  db.prepare(R"sql(
      UPDATE customers SET last_activity_at = ?2
      WHERE id = ?1 AND last_activity_at < ?2)sql")
      .bind_all(customer_id, at)
      .run();
}

std::vector<tag> list_tags(db::connection& db, const std::string& organization_id) {
  // Each tag comes with the number of customers it is on, counted by a subquery per tag.
  auto st = db.prepare(R"sql(
    SELECT t.id, t.name, t.color_token, t.created_at,
           (SELECT COUNT(*) FROM customer_tags ct WHERE ct.tag_id = t.id)
    FROM tags t WHERE t.organization_id = ?1
    ORDER BY t.name COLLATE NOCASE, t.id)sql");
  st.bind_all(organization_id);
  std::vector<tag> out;
  while (st.step()) out.push_back({st.text(0), st.text(1), st.text(2), st.text(3), st.integer(4)});
  return out;
}

std::vector<std::string> unknown_tags(db::connection& db, const std::string& organization_id,
                                      const std::vector<std::string>& tag_ids) {
  std::vector<std::string> unknown;
  // One lookup per id. A tag of another organization counts as unknown. The input order is kept.
  for (const auto& id : tag_ids) {
    auto st = db.prepare("SELECT 1 FROM tags WHERE id = ?1 AND organization_id = ?2");
    st.bind_all(id, organization_id);
    if (!st.step()) unknown.push_back(id);
  }
  return unknown;
}

void insert_tag(db::connection& db, const std::string& organization_id, const tag& t) {
  // The organization is passed separately because the tag value does not carry it.
  db.prepare(R"sql(
      INSERT INTO tags (id, organization_id, name, color_token, created_at)
      VALUES (?1, ?2, ?3, ?4, ?5))sql")
      .bind_all(t.id, organization_id, t.name, t.color_token, t.created_at)
      .run();
}

}  // namespace corvel::customers
