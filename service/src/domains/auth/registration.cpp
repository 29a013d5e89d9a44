#include "domains/auth/registration.hpp"

#include "http/problem.hpp"
#include "util/text.hpp"

namespace corvel::accounts {
namespace {

std::string required_name(const http::body& body, const char* field, std::size_t max_length) {
  auto value = text::trim(body.text(field));
  if (value.empty()) throw http::invalid_field(field, "is required");
  if (text::length(value) > max_length)
    throw http::invalid_field(field,
                              "must be at most " + std::to_string(max_length) + " characters");
  return value;
}

}  // namespace

registration read_registration(const http::body& body) {
  registration r;
  r.organization_name = required_name(body, "organization_name", 120);

  r.organization_slug = text::trim(body.text("organization_slug"));
  const auto& slug = r.organization_slug;
  if (slug.empty()) throw http::invalid_field("organization_slug", "is required");
  for (char c : slug)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
      throw http::invalid_field("organization_slug",
                                "may only contain lowercase letters, numbers, and hyphens");
  if (slug.size() < 3)
    throw http::invalid_field("organization_slug", "must be at least 3 characters");
  if (slug.size() > 48)
    throw http::invalid_field("organization_slug", "must be at most 48 characters");
  if (slug.front() == '-' || slug.back() == '-')
    throw http::invalid_field("organization_slug", "must not start or end with a hyphen");

  r.first_name = required_name(body, "first_name", 80);
  r.last_name = required_name(body, "last_name", 80);

  r.email = text::lower(text::trim(body.text("email")));
  if (r.email.empty()) throw http::invalid_field("email", "is required");
  if (r.email.size() > 254 || !text::is_email(r.email))
    throw http::invalid_field("email", "must be a valid email address");

  r.password = body.text("password");
  if (r.password.empty()) throw http::invalid_field("password", "is required");
  if (text::length(r.password) < 8)
    throw http::invalid_field("password", "must be at least 8 characters");
  // Hashing cost grows with the input; nobody types more than this.
  if (r.password.size() > 1024) throw http::invalid_field("password", "must be at most 1024 bytes");
  return r;
}

}  // namespace corvel::accounts
