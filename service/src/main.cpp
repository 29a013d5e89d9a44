// corvel-crm-service: the local CRM service for development, demos and end-to-end tests.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <thread>

#include "seed/demo.hpp"
#include "service.hpp"
#include "settings.hpp"

int main(int argc, char** argv) {
  using namespace corvel;
  std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = parse_settings(args, process_env);
  if (!parsed) {
    const bool help = parsed.error() == usage_text;
    (help ? std::cout : std::cerr) << parsed.error();
    if (!help) std::cerr << '\n';
    return help ? 0 : 2;
  }

  // Signals are taken by one thread that stops the server; every other thread (the
  // server's workers included) inherits this mask and never sees them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGUSR1);  // our own wake-up once the server ended by itself
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  const auto config = *parsed;
  std::unique_ptr<service> svc;
  try {
    svc = std::make_unique<service>(config);
    svc->bind();
  } catch (const std::exception& e) {
    std::cerr << "corvel-crm-service: " << e.what() << '\n';
    return 1;
  }

  std::cout << "Corvel CRM service listening on " << svc->origin() << std::endl;
  if (svc->demo_seeded()) {
    const auto& members = seed::demo_members();
    std::cout << "Demo sign-in: " << members.front().email << " / " << config.demo_password
              << " (organization " << seed::demo_slug << ")\n"
              << "Other demo members, same password:";
    for (std::size_t i = 1; i < 5 && i < members.size(); ++i)
      std::cout << (i == 1 ? " " : ", ") << members[i].email << " (" << members[i].role_type << ')';
    std::cout << std::endl;
    if (config.demo_chatter_seconds > 0)
      std::cout << "A demo customer writes in every " << config.demo_chatter_seconds
                << " s (--demo-chatter)." << std::endl;
  }

  std::atomic<bool> done{false};
  std::thread waiter([&] {
    int received = 0;
    sigwait(&signals, &received);
    if (!done) svc->stop();
  });

  const bool ok = svc->run();
  done = true;
  pthread_kill(waiter.native_handle(), SIGUSR1);
  waiter.join();
  svc.reset();  // closes the database: the WAL is checkpointed into the file
  return ok ? 0 : 1;
}
