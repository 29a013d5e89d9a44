#pragma once
// Reading a JSON request body field by field; every route reads its body through this. The
// refusals have one wording and name the field: bad JSON is a 400, text holding a control
// character a 400, a missing, mistyped or out-of-range field a 422.
#include <httplib.h>

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvel::http {

struct text_rule {
  std::size_t max = 0;     // characters; 0 for no limit
  std::size_t min = 0;     // characters, checked on what is left after trimming
  bool trim = true;        // surrounding blanks are dropped before anything else is checked;
                           // kept or not, text of blanks alone counts as no text
  bool multiline = false;  // tab and line feed allowed (notes, messages)
};

class body {
 public:
  // An empty body reads as an empty object, so the first missing field is what is reported.
  explicit body(const httplib::Request& req);

  // Present in the body, null included (PATCH tells "set to null" from "leave alone").
  [[nodiscard]] bool has(std::string_view field) const;
  // Present and not null.
  [[nodiscard]] bool given(std::string_view field) const;

  // Text that must be there and not be blank (with or without trimming).
  [[nodiscard]] std::string text(std::string_view field, text_rule rule = {}) const;
  // Text that may be absent, null or blank (with or without trimming): nullopt then.
  [[nodiscard]] std::optional<std::string> optional_text(std::string_view field,
                                                         text_rule rule = {}) const;
  // One of the allowed words; the fallback when absent or null (none: the field is required).
  [[nodiscard]] std::string choice(std::string_view field,
                                   std::initializer_list<std::string_view> allowed,
                                   std::optional<std::string_view> fallback = std::nullopt) const;
  // An id, or nullopt for absent or null (which clears a reference).
  [[nodiscard]] std::optional<std::string> optional_id(std::string_view field) const;
  // A list of ids without repeats, in the order given; at most max_count of them. With
  // keep_repeats an id given twice stays twice, for callers to whom a repeat is an error.
  [[nodiscard]] std::vector<std::string> ids(std::string_view field, std::size_t max_count,
                                             bool keep_repeats = false) const;
  // A whole number within [low, high]; the fallback when absent or null (none: required).
  [[nodiscard]] std::int64_t number(std::string_view field, std::int64_t low, std::int64_t high,
                                    std::optional<std::int64_t> fallback = std::nullopt) const;
  [[nodiscard]] bool flag(std::string_view field, bool fallback) const;
  // An instant given with its zone ("Z" or an offset), as milliseconds since 1970 UTC;
  // nullopt for absent or null. A time without a zone is refused: it names no instant.
  [[nodiscard]] std::optional<std::int64_t> optional_instant(std::string_view field) const;
  // Money in minor units: decimal text ("1500", "1500.5", "1500.50") or a JSON number, at
  // least 0 with at most two decimals; nullopt for absent or null.
  [[nodiscard]] std::optional<std::int64_t> optional_money(std::string_view field) const;
  // A list of objects, each read with the same reader; refusals name "field[i].part". Absent
  // or null reads as an empty list.
  [[nodiscard]] std::vector<body> objects(std::string_view field) const;
  // A list of text, each item trimmed (blank items stay, as empty text); absent or null reads
  // as an empty list.
  [[nodiscard]] std::vector<std::string> texts(std::string_view field) const;
  // One object, read with the same reader; refusals name "field.part". Absent or null reads
  // as an empty object.
  [[nodiscard]] body object(std::string_view field) const;

  // The field names present, for routes that refuse fields they do not know.
  [[nodiscard]] std::vector<std::string> fields() const;
  // The name a refusal uses for a field of this body ("custom_fields[2].label" when nested).
  [[nodiscard]] std::string name_of(std::string_view field) const;

 private:
  body(nlohmann::json value, std::string prefix);
  const nlohmann::json* find(std::string_view field) const;
  // The string at field, without the text checks; nullptr when absent or null.
  const std::string* string_at(std::string_view field) const;

  nlohmann::json value_;
  std::string prefix_;
};

}  // namespace corvel::http
