// A fuzz target's own checks: a broken promise aborts, which both libFuzzer
// and the corpus replay report with the input that did it.
#pragma once

#include <cstdio>
#include <cstdlib>

#define ZV_FUZZ_CHECK(cond)                                                       \
  do {                                                                            \
    if (!(cond)) {                                                                \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                               \
    }                                                                             \
  } while (0)
