/*
 * Replaces the program's allocation operators with ones that can be told to refuse large blocks. A
 * TAllocationFault sets shared atomic counters, which Allocate consults on each request; the
 * throwing operators turn its null into std::bad_alloc, and the nothrow ones pass it on.
 */
#include "FaultAlloc.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> GFailFrom{0};  // 0: nothing fails
std::atomic<int> GLargeLeft{0};    // large allocations still allowed before the failures start
std::atomic<int> GRefused{0};

void* Allocate(size_t Size) {
  const size_t FailFrom = GFailFrom.load(std::memory_order_relaxed);
  // The countdown moves only for large blocks while a fault is set. With Nth = 3 it starts at 2,
  // so two blocks pass and the third finds 0 and is refused.
  if (FailFrom != 0 && Size >= FailFrom && GLargeLeft.fetch_sub(1) <= 0) {
    GRefused.fetch_add(1);
    return nullptr;
  }
  // malloc(0) may return null, which would look like a failure.
  return std::malloc(Size ? Size : 1);
}

}  // namespace

TAllocationFault::TAllocationFault(size_t FailFrom, int Nth) {
  GRefused = 0;
  GLargeLeft = Nth - 1;
  // Set last, because a nonzero threshold is what starts the refusals.
  GFailFrom = FailFrom;
}

TAllocationFault::~TAllocationFault() { GFailFrom = 0; }

int TAllocationFault::Refused() { return GRefused; }

// The replaceable allocation functions, all on malloc and free so that every pair matches.
void* operator new(size_t Size) {
  if (void* P = Allocate(Size)) return P;
  throw std::bad_alloc();
}
void* operator new[](size_t Size) {
  if (void* P = Allocate(Size)) return P;
  throw std::bad_alloc();
}
void* operator new(size_t Size, const std::nothrow_t&) noexcept { return Allocate(Size); }
void* operator new[](size_t Size, const std::nothrow_t&) noexcept { return Allocate(Size); }
void operator delete(void* P) noexcept { std::free(P); }
void operator delete[](void* P) noexcept { std::free(P); }
void operator delete(void* P, size_t) noexcept { std::free(P); }
void operator delete[](void* P, size_t) noexcept { std::free(P); }
void operator delete(void* P, const std::nothrow_t&) noexcept { std::free(P); }
void operator delete[](void* P, const std::nothrow_t&) noexcept { std::free(P); }
