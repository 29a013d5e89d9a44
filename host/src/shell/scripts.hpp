// Page scripts compiled into the host from their .js sources.
#pragma once

#include <string_view>

namespace corvel::scripts {

/// Runs in the page's own world: defines window.__CORVEL__.
std::string_view bridge_page();
/// Runs in the bridge's isolated world: relays calls to the host's message handler.
std::string_view bridge_isolated();

}  // namespace corvel::scripts
