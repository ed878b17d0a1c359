#pragma once
// The built-in window documents, embedded by the build from
// windows/documents/*.kvwml (one raw string per file).
#include <string_view>

namespace win::documents {

extern const std::string_view highscore, achievements, statistics, update, friends, registration, login,
    message, keyboard;

}  // namespace win::documents
