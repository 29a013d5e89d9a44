#pragma once
// Opaque bearer and refresh tokens: 32 random bytes, URL-safe base64. Only their BLAKE2b
// hash is stored, so a copy of the database does not hand out sign-ins.
#include <string>
#include <string_view>

namespace corvel::auth {

std::string new_token();
std::string token_hash(std::string_view token);

}  // namespace corvel::auth
