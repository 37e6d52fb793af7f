#include "support/allocations.h"

#include <cstdlib>
#include <new>

#include "support/sanitizers.h"

namespace {

thread_local HeapUse used;

void count(std::size_t bytes) {
  ++used.allocations;
  used.bytes += static_cast<long>(bytes);
}

}  // namespace

HeapUse heapUseSoFar() { return used; }

#ifdef KOVA_SANITIZED

// A sanitizer keeps its own operator new, with the checks that go with it, and calls this hook.
extern "C" void __sanitizer_malloc_hook(void const volatile*, std::size_t bytes) { count(bytes); }

#else

void* operator new(std::size_t bytes) {
  count(bytes);
  if (void* const memory = std::malloc(bytes > 0 ? bytes : 1)) return memory;
  throw std::bad_alloc();
}

// The memory resources of the standard library use this form.
void* operator new(std::size_t bytes, std::align_val_t alignment) {
  count(bytes);
  auto const unit = static_cast<std::size_t>(alignment);
  if (void* const memory = std::aligned_alloc(unit, (bytes / unit + 1) * unit)) return memory;
  throw std::bad_alloc();
}

void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }

void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }

void operator delete(void* memory) noexcept { std::free(memory); }

void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

#endif
