#pragma once
// The one error shape of the whole service: a status and a {"detail": "..."} body.
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvel::http {

using json = nlohmann::json;

struct problem {
  int status;
  std::string detail;
  std::vector<std::pair<std::string, std::string>> headers{};
  // The request field a 422 is about, sent as "field" beside a detail that is a whole sentence
  // meant for people (a form shows it as it is); empty when the detail names the field itself.
  std::string field{};
};

// Thrown by handlers and the helpers they call; the router turns it into the response.
class api_error : public std::runtime_error {
 public:
  explicit api_error(problem p) : std::runtime_error(p.detail), problem_(std::move(p)) {}
  api_error(int status, std::string detail) : api_error(problem{status, std::move(detail)}) {}
  [[nodiscard]] const problem& get() const noexcept { return problem_; }

 private:
  problem problem_;
};

// How a refused time is explained, wherever it came in.
inline constexpr std::string_view instant_rule =
    "must be a date and time with its time zone, such as 2026-03-02T08:15:00Z or "
    "2026-03-02T11:15:00+03:00";

api_error bad_request(std::string detail);
// 422 naming the field first: "email: must be a valid e-mail address".
api_error invalid_field(std::string_view field, std::string_view message);
// 422 whose detail is exactly the given sentence, naming the field beside it.
api_error refused_field(std::string field, std::string sentence);
api_error unauthorized(std::string detail);
api_error forbidden(std::string detail);
api_error not_found(std::string detail = "Not found");
api_error conflict(std::string detail);

// Writes a JSON body. Text that is not valid UTF-8 is replaced rather than failing the answer.
void send_json(httplib::Response& res, int status, const json& body);
void send_problem(httplib::Response& res, const problem& p);

}  // namespace corvel::http
