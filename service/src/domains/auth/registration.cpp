/*
 * Reads and validates the sign-up form, throwing an invalid_field problem for the first rule a
 * field breaks. The slug is checked character by character, then for length, then for a leading or
 * trailing hyphen; the email is lowered before it is checked.
 */
#include "domains/auth/registration.hpp"

#include "http/problem.hpp"
#include "util/text.hpp"

namespace corvel::accounts {
registration read_registration(const http::body& body) {
  registration r;
  r.organization_name = body.text("organization_name", {.max = 120});

  r.organization_slug = body.text("organization_slug");
  const auto& slug = r.organization_slug;
  // Characters are checked first, so "AB" is refused for its letters rather than for its length.
  for (char c : slug)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
      throw http::invalid_field("organization_slug",
                                "may only contain lowercase letters, numbers, and hyphens");
  // The length check comes before front() and back(), which would be undefined on an empty slug.
  if (slug.size() < 3)
    throw http::invalid_field("organization_slug", "must be at least 3 characters");
  if (slug.size() > 48)
    throw http::invalid_field("organization_slug", "must be at most 48 characters");
  if (slug.front() == '-' || slug.back() == '-')
    throw http::invalid_field("organization_slug", "must not start or end with a hyphen");

  r.first_name = body.text("first_name", {.max = 80});
  r.last_name = body.text("last_name", {.max = 80});

  r.email = text::lower(body.text("email"));
  if (r.email.size() > 254 || !text::is_email(r.email))
    throw http::invalid_field("email", "must be a valid email address");

  // The password is taken untrimmed, so leading or trailing spaces are part of it and count toward
  // the 8-character minimum.
  r.password = body.text("password", {.min = 8, .trim = false});
  // Hashing cost grows with the input; nobody types more than this.
  if (r.password.size() > 1024) throw http::invalid_field("password", "must be at most 1024 bytes");
  return r;
}

}  // namespace corvel::accounts
