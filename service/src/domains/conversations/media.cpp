/*
 * Handles the files attached to messages. identify() checks an upload's leading bytes against the
 * kinds allowed for its media type, and accepted_kinds() words the refusal. display_filename()
 * cleans the uploader's name for display. store(), load() and remove() keep files under a folder
 * by name, with store() writing through a temporary file. sha256() and the HMAC helper mac() share
 * hex() for lowercase output. signed_path() and signature_valid() build and check the same HMAC
 * over the id and expiry text, so a link is valid only if both are unchanged and the expiry has
 * not passed.
 */
#include "domains/conversations/media.hpp"

#include <sodium.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "util/text.hpp"

namespace corvel::conversations::media {
namespace {

namespace fs = std::filesystem;

bool starts(std::string_view bytes, std::string_view magic) { return bytes.starts_with(magic); }

// The size check comes first, so substr is never asked for bytes past the end. A short file simply
// does not match.
bool at(std::string_view bytes, std::size_t offset, std::string_view magic) {
  return bytes.size() >= offset + magic.size() && bytes.substr(offset, magic.size()) == magic;
}

// ISO base media (MP4 family): "ftyp" at offset 4, then the major brand.
std::optional<std::string_view> mp4_brand(std::string_view bytes) {
  // A brand needs the four bytes after "ftyp", so anything under 12 bytes is refused even when
  // "ftyp" is present.
  if (!at(bytes, 4, "ftyp") || bytes.size() < 12) return std::nullopt;
  return bytes.substr(8, 4);
}

// Writes the high nibble, then the low nibble of each byte. For example, the byte 0xA3 becomes
// "a3", so the output is always twice the input length.
std::string hex(const unsigned char* data, std::size_t size) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    out.push_back(digits[data[i] >> 4]);
    out.push_back(digits[data[i] & 0x0f]);
  }
  return out;
}

// The newline separates the id from the expiry, so one cannot borrow characters from the other and
// still give the same input.
std::string mac(std::string_view key, const std::string& id, std::string_view expires) {
  const std::string message = id + "\n" + std::string(expires);
  unsigned char out[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()),
                              key.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()),
                                message.size());
  crypto_auth_hmacsha256_final(&state, out);
  return hex(out, sizeof out);
}

}  // namespace

// Each media type accepts only its own signatures, so a valid PNG sent as "document" is refused.
// Any media type outside the four named ones gets nullopt.
std::optional<kind> identify(std::string_view media_type, std::string_view bytes,
                             std::string_view declared) {
  if (media_type == "image") {
    if (starts(bytes, "\x89PNG\r\n\x1a\n")) return kind{"image/png", ".png"};
    if (starts(bytes, "\xFF\xD8\xFF")) return kind{"image/jpeg", ".jpg"};
    if (starts(bytes, "RIFF") && at(bytes, 8, "WEBP")) return kind{"image/webp", ".webp"};
    return std::nullopt;
  }
  // PDFs are recognised by their signature whatever the declared type. Plain text needs the
  // declared type, valid UTF-8 and no zero byte.
  if (media_type == "document") {
    if (starts(bytes, "%PDF-")) return kind{"application/pdf", ".pdf"};
    // Plain text has no signature: it is text when declared so and it reads as UTF-8.
    if (declared.starts_with("text/plain") && text::is_utf8(bytes) &&
        bytes.find('\0') == std::string_view::npos)
      return kind{"text/plain; charset=utf-8", ".txt"};
    return std::nullopt;
  }
  if (media_type == "audio") {
    if (starts(bytes, "OggS")) return kind{"audio/ogg", ".ogg"};
    if (starts(bytes, "#!AMR")) return kind{"audio/amr", ".amr"};
    // MP3 is accepted either with an ID3 tag at the start or when the first byte is 0xFF and the
    // top three bits of the second byte are set.
    if (starts(bytes, "ID3") ||
        (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
         (static_cast<unsigned char>(bytes[1]) & 0xE0) == 0xE0))
      return kind{"audio/mpeg", ".mp3"};
    // For audio, any MP4-family file is taken as M4A whatever its brand.
    if (mp4_brand(bytes)) return kind{"audio/mp4", ".m4a"};
    return std::nullopt;
  }
  if (media_type == "video") {
    if (auto brand = mp4_brand(bytes)) {
      // A brand starting "3gp" (for example "3gp4"), or a declared video/3gpp, gives 3GPP. Every
      // other MP4-family brand is served as MP4.
      if (brand->starts_with("3gp") || declared == "video/3gpp") return kind{"video/3gpp", ".3gp"};
      return kind{"video/mp4", ".mp4"};
    }
    return std::nullopt;
  }
  return std::nullopt;
}

std::string accepted_kinds(std::string_view media_type) {
  if (media_type == "image") return "PNG, JPEG or WebP";
  if (media_type == "document") return "PDF or plain text";
  if (media_type == "audio") return "OGG, MP3, M4A or AMR";
  // Any media type not named above falls to the video wording. Callers check the type before
  // reaching this.
  return "MP4 or 3GPP";
}

// Input that is not UTF-8 gives an empty name rather than a repaired one.
std::string display_filename(std::string_view uploaded) {
  if (!text::is_utf8(uploaded)) return {};
  // Both slash kinds are cut, so "C:\docs\a.pdf" and "x/y/a.pdf" both become "a.pdf".
  const auto slash = uploaded.find_last_of("/\\");
  if (slash != std::string_view::npos) uploaded.remove_prefix(slash + 1);
  std::string out;
  for (char c : uploaded) {
    const auto u = static_cast<unsigned char>(c);
    // Drops bytes below 0x20 and DEL, which covers newlines and tabs. Multibyte UTF-8 bytes are
    // all at or above 0x80 and stay.
    if (u < 0x20 || u == 0x7F) continue;
    out.push_back(c);
  }
  if (out.size() > 200) {
    // The cap is 200 bytes, not characters.
    out.resize(200);
    // Do not leave half a character at the end.
    while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
    // After trailing continuation bytes are popped, a lead byte at the end would start a character
    // with nothing after it, so it goes too.
    if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
  }
  return out;
}

// Any failure throws std::runtime_error. A name already in the folder is replaced by the rename.
void store(const std::string& dir, const std::string& name, std::string_view bytes) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw std::runtime_error("cannot create " + dir + ": " + ec.message());
  const auto final_path = fs::path(dir) / name;
  // The temporary file sits beside the final one in the same folder, with ".part" appended to the
  // name.
  const auto part = fs::path(dir) / (name + ".part");
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing before the state check makes a failed buffered write show up in !out here, not when
    // the stream closes unchecked.
    out.flush();
    if (!out) {
      fs::remove(part, ec);
      throw std::runtime_error("cannot write " + part.string());
    }
  }
  fs::rename(part, final_path, ec);
  if (ec) {
    // The error code from the rename is reused for the cleanup, and the thrown message names the
    // final path.
    fs::remove(part, ec);
    throw std::runtime_error("cannot store " + final_path.string());
  }
}

// Errors, including a missing file, are swallowed, so it can run in cleanup paths without
// throwing.
void remove(const std::string& dir, const std::string& name) noexcept {
  std::error_code ec;
  fs::remove(fs::path(dir) / name, ec);
}

std::optional<std::string> load(const std::string& dir, const std::string& name) {
  std::ifstream in(fs::path(dir) / name, std::ios::binary);
  // A file that cannot be opened counts as missing.
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string sha256(std::string_view bytes) {
  unsigned char out[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(out, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return hex(out, sizeof out);
}

std::string signed_path(std::string_view key, const std::string& id, std::int64_t expires) {
  const auto when = std::to_string(expires);
  return "/api/v1/media/" + id + "/content?expires=" + when + "&signature=" + mac(key, id, when);
}

// The signature only proves the service issued this id and expiry pair. It does not check who uses
// the link.
bool signature_valid(std::string_view key, const std::string& id, std::string_view expires,
                     std::string_view signature, std::int64_t now) {
  std::int64_t when = 0;
  auto [ptr, ec] = std::from_chars(expires.data(), expires.data() + expires.size(), when);
  // The expiry must be a whole decimal number filling the whole text and not before now. For
  // example "100x" fails the end check, and "100" with now = 101 fails as expired. A link used at
  // exactly its expiry second still passes.
  if (ec != std::errc{} || ptr != expires.data() + expires.size() || when < now) return false;
  // The MAC is recomputed over the expiry text as received. "0100" and "100" give different
  // signatures even though they parse the same.
  const auto expected = mac(key, id, expires);
  // The length is compared first because sodium_memcmp compares a fixed count. The comparison
  // itself takes the same time wherever the first difference is.
  return signature.size() == expected.size() &&
         sodium_memcmp(signature.data(), expected.data(), expected.size()) == 0;
}

}  // namespace corvel::conversations::media
