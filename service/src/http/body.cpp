#include "http/body.hpp"

#include "http/problem.hpp"

namespace corvel::http {

namespace {
// The server admits larger bodies for media uploads; a JSON body never needs this much.
constexpr std::size_t max_json_body = 1024 * 1024;
}  // namespace

body::body(const httplib::Request& req) {
  if (req.body.size() > max_json_body) throw api_error(413, "Request body too large");
  bool blank = true;
  for (char c : req.body)
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') blank = false;
  if (blank) {
    value_ = nlohmann::json::object();
    return;
  }
  value_ = nlohmann::json::parse(req.body, nullptr, false);
  if (value_.is_discarded()) throw bad_request("Request body is not valid JSON");
  if (!value_.is_object()) throw api_error(422, "Request body must be a JSON object");
}

const nlohmann::json* body::find(std::string_view field) const {
  auto it = value_.find(field);
  if (it == value_.end() || it->is_null()) return nullptr;
  return &*it;
}

std::string body::text(std::string_view field) const {
  const auto* v = find(field);
  if (v == nullptr) throw invalid_field(field, "is required");
  if (!v->is_string()) throw invalid_field(field, "must be a string");
  return v->get<std::string>();
}

std::string body::optional_text(std::string_view field, std::string fallback) const {
  const auto* v = find(field);
  if (v == nullptr) return fallback;
  if (!v->is_string()) throw invalid_field(field, "must be a string");
  return v->get<std::string>();
}

bool body::optional_bool(std::string_view field, bool fallback) const {
  const auto* v = find(field);
  if (v == nullptr) return fallback;
  if (!v->is_boolean()) throw invalid_field(field, "must be true or false");
  return v->get<bool>();
}

}  // namespace corvel::http
