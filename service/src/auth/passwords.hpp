#pragma once
// Argon2id password hashes (libsodium's crypto_pwhash_str). The encoded hash carries its own
// parameters and salt, so hashes made at different costs all verify.
#include <string>
#include <string_view>

namespace corvel::auth {

enum class hash_cost {
  interactive,  // libsodium's interactive limits: 2 passes over 64 MiB
  minimum,      // the smallest Argon2id allows; only for tests, which hash many times
};

std::string hash_password(std::string_view password, hash_cost cost);
bool verify_password(std::string_view encoded_hash, std::string_view password);

// Spends the same effort as a real verification, so that an unknown e-mail address takes
// as long to refuse as a wrong password.
void verify_against_dummy(std::string_view password, hash_cost cost);

}  // namespace corvel::auth
