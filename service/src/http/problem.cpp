/*
 * Builds the api_error values that handlers throw, one per status, and writes problems as JSON
 * bodies. send_problem copies a problem's extra headers, adds "field" only when one is set, and
 * leaves the status and serialisation to send_json.
 */
#include "http/problem.hpp"

namespace corvel::http {

api_error bad_request(std::string detail) { return {400, std::move(detail)}; }

api_error invalid_field(std::string_view field, std::string_view message) {
  // invalid_field("email", "must be …") gives the detail "email: must be …" with no separate
  // "field" entry.
  return {422, std::string(field) + ": " + std::string(message)};
}

api_error refused_field(std::string field, std::string sentence) {
  return api_error(problem{422, std::move(sentence), {}, std::move(field)});
}

api_error unauthorized(std::string detail) {
  // A 401 carries a WWW-Authenticate challenge naming the Bearer scheme.
  return api_error(problem{401, std::move(detail), {{"WWW-Authenticate", "Bearer"}}});
}

api_error forbidden(std::string detail) { return {403, std::move(detail)}; }

api_error not_found(std::string detail) { return {404, std::move(detail)}; }

api_error conflict(std::string detail) { return {409, std::move(detail)}; }

void send_json(httplib::Response& res, int status, const json& body) {
  res.status = status;
  // An indent of −1 gives compact output. error_handler_t::replace substitutes U+FFFD for invalid
  // UTF-8 instead of letting dump throw.
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void send_problem(httplib::Response& res, const problem& p) {
  // Headers are set before the body, so a problem's headers arrive with any status.
  for (const auto& [name, value] : p.headers) res.set_header(name, value);
  auto body = json{{"detail", p.detail}};
  if (!p.field.empty()) body["field"] = p.field;
  send_json(res, p.status, body);
}

}  // namespace corvel::http
