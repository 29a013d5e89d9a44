/*
 * Builds small PNG and PDF files as byte strings in memory, without an image or PDF library.
 * demo_png paints a room into raw RGB rows, zlib_stored wraps them uncompressed in zlib framing,
 * and chunk frames each PNG section with its length and crc32. demo_pdf writes five fixed objects
 * and a cross-reference table of their byte offsets.
 */
#include "seed/demo_media.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

namespace corvel::seed {
namespace {

// The CRC-32 that PNG chunks carry, computed a bit at a time: 0u - (crc & 1u) is all ones only
// when the low bit is set, so the polynomial is XORed in just then.
std::uint32_t crc32(const std::string& data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : data) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

std::uint32_t adler32(const std::string& data) {
  std::uint32_t a = 1, b = 0;
  for (unsigned char byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

void put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// The checksum covers the type and the data but not the length, and the length counts the data
// only: 13 for the IHDR built below.
void chunk(std::string& png, const char* type, const std::string& data) {
  put32(png, static_cast<std::uint32_t>(data.size()));
  std::string typed = std::string(type) + data;
  png += typed;
  put32(png, crc32(typed));
}

// zlib data made of stored (uncompressed) deflate blocks: valid, if not small.
std::string zlib_stored(const std::string& raw) {
  std::string out{'\x78', '\x01'};
  std::size_t at = 0;
  // A do-while, so empty input still gives one final, empty block; 70000 bytes become blocks of
  // 65535 and 4465.
  do {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    const bool last = at + n == raw.size();
    // The final-block flag comes first, then the length and its ones' complement, each low byte
    // first.
    out.push_back(last ? '\x01' : '\x00');
    out.push_back(static_cast<char>(n & 0xFF));
    out.push_back(static_cast<char>(n >> 8));
    out.push_back(static_cast<char>(~n & 0xFF));
    out.push_back(static_cast<char>((~n >> 8) & 0xFF));
    out.append(raw, at, n);
    at += n;
  } while (at < raw.size());
  put32(out, adler32(raw));
  return out;
}

std::string pdf_text(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

}  // namespace

std::string demo_png(int width, int height, colour wall, colour floor, colour item) {
  std::string raw;
  // Each row takes one filter byte plus three bytes per pixel.
  raw.reserve(static_cast<std::size_t>(height) * (1 + 3 * width));
  const int horizon = height * 2 / 3;
  for (int y = 0; y < height; ++y) {
    raw.push_back('\0');  // no filter
    for (int x = 0; x < width; ++x) {
      colour c = y < horizon ? wall : floor;
      // A soft light from the left on the wall.
      if (y < horizon) {
        // Adds 24 at the left edge, fading across the width: with width 400, x = 200 adds 12.
        const int lift = 24 - 24 * x / width;
        c = {static_cast<std::uint8_t>(std::min(255, c.r + lift)),
             static_cast<std::uint8_t>(std::min(255, c.g + lift)),
             static_cast<std::uint8_t>(std::min(255, c.b + lift))};
      }
      // With height 300 the body covers rows 121 to 229, past the horizon at row 200. The back,
      // drawn 20 darker, covers rows 76 to 120.
      const bool body =
          x > width / 5 && x < width * 4 / 5 && y > height * 2 / 5 && y < horizon + height / 10;
      const bool back = x > width / 5 && x < width * 4 / 5 && y > height / 4 && y <= height * 2 / 5;
      if (body || back) {
        const int shade = back ? 20 : 0;
        c = {static_cast<std::uint8_t>(std::max(0, item.r - shade)),
             static_cast<std::uint8_t>(std::max(0, item.g - shade)),
             static_cast<std::uint8_t>(std::max(0, item.b - shade))};
      }
      raw.push_back(static_cast<char>(c.r));
      raw.push_back(static_cast<char>(c.g));
      raw.push_back(static_cast<char>(c.b));
    }
  }
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  put32(header, static_cast<std::uint32_t>(width));
  put32(header, static_cast<std::uint32_t>(height));
  header += std::string{'\x08', '\x02', '\x00', '\x00', '\x00'};  // 8-bit RGB
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", zlib_stored(raw));
  chunk(png, "IEND", "");
  return png;
}

std::string demo_pdf(const std::string& title, const std::vector<std::string>& lines) {
  std::string content = "BT /F1 18 Tf 56 780 Td (" + pdf_text(title) + ") Tj ET\n";
  int y = 740;
  for (const auto& line : lines) {
    content += "BT /F1 11 Tf 56 " + std::to_string(y) + " Td (" + pdf_text(line) + ") Tj ET\n";
    y -= 18;
  }
  // Objects are numbered 1 to 5 by position, and the references inside them rely on that order.
  const std::array<std::string, 5> objects{
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> >> >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  };
  std::string pdf = "%PDF-1.4\n";
  std::array<std::size_t, 5> offsets{};
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // The byte position of each object's header, which the cross-reference table records.
    offsets[i] = pdf.size();
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const auto xref = pdf.size();
  pdf += "xref\n0 6\n0000000000 65535 f \n";
  for (auto offset : offsets) {
    char entry[24];
    // Each entry is exactly 20 bytes, and the buffer leaves room for the terminating null.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace corvel::seed
