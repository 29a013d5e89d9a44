// Corvel CRM desktop: the native host.
#include <cstdio>

#include "app/app.hpp"

int main(int argc, char** argv) {
  const auto outcome = corvel::app::run(argc, argv);
  if (!outcome) {
    std::fprintf(stderr, "error while running Corvel CRM application: %s\n", outcome.error().message.c_str());
    return 1;
  }
  return 0;
}
