// The host's JSON type. Ordered, so that a row comes back to the page with its columns in
// the order the query named them.
#pragma once

#include <nlohmann/json.hpp>

namespace corvel {
using json = nlohmann::ordered_json;
}
