/*
 * Implements secret_box. The 32-byte key is resolved lazily under a mutex: first from the
 * constructor, else from a key file read or created exclusively, else as a random key that lasts
 * only as long as the process. seal and open wrap libsodium's secretbox. Sealed text is "sb1:"
 * followed by base64 of the nonce, the MAC and the ciphertext. fingerprint uses the same key only
 * to derive a separate subkey for keyed BLAKE2b digests.
 */
#include "util/secret_box.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace corvel {
namespace {

constexpr std::string_view version_mark = "sb1:";
constexpr int base64_variant = sodium_base64_VARIANT_ORIGINAL;

std::string to_base64(const std::vector<unsigned char>& bytes) {
  // The encoded length counts a terminating NUL, which the resize to strlen removes.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), base64_variant), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), base64_variant);
  out.resize(std::strlen(out.c_str()));
  return out;
}

std::optional<std::vector<unsigned char>> from_base64(std::string_view text) {
  // Decoded bytes are never more than the text's characters, so the text's size is enough room.
  std::vector<unsigned char> out(text.size());
  std::size_t length = 0;
  const char* end = nullptr;
  // Decoding may stop early at an invalid character. Requiring end to reach the last character
  // rejects any text with such leftovers.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                        base64_variant) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(length);
  return out;
}

// Reads the key file, or creates it when there is none. O_EXCL makes two starting services
// agree on one key: the loser of the race reads the winner's file.
std::string load_or_create(const std::string& path) {
  // Two passes: if creation fails with EEXIST because another process made the file first, the
  // second pass reads that file. Losing the race twice ends in the final throw.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      // Reads one byte more than a key, so a longer file returns 33 and fails the size check like
      // a shorter one.
      std::string key(crypto_secretbox_KEYBYTES + 1, '\0');
      const auto got = ::read(fd, key.data(), key.size());
      ::close(fd);
      if (got != static_cast<ssize_t>(crypto_secretbox_KEYBYTES))
        throw std::runtime_error(path + " does not hold a 32-byte key");
      key.resize(crypto_secretbox_KEYBYTES);
      return key;
    }
    if (errno != ENOENT)
      throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
    // O_EXCL fails when the file already exists, and mode 0600 keeps the key readable only by its
    // owner.
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
      if (errno == EEXIST) continue;
      throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
    }
    std::string key(crypto_secretbox_KEYBYTES, '\0');
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    const auto wrote = ::write(out, key.data(), key.size());
    // The key must reach the disk; on a failed write or fsync the file is removed, so a later
    // start does not find a partial key.
    const bool synced = ::fsync(out) == 0;
    ::close(out);
    if (wrote != static_cast<ssize_t>(key.size()) || !synced) {
      ::unlink(path.c_str());
      throw std::runtime_error("cannot write " + path);
    }
    return key;
  }
  throw std::runtime_error("cannot read or create " + path);
}

}  // namespace

secret_box::secret_box(std::string key, std::string key_file)
    : key_(std::move(key)), key_file_(std::move(key_file)) {
  // An empty key defers to key(); any other length is refused here.
  if (!key_.empty() && key_.size() != crypto_secretbox_KEYBYTES)
    throw std::runtime_error("the secret key must be 32 bytes");
}

const std::string& secret_box::key() {
  std::lock_guard lock(mutex_);
  // Resolved once under the lock; after that key_ is never changed again, so the returned
  // reference stays valid for concurrent callers.
  if (key_.empty()) {
    if (key_file_.empty()) {
      // With no key file, anything sealed cannot be opened after the process exits.
      key_.assign(crypto_secretbox_KEYBYTES, '\0');
      crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key_.data()));
    } else {
      key_ = load_or_create(key_file_);
    }
  }
  return key_;
}

std::string secret_box::seal(std::string_view plain) {
  const auto& k = key();
  std::vector<unsigned char> out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                 plain.size());
  // A fresh random nonce per seal, so sealing the same text twice gives different output.
  randombytes_buf(out.data(), crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(out.data() + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                        out.data(), reinterpret_cast<const unsigned char*>(k.data()));
  return std::string(version_mark) + to_base64(out);
}

std::optional<std::string> secret_box::open(std::string_view sealed) {
  if (!sealed.starts_with(version_mark)) return std::nullopt;
  auto bytes = from_base64(sealed.substr(version_mark.size()));
  // The shortest valid input is a nonce plus a MAC, which seals empty text.
  if (!bytes || bytes->size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
    return std::nullopt;
  const auto& k = key();
  const auto cipher_size = bytes->size() - crypto_secretbox_NONCEBYTES;
  std::string plain(cipher_size - crypto_secretbox_MACBYTES, '\0');
  // Fails when the MAC does not match, whether from another key or altered bytes.
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                 bytes->data() + crypto_secretbox_NONCEBYTES, cipher_size,
                                 bytes->data(),
                                 reinterpret_cast<const unsigned char*>(k.data())) != 0)
    return std::nullopt;
  return plain;
}

std::string secret_box::fingerprint(std::string_view text) {
  const auto& k = key();
  // A key of its own for digests, derived from the sealing key.
  unsigned char subkey[crypto_generichash_KEYBYTES];
  // Subkey 1 under the 8-character context the KDF requires, so a digest never uses the sealing
  // key itself.
  crypto_kdf_derive_from_key(subkey, sizeof subkey, 1, "reqdigst",
                             reinterpret_cast<const unsigned char*>(k.data()));
  unsigned char digest[32];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(text.data()),
                     text.size(), subkey, sizeof subkey);
  sodium_memzero(subkey, sizeof subkey);
  char hex[2 * sizeof digest + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

std::string secret_key_file_for(const std::string& db_path) {
  // Empty paths, ":memory:" and file: URIs name no folder, so they get the per-process key.
  if (db_path.empty() || db_path == ":memory:" || db_path.starts_with("file:")) return {};
  const auto parent = std::filesystem::path(db_path).parent_path();
  // "crm.db" gives "./secret.key" and "/data/crm.db" gives "/data/secret.key".
  return ((parent.empty() ? std::filesystem::path(".") : parent) / "secret.key").string();
}

}  // namespace corvel
