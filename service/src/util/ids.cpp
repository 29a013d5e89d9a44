/*
 * Builds version-4 UUID text from 16 bytes. The bytes come either from libsodium's randombytes_buf
 * or from the caller's mt19937_64, and both paths end in format_uuid. That function forces the
 * version and variant bits, then writes lower-case hex in 8-4-4-4-12 groups.
 */
#include "util/ids.hpp"

#include <sodium.h>

#include <array>

namespace corvel::ids {
namespace {

std::string format_uuid(std::array<unsigned char, 16> bytes) {
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(hex[bytes[i] >> 4]);
    out.push_back(hex[bytes[i] & 0x0f]);
  }
  return out;
}

}  // namespace

std::string random_id() {
  std::array<unsigned char, 16> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  return format_uuid(bytes);
}

std::string seeded_id(std::mt19937_64& rng) {
  std::array<unsigned char, 16> bytes{};
  // Two 64-bit draws, low byte first, fill the 16 bytes. The id therefore depends only on the
  // generator's state, and each call moves that state on.
  for (std::size_t i = 0; i < bytes.size(); i += 8) {
    auto word = rng();
    for (std::size_t j = 0; j < 8; ++j) bytes[i + j] = static_cast<unsigned char>(word >> (8 * j));
  }
  return format_uuid(bytes);
}

}  // namespace corvel::ids
