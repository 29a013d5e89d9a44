#pragma once
// The AI provider: any endpoint that speaks OpenAI's chat-completions format over HTTP(S).
#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "settings.hpp"
#include "util/result.hpp"

namespace corvel::copilot {

struct turn {
  std::string role;  // system, user or assistant
  std::string content;
};

struct completion {
  std::string text;
  std::int64_t prompt_tokens = 0;
  std::int64_t completion_tokens = 0;
};

struct provider_failure {
  bool timed_out = false;  // 504 rather than 502
  // One line for people: what went wrong, with at most a short excerpt of what the provider
  // said. Never the key.
  std::string summary;
};

// What is missing before the copilot can reach a provider, as the settings' names; empty
// when it can.
std::vector<std::string> missing_settings(const settings& s);

// POSTs {model, messages} to <base>/chat/completions and reads choices[0].message.content.
result<completion, provider_failure> complete(const settings& s, const std::vector<turn>& turns);

// The text with every occurrence of the secret replaced, for anything kept or shown that
// might echo what was sent.
std::string without_secret(std::string text, const std::string& secret);

}  // namespace corvel::copilot
