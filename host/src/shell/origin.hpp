// The origin (scheme://host[:port]) of a page address, as the capability compares it.
#pragma once

#include <string>
#include <string_view>

namespace corvel {

/// Returns the serialised origin of `uri`, lower-cased, with the default port of http and
/// https dropped and any user information removed; "null" when the address has no host
/// (about:blank, data:, file:) or cannot be parsed.
std::string origin_of(std::string_view uri);

}  // namespace corvel
