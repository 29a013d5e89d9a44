#pragma once
// Reading query parameters. Every refusal is a 422 naming the parameter.
#include <httplib.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace corvel::http {

// The parameter's text; nullopt when it is absent or empty.
std::optional<std::string> query_text(const httplib::Request& req, const char* name);
// One of the allowed values; nullopt when absent or empty.
std::optional<std::string> query_choice(const httplib::Request& req, const char* name,
                                        std::initializer_list<std::string_view> allowed);
// true/false (also 1/0); the fallback when absent or empty.
bool query_flag(const httplib::Request& req, const char* name, bool fallback);
// A whole number within [low, high]; the fallback when absent or empty.
std::int64_t query_number(const httplib::Request& req, const char* name, std::int64_t fallback,
                          std::int64_t low, std::int64_t high);

}  // namespace corvel::http
