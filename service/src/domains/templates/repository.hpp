#pragma once
// Message templates, scoped to one organization on every call.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.hpp"

namespace corvel::templates {

struct message_template {
  std::int64_t seq = 0;
  std::string id;
  std::string organization_id;
  std::string name;
  std::string body;
  std::vector<std::string> variables;
  std::string category = "marketing";
  std::string language = "en";
  std::string status = "draft";  // draft or approved_mock (shown as Active)
  bool is_archived = false;
  std::int64_t version = 1;
  std::string created_at;
  std::string updated_at;

  // Whether a message may be written from it now.
  [[nodiscard]] bool sendable() const { return status == "approved_mock" && !is_archived; }
};

inline const std::initializer_list<std::string_view> categories{"marketing", "utility",
                                                                "authentication", "service"};
inline const std::initializer_list<std::string_view> statuses{"draft", "approved_mock"};

// Most recently updated first; archived ones only when asked.
std::vector<message_template> list(db::connection& db, const std::string& organization_id,
                                   bool include_archived);
// nullopt when it is not this organization's.
std::optional<message_template> find(db::connection& db, const std::string& organization_id,
                                     const std::string& id);
// Writes a new template. Fills in seq.
void insert(db::connection& db, message_template& t);
// Writes every field but the id, the organization and the creation time.
void save(db::connection& db, const message_template& t);

}  // namespace corvel::templates
