#pragma once
// A template's fields as a request carries them, the rules the editor applies to them (the
// service applies the same, in the same order and words), and writing a message from one.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "domains/templates/repository.hpp"
#include "http/body.hpp"

namespace corvel::templates {

inline constexpr std::size_t max_name = 120;
inline constexpr std::size_t max_body = 4096;
inline constexpr std::size_t max_variables = 20;

// Puts the fields the body gives over those of `into` (the defaults of a new template, or the
// held values of one being changed). Name, body and language are trimmed; variables are
// trimmed and blank ones dropped. A mistyped field or an unknown word is a 422 naming it.
void read_fields(const http::body& b, message_template& into);

// The editor's six rules, in its order, first failure wins (422 with the rule's own sentence
// and the field beside it); then the lengths.
void check(const message_template& t);

// The placeholders of a body ({{1}}, {{customer_name}}): each key once, in order of first
// appearance.
std::vector<std::string> placeholders(std::string_view body);

// The body with every placeholder replaced by its value, in one pass: a value is never read
// again for placeholders, so a value holding "{{2}}" stays as typed. A placeholder without a
// value (or with a blank one) is a 422 on `variables` naming the first one missing.
std::string render(std::string_view body, const std::map<std::string, std::string>& values);

}  // namespace corvel::templates
