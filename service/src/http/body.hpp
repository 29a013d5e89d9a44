#pragma once
// Reading a JSON request body field by field. Every refusal names the field: bad JSON is a
// 400, a missing or mistyped field a 422.
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace corvel::http {

class body {
 public:
  // An empty body reads as an empty object, so the first missing field is what is reported.
  explicit body(const httplib::Request& req);

  // A string that must be present and not null.
  [[nodiscard]] std::string text(std::string_view field) const;
  // A string that may be absent or null.
  [[nodiscard]] std::string optional_text(std::string_view field, std::string fallback = {}) const;
  [[nodiscard]] bool optional_bool(std::string_view field, bool fallback) const;
  [[nodiscard]] const nlohmann::json& raw() const { return value_; }

 private:
  const nlohmann::json* find(std::string_view field) const;
  nlohmann::json value_;
};

}  // namespace corvel::http
