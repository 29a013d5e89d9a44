/*
 * Wraps libsodium's Argon2id string hashing with two cost presets, chosen in limits, and adds a
 * dummy verification that spends the same effort for unknown accounts.
 */
#include "auth/passwords.hpp"

#include <sodium.h>

#include <array>
#include <mutex>
#include <stdexcept>

namespace corvel::auth {
namespace {

void limits(hash_cost cost, unsigned long long& ops, std::size_t& mem) {
  if (cost == hash_cost::minimum) {
    ops = crypto_pwhash_OPSLIMIT_MIN;
    mem = crypto_pwhash_MEMLIMIT_MIN;
  } else {
    ops = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    mem = crypto_pwhash_MEMLIMIT_INTERACTIVE;
  }
}

}  // namespace

std::string hash_password(std::string_view password, hash_cost cost) {
  unsigned long long ops = 0;
  std::size_t mem = 0;
  limits(cost, ops, mem);
  // Zero-filled so that the encoded hash, a NUL-terminated string, is read up to its terminator
  // when returned.
  std::array<char, crypto_pwhash_STRBYTES> out{};
  if (crypto_pwhash_str_alg(out.data(), password.data(), password.size(), ops, mem,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("password hashing ran out of memory");
  return out.data();
}

bool verify_password(std::string_view encoded_hash, std::string_view password) {
  // Copied because crypto_pwhash_str_verify takes a NUL-terminated string and a string_view need
  // not end in one.
  const std::string hash(encoded_hash);
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

void verify_against_dummy(std::string_view password, hash_cost cost) {
  // One dummy per cost, made on first use from a random secret nobody knows.
  struct dummy {
    std::once_flag once;
    std::string hash;
  };
  static dummy dummies[2];
  // Slot 1 serves minimum and slot 0 interactive, so the dummy is hashed at the requested cost.
  auto& d = dummies[cost == hash_cost::minimum ? 1 : 0];
  // call_once makes concurrent first callers wait for one hash instead of each making their own.
  std::call_once(d.once, [&] {
    std::array<unsigned char, 16> random{};
    randombytes_buf(random.data(), random.size());
    d.hash = hash_password(std::string(random.begin(), random.end()), cost);
  });
  // The result is discarded; only the time spent matters.
  static_cast<void>(verify_password(d.hash, password));
}

}  // namespace corvel::auth
