// ZV_ASSERT(condition, "what went wrong"): an invariant check for debug builds
// (a dereferenced empty Ref, an index out of a table). It stops the program with
// the file, line and message when the condition is false. Builds with NDEBUG
// (Release and the default RelWithDebInfo) compile it away, condition and all.
#pragma once

#ifdef NDEBUG
#define ZV_ASSERT(condition, message) ((void)0)
#else
#include <cstdio>
#include <cstdlib>
#define ZV_ASSERT(condition, message)                                                             \
  ((condition) ? (void)0                                                                          \
               : (std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", __FILE__, __LINE__, \
                               #condition, message),                                              \
                  std::abort()))
#endif
