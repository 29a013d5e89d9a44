#include "app.hpp"

#include <sodium.h>

#include <stdexcept>

namespace corvel {

namespace {

// libsodium picks its fastest code paths and seeds its generator here; calling it again is
// harmless. It runs before any member that hashes or draws random bytes.
settings with_sodium(settings s) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
  return s;
}

// Request threads outnumber cores; four connections keep readers from queueing behind one
// another without holding many file handles.
constexpr std::size_t connections = 4;
}  // namespace

app::app(settings s)
    : config(with_sodium(std::move(s))),
      db(config.db_path, connections),
      throttle(config.login_max_failures, config.login_failure_window),
      events(clock),
      url_key(crypto_auth_hmacsha256_KEYBYTES, '\0'),
      secrets(config.secret_key, secret_key_file_for(config.db_path)) {
  crypto_auth_hmacsha256_keygen(reinterpret_cast<unsigned char*>(url_key.data()));
}

}  // namespace corvel
