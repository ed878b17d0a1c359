#pragma once
// What a fatal message says, for tests that make one on purpose.
#include <string>

#include "platform/log.h"

// The message of the fatal error an action raises, or "" when none.
template <class F>
std::string fatal_of(F&& action) {
  try {
    action();
  } catch (const plat::FatalError& e) {
    return e.what();
  }
  return "";
}
