// kivelo-local-service: the loopback service for trying the game without the
// online service. Usage: kivelo-local-service [--port N] [--admin NAME]...
// (port 25500 by default; each --admin names an account whose kicks, bans and
// unbans are carried out; nobody by default)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tools/local-service/service.h"

int main(int argc, char** argv) {
  int port = 25500;
  std::vector<std::string> admins;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--port" && i + 1 < argc) {
      port = std::atoi(argv[++i]);
    } else if (a == "--admin" && i + 1 < argc) {
      admins.push_back(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: %s [--port N] [--admin NAME]...\n", argv[0]);
      return 2;
    }
  }
  kiv::local::LocalService service;
  service.lists.admins.insert(admins.begin(), admins.end());
  if (!service.listen(port)) {
    std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  std::printf("listening on 127.0.0.1:%d\n", service.port());
  std::fflush(stdout);
  for (;;) {
    service.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}
