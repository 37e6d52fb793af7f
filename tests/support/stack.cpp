#include "support/stack.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include "support/sanitizers.h"

void runOnStackOf(std::size_t bytes, std::function<void()> const& work) {
#ifdef KOVA_SANITIZED
  bytes *= 4;
#endif
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
  auto const run = [](void* job) -> void* {
    (*static_cast<std::function<void()> const*>(job))();
    return nullptr;
  };
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  pthread_attr_destroy(&attributes);
}
