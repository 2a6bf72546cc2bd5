#pragma once

#include <cstddef>

// Memory that runs out, for large blocks: while an object lives, the Nth allocation through
// operator new of at least FailFrom bytes, and every large one after it, raises std::bad_alloc.
// Smaller allocations and malloc go on working. The test executable's own operator new (in
// FaultAlloc.cpp) makes this work for every library the program uses.
class TAllocationFault {
 public:
  explicit TAllocationFault(size_t FailFrom, int Nth = 1);
  ~TAllocationFault();
  TAllocationFault(const TAllocationFault&) = delete;
  TAllocationFault& operator=(const TAllocationFault&) = delete;
  // How many allocations were refused so far.
  static int Refused();
};
