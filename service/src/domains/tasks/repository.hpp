#pragma once
// The team's tasks, scoped to one organization on every call.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"
#include "http/envelopes.hpp"

namespace corvel::tasks {

struct task {
  std::int64_t seq = 0;
  std::string id;
  std::string organization_id;
  std::string title;
  std::optional<std::string> description;
  std::string status = "open";
  std::string priority = "normal";
  std::optional<std::string> due_at;
  std::optional<std::string> created_by_user_id;
  std::string created_at;
  std::string updated_at;
  std::optional<std::string> completed_at;
};

enum class due_filter { any, overdue, today, week, none };

struct list_query {
  std::string search;  // title or description contains it, any case
  std::optional<std::string> status;
  std::optional<std::string> priority;
  due_filter due = due_filter::any;
  std::int64_t day_start_ms = 0;  // the local midnight that starts the person's today
  http::page_request page;
};

struct page_of_tasks {
  std::vector<task> items;
  std::int64_t total = 0;
};

// Newest created first.
page_of_tasks list(db::connection& db, const std::string& organization_id, const list_query& query);
std::optional<task> find(db::connection& db, const std::string& organization_id,
                         const std::string& id);
void insert(db::connection& db, task& t);
// Writes status, times and the texts of an existing task.
void save(db::connection& db, const task& t);

}  // namespace corvel::tasks
