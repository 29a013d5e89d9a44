#pragma once
// Signs a webhook body the way the WhatsApp platform does: X-Hub-Signature-256 is "sha256="
// and the hex HMAC-SHA256 of the raw body under the app secret.
#include <sodium.h>

#include <string>

namespace corvel::testing {

inline std::string hub_signature(const std::string& body, const std::string& secret) {
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(secret.data()),
                              secret.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(body.data()),
                                body.size());
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256_final(&state, mac);
  char hex[2 * sizeof mac + 1];
  sodium_bin2hex(hex, sizeof hex, mac, sizeof mac);
  return std::string("sha256=") + hex;
}

}  // namespace corvel::testing
