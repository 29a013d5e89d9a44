// Build tool: packs every file of the built UI folder into a C++ source holding the
// Brotli-compressed bytes and the table the host serves from.
//   corvel-asset-pack <dist folder> <output .cpp>
#include <brotli/encode.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct packed {
  std::string path;
  std::vector<std::uint8_t> compressed;
  std::size_t size;
};

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

bool is_text(const std::string& path) {
  constexpr std::array<std::string_view, 9> text_types{".html", ".js",  ".mjs", ".css",        ".svg",
                                                       ".json", ".map", ".txt", ".webmanifest"};
  return std::ranges::any_of(text_types, [&path](std::string_view ext) { return path.ends_with(ext); });
}

std::vector<std::uint8_t> compress(const std::string& data, bool text) {
  std::size_t size = BrotliEncoderMaxCompressedSize(data.size());
  if (size == 0) {
    size = data.size() + 1024;
  }
  std::vector<std::uint8_t> out(size);
  const auto* input =
      reinterpret_cast<const std::uint8_t*>(data.data());  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
  if (BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, text ? BROTLI_MODE_TEXT : BROTLI_MODE_GENERIC,
                            data.size(), input, &size, out.data()) == BROTLI_FALSE) {
    throw std::runtime_error("Brotli compression failed");
  }
  out.resize(size);
  return out;
}

std::string escape(const std::string& path) {
  std::string out;
  for (const char c : path) {
    if (c == '"' || c == '\\') {
      out += '\\';
    }
    out += c;
  }
  return out;
}

std::string generate(const std::vector<packed>& files) {
  std::ostringstream cpp;
  cpp << "// Generated from dist/ by corvel-asset-pack. Do not edit.\n"
      << "#include \"assets/asset_table.hpp\"\n\n#include <array>\n\nnamespace corvel::assets {\nnamespace {\n\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    cpp << "constexpr unsigned char file_" << i << "[] = {";
    const auto& bytes = files[i].compressed;
    for (std::size_t b = 0; b < bytes.size(); ++b) {
      cpp << (b % 20 == 0 ? "\n    " : " ") << static_cast<unsigned>(bytes[b]) << ',';
    }
    cpp << "\n};\n\n";
  }
  cpp << "constexpr std::array<embedded_asset, " << files.size() << "> table{{\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    cpp << "    {\"" << escape(files[i].path) << "\", file_" << i << ", " << files[i].size << "},\n";
  }
  cpp << "}};\n\n}  // namespace\n\nstd::span<const embedded_asset> embedded_assets() { return table; }\n\n"
      << "}  // namespace corvel::assets\n";
  return cpp.str();
}

}  // namespace

int main(int argc, char** argv) {
  const std::span<char*> args(argv, static_cast<std::size_t>(argc));
  if (args.size() != 3) {
    std::cerr << "usage: corvel-asset-pack <dist folder> <output .cpp>\n";
    return 2;
  }
  try {
    const fs::path root = args[1];
    if (!fs::is_regular_file(root / "index.html")) {
      std::cerr << "corvel-asset-pack: " << root << " has no index.html; build the UI first (make build)\n";
      return 1;
    }
    std::vector<packed> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file()) {
        continue;
      }
      const std::string path = "/" + fs::relative(entry.path(), root).generic_string();
      const std::string data = read_file(entry.path());
      files.push_back({path, compress(data, is_text(path)), data.size()});
    }
    std::ranges::sort(files, {}, &packed::path);
    const std::string text = generate(files);
    const fs::path out = args[2];
    // Leave an unchanged table alone so that nothing downstream rebuilds for nothing.
    if (fs::exists(out) && read_file(out) == text) {
      return 0;
    }
    fs::create_directories(out.parent_path());
    std::ofstream(out, std::ios::binary | std::ios::trunc) << text;
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "corvel-asset-pack: " << e.what() << '\n';
    return 1;
  }
}
