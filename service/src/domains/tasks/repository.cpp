/*
 * Reads and writes rows of the tasks table through prepared SQLite statements, with every read
 * scoped to one organization. list builds its WHERE clause from fixed fragments and collects the
 * values in args, so each value gets the next numbered placeholder. It counts the matches first
 * and then fetches one page, newest first. find and list both turn rows into tasks through
 * read_task. insert writes a new row and copies its rowid back into seq, and save rewrites the
 * changeable fields of a row found by id.
 */
#include "domains/tasks/repository.hpp"

#include "util/clock.hpp"
#include "util/text.hpp"

namespace corvel::tasks {
namespace {

// read_task reads these columns by position, so adding or moving a column here means changing
// read_task to match.
constexpr const char* task_columns = R"sql(
  seq, id, organization_id, title, description, status, priority, due_at, created_by_user_id,
  created_at, updated_at, completed_at)sql";

// Positions 4, 7, 8 and 11 are the nullable columns, so they are read with optional_text. Every
// other position is read as a required value.
task read_task(const db::statement& st) {
  return {.seq = st.integer(0),
          .id = st.text(1),
          .organization_id = st.text(2),
          .title = st.text(3),
          .description = st.optional_text(4),
          .status = st.text(5),
          .priority = st.text(6),
          .due_at = st.optional_text(7),
          .created_by_user_id = st.optional_text(8),
          .created_at = st.text(9),
          .updated_at = st.text(10),
          .completed_at = st.optional_text(11)};
}

// 24 × 60 × 60 × 1000 = 86,400,000 ms. The LL suffix keeps the product in 64 bits, which also
// holds when it is multiplied by 7 below.
constexpr std::int64_t day_ms = 24LL * 60 * 60 * 1000;

}  // namespace

page_of_tasks list(db::connection& db, const std::string& organization_id,
                   const list_query& query) {
  // Every value travels as a bound parameter; only fixed fragments are put together here.
  std::string where = " FROM tasks WHERE organization_id = ?1";
  std::vector<std::string> args{organization_id};
  // Appends a value and returns its placeholder, numbered by the value's position in args.
  // organization_id is ?1, so the first filter value becomes ?2. A placeholder may be used more
  // than once, as the search pattern is.
  auto arg = [&](std::string value) {
    args.push_back(std::move(value));
    return "?" + std::to_string(args.size());
  };
  // A search of only blanks adds no condition. The pattern is bound once and used for both
  // columns. The ESCAPE clause makes a backslash in the pattern match the next character
  // literally.
  if (const auto search = text::trim(query.search); !search.empty()) {
    const auto pattern = arg(text::like_contains(search));
    where += " AND (title LIKE " + pattern + " ESCAPE '\\' OR description LIKE " + pattern +
             " ESCAPE '\\')";
  }
  // When status or priority is absent, that column gets no condition.
  if (query.status) where += " AND status = " + arg(*query.status);
  if (query.priority) where += " AND priority = " + arg(*query.priority);
  // Stored times share one width, so these text comparisons are comparisons of instants.
  const auto start = iso_time_ms(query.day_start_ms);
  // Example with day start M: overdue keeps tasks with due_at < M that are not completed; today
  // keeps M ≤ due_at < M + 1 day; week keeps M ≤ due_at ≤ M + 7 days, with the end included. A
  // NULL due_at never satisfies a comparison, so tasks without a due time appear only under any
  // and none.
  switch (query.due) {
    case due_filter::any:
      break;
    case due_filter::none:
      where += " AND due_at IS NULL";
      break;
    case due_filter::overdue:
      where += " AND due_at < " + arg(start) + " AND status <> 'completed'";
      break;
    case due_filter::today: {
      // One argument per statement: the order of operands in one expression is unspecified.
      const auto from = arg(start);
      where += " AND due_at >= " + from;
      where += " AND due_at < " + arg(iso_time_ms(query.day_start_ms + day_ms));
      break;
    }
    case due_filter::week: {
      const auto from = arg(start);
      where += " AND due_at >= " + from;
      where += " AND due_at <= " + arg(iso_time_ms(query.day_start_ms + 7 * day_ms));
      break;
    }
  }
  // Binds the collected values to ?1 through ?n in order. The count and the page queries share the
  // same WHERE text, so both take these bindings.
  const auto bind_args = [&](db::statement& st) {
    for (std::size_t i = 0; i < args.size(); ++i) st.bind(static_cast<int>(i + 1), args[i]);
  };

  page_of_tasks out;
  {
    auto st = db.prepare("SELECT COUNT(*)" + where);
    bind_args(st);
    // COUNT(*) always yields one row, so total stays 0 only when nothing matches.
    if (st.step()) out.total = st.integer(0);
  }
  // Skips the page query when nothing matches or when the offset is at or past the total. The
  // reply still carries the real total, with no items; for example, a total of 45 and an offset of
  // 60 returns here.
  if (out.total == 0 || query.page.offset() >= out.total) return out;
  const auto n = args.size();
  // LIMIT and OFFSET take the two placeholders after the filters, ?n+1 and ?n+2. seq breaks ties
  // between tasks created in the same millisecond, so consecutive pages neither overlap nor skip
  // rows.
  auto st = db.prepare("SELECT " + std::string(task_columns) + where +
                       " ORDER BY created_at DESC, seq DESC LIMIT ?" + std::to_string(n + 1) +
                       " OFFSET ?" + std::to_string(n + 2));
  bind_args(st);
  st.bind(static_cast<int>(n + 1), query.page.page_size);
  st.bind(static_cast<int>(n + 2), query.page.offset());
  while (st.step()) out.items.push_back(read_task(st));
  return out;
}

// Matches on both id and organization, so an id from another organization gives nullopt, just as
// an unknown id does.
std::optional<task> find(db::connection& db, const std::string& organization_id,
                         const std::string& id) {
  auto st = db.prepare("SELECT " + std::string(task_columns) +
                       " FROM tasks WHERE id = ?1 AND organization_id = ?2");
  st.bind_all(id, organization_id);
  if (!st.step()) return std::nullopt;
  return read_task(st);
}

void insert(db::connection& db, task& t) {
  db.prepare(R"sql(
      INSERT INTO tasks (id, organization_id, title, description, status, priority, due_at,
        created_by_user_id, created_at, updated_at, completed_at)
      VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11))sql")
      .bind_all(t.id, t.organization_id, t.title, t.description, t.status, t.priority, t.due_at,
                t.created_by_user_id, t.created_at, t.updated_at, t.completed_at)
      .run();
  // seq is the table's INTEGER PRIMARY KEY, so it equals the rowid of the row this connection just
  // inserted.
  t.seq = sqlite3_last_insert_rowid(db.raw());
}

// Matches the row by id only, and leaves organization_id, created_at and created_by_user_id
// unchanged. The routes load the task through the organization-scoped find before calling this.
void save(db::connection& db, const task& t) {
  db.prepare(R"sql(
      UPDATE tasks SET title = ?2, description = ?3, status = ?4, priority = ?5, due_at = ?6,
        updated_at = ?7, completed_at = ?8
      WHERE id = ?1)sql")
      .bind_all(t.id, t.title, t.description, t.status, t.priority, t.due_at, t.updated_at,
                t.completed_at)
      .run();
}

}  // namespace corvel::tasks
