// What the fuzz targets share: the input as text, and a check that stops the run at once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

inline std::string_view InputText(const uint8_t* Data, size_t Size) {
  return Size == 0 ? std::string_view()
                   : std::string_view(reinterpret_cast<const char*>(Data), Size);
}

// A broken promise of a reader: the run stops with the input saved (the driver's abort handler).
#define FUZZ_CHECK(Condition)                                                                  \
  do {                                                                                         \
    if (!(Condition)) {                                                                        \
      std::fprintf(stderr, "fuzz: %s:%d: check failed: %s\n", __FILE__, __LINE__, #Condition); \
      std::abort();                                                                            \
    }                                                                                          \
  } while (0)
