/*
 * Makes bearer tokens from 32 bytes of libsodium randomness, encoded as unpadded URL-safe base64
 * (43 characters). It also derives the unkeyed BLAKE2b digest, as 64 lowercase hex characters,
 * under which a token is stored and looked up; the same token always gives the same hash.
 */
#include "auth/tokens.hpp"

#include <sodium.h>

#include <array>

namespace corvel::auth {

std::string new_token() {
  std::array<unsigned char, 32> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  constexpr int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
  // ENCODED_LEN counts the terminating NUL (44 for 32 bytes), so returning text.data() stops at
  // the end of the 43 characters.
  std::array<char, sodium_base64_ENCODED_LEN(32, variant)> text{};
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), variant);
  return text.data();
}

std::string token_hash(std::string_view token) {
  std::array<unsigned char, crypto_generichash_BYTES> digest{};
  crypto_generichash(digest.data(), digest.size(),
                     reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr,
                     0);
  std::array<char, crypto_generichash_BYTES * 2 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  return hex.data();
}

}  // namespace corvel::auth
