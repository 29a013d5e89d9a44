#pragma once
// Secrets the service must hold but never show (provider access tokens): sealed with
// libsodium's secretbox under a key kept outside the database, so a copied database file
// gives nobody the tokens. The key comes from the settings, else from secret.key beside the
// database, created with mode 0600 the first time a secret is sealed.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace corvel {

class secret_box {
 public:
  // key: 32 bytes, or empty to use key_file; key_file empty (a database in memory): a key
  // that lives as long as the process.
  secret_box(std::string key, std::string key_file);

  // Text safe to store: a version mark, then the nonce and the sealed bytes in base64.
  std::string seal(std::string_view plain);
  // The plain text, or nullopt when the text was not sealed under this key.
  std::optional<std::string> open(std::string_view sealed);
  // A keyed digest (hex) of the text, for telling two requests apart without keeping them.
  std::string fingerprint(std::string_view text);

 private:
  const std::string& key();

  std::mutex mutex_;
  std::string key_;
  std::string key_file_;
};

// secret.key in the folder of the database file; empty for a database in memory.
std::string secret_key_file_for(const std::string& db_path);

}  // namespace corvel
