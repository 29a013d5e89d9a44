#include "shell/rendering.hpp"

#include <string_view>
#include <system_error>

namespace corvel {

bool has_render_node(const std::filesystem::path& dri) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dri, ec), end; !ec && it != end; it.increment(ec)) {
    // A card node alone (a display without rendering, such as simpledrm) does not count.
    if (std::string_view(it->path().filename().native()).starts_with("renderD")) return true;
  }
  return false;
}

}  // namespace corvel
