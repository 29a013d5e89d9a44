#pragma once
// Media files of messages: what an upload really is, where it is kept, and the signed
// addresses that let a web view load it without a bearer header.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvel::conversations::media {

inline constexpr std::size_t max_upload_bytes = std::size_t{16} * 1024 * 1024;

struct kind {
  std::string content_type;  // what the file is served as
  std::string extension;     // of the stored file, with the dot
};

// Reads the file's leading bytes and answers what it is, when it is a kind WhatsApp takes
// for this media type: image (PNG, JPEG, WebP), document (PDF, plain UTF-8 text), audio
// (OGG, MP3, M4A, AMR), video (MP4, 3GPP). The declared content type only decides between
// kinds that share a container (plain text; audio or video in MP4).
std::optional<kind> identify(std::string_view media_type, std::string_view bytes,
                             std::string_view declared_content_type);
// What identify() accepts for a media type, for the refusal.
std::string accepted_kinds(std::string_view media_type);

// The uploader's file name, for display only: the last path part, without control
// characters, at most 200 bytes; empty when it is not UTF-8.
std::string display_filename(std::string_view uploaded);

// Writes the bytes to dir/name through a temporary file and a rename, so a reader never
// sees half a file. Creates the folder. Throws std::runtime_error on failure.
void store(const std::string& dir, const std::string& name, std::string_view bytes);
void remove(const std::string& dir, const std::string& name) noexcept;
// The file's content; nullopt when it is missing.
std::optional<std::string> load(const std::string& dir, const std::string& name);

// Lowercase hex SHA-256.
std::string sha256(std::string_view bytes);

// Signed addresses: /api/v1/media/{id}/content?expires=…&signature=…, valid until expires
// (seconds since 1970). The key is the service's own, made at start.
std::string signed_path(std::string_view key, const std::string& id, std::int64_t expires);
bool signature_valid(std::string_view key, const std::string& id, std::string_view expires,
                     std::string_view signature, std::int64_t now);

}  // namespace corvel::conversations::media
