/*
 * Runs a callable on a POSIX thread whose stack size is set, and uses that to compare surface
 * inversions there with those made on the calling thread.
 */
#include "support/stack.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include "kova/surfaces/gk_flat.h"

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
  // The thread gets the address of the caller's `work`, not a copy, so the join below must come
  // before this function returns.
  ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  pthread_attr_destroy(&attributes);
}

void expectInversionOnStackOf(std::size_t bytes, Gk_BaseSurface3 const& surface,
                              std::vector<KOVAPoint3D> const& points) {
  std::vector<KOVAPoint2D> answers;
  for (KOVAPoint3D const& point : points) answers.push_back(surface.invert(point, nullptr));
  std::vector<KOVAPoint2D> onSmallStack(points.size());
  runOnStackOf(bytes, [&] {
    // The frame is made here so that it counts against the small stack; the reference answers were
    // found without one.
    Gk_Flat3 frame(3);
    for (std::size_t k = 0; k < points.size(); ++k) onSmallStack[k] = surface.invert(points[k], &frame);
  });
  EXPECT_EQ(onSmallStack, answers);
}
