#pragma once
// Reading query parameters and form fields. Every refusal names the parameter: a control
// character in it is a 400, a value out of range a 422.
#include <httplib.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace corvel::http {

// The parameter's text; nullopt when it is absent or empty.
std::optional<std::string> query_text(const httplib::Request& req, const char* name);
// Refuses any parameter of the request that holds a control character; the router calls
// this before every handler, so parameters a handler reads by hand are covered too.
void refuse_control_characters(const httplib::Request& req);
// A text part of a multipart form, empty when absent; refused when it is not UTF-8 or holds
// a control character (tab and line feed allowed for multi-line text).
std::string form_text(const httplib::Request& req, const char* name, bool multiline);
// One of the allowed values; nullopt when absent or empty.
std::optional<std::string> query_choice(const httplib::Request& req, const char* name,
                                        std::initializer_list<std::string_view> allowed);
// An instant with its zone, as milliseconds since 1970 UTC; nullopt when absent or empty.
std::optional<std::int64_t> query_instant(const httplib::Request& req, const char* name);
// true/false (also 1/0); the fallback when absent or empty.
bool query_flag(const httplib::Request& req, const char* name, bool fallback);
// A whole number within [low, high]; the fallback when absent or empty.
std::int64_t query_number(const httplib::Request& req, const char* name, std::int64_t fallback,
                          std::int64_t low, std::int64_t high);

}  // namespace corvel::http
