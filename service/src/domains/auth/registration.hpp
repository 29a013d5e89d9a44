#pragma once
#include <string>

#include "http/body.hpp"

namespace corvel::accounts {

struct registration {
  std::string organization_name;
  std::string organization_slug;
  std::string first_name;
  std::string last_name;
  std::string email;
  std::string password;
};

// Trims and checks every field; a refusal is a 422 naming the field.
registration read_registration(const http::body& body);

}  // namespace corvel::accounts
