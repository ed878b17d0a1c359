# The README's snippet is the example's marked region, so neither can drift:
#   cmake -DREADME=README.md -DEXAMPLE=examples/first_game.cpp -P readme_snippet.cmake
# The region lies between the lines "// [host]" and "// [host end]" of the
# example; the snippet is the fenced block after the README's line
# "<!-- snippet: examples/first_game.cpp [host] -->".
file(READ ${EXAMPLE} example)
string(REGEX MATCH "\n// \\[host\\]\n(.*)\n// \\[host end\\]\n" found "${example}")
if(NOT found)
  message(FATAL_ERROR "${EXAMPLE} has no region between // [host] and // [host end]")
endif()
set(region "${CMAKE_MATCH_1}")

file(READ ${README} readme)
string(REGEX MATCH "\n<!-- snippet: examples/first_game.cpp \\[host\\] -->\n```cpp\n([^`]*)\n```\n" found "${readme}")
if(NOT found)
  message(FATAL_ERROR "${README} has no ```cpp block after <!-- snippet: examples/first_game.cpp [host] -->")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL region)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/snippet_expected.cpp "${region}\n")
  message(FATAL_ERROR "The README's snippet differs from the region of ${EXAMPLE}; "
                      "it should read as ${CMAKE_CURRENT_BINARY_DIR}/snippet_expected.cpp")
endif()
