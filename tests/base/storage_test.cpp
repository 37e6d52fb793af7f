/*
 * Checks the containers and the shared ownership below the geometry code: arrays whose copies
 * share one body, a matrix with deep copies, scratch memory, counted handles and a hash map.
 * Counters for allocations, constructions and deletions make visible what the values alone would
 * not show. The hash map is compared step by step with a standard map.
 */
#include <map>
#include <random>
#include <string>
#include <thread>

#include <gmock/gmock.h>

#include "kova/base/KOVADynamicArray.h"
#include "kova/base/KOVAHandle.h"
#include "kova/base/KOVAHashMap.h"
#include "kova/base/KOVAMatrix.h"
#include "kova/base/KOVAScratch.h"

#include "support/allocations.h"

namespace {

using testing::ElementsAre;

TEST(DynamicArray, CopiesShareOneBodyEvenWhenEmpty) {
  KOVADynamicArray<int> source;
  KOVADynamicArray<int> sharer = source;
  // Both names see each change: [1], then [2, 2, 1], and [2, 1] after the removal. The copy taken
  // in between keeps [2, 2, 1].
  sharer.add(1);
  source.insert(0, 2, 2);
  KOVADynamicArray<int> const own = source.Copy();
  sharer.remove(1);
  EXPECT_THAT(source, ElementsAre(2, 1));
  EXPECT_THAT(own, ElementsAre(2, 2, 1));
  EXPECT_TRUE(source.sharesWith(sharer) && !own.isShared() && !own.sharesWith(source));

  KOVADynamicArray<int> leaver = source;
  leaver.detach();
  leaver[0] = 9;
  // Assignment binds the sharer to the other body and does not write into the old one, so the
  // source keeps its elements and ends up alone.
  sharer = own;
  EXPECT_THAT(source, ElementsAre(2, 1));
  EXPECT_FALSE(source.isShared());
  EXPECT_FALSE(KOVADynamicArray<int>().sharesWith(KOVADynamicArray<int>()));
}

TEST(DynamicArray, TakesItsOwnElementsWhileItGrows) {
  // A hundred characters are meant to outgrow a string's inner buffer, so a text read after its
  // storage moved or was freed would show.
  std::string const text(100, 'x');
  KOVADynamicArray<std::string> array{text};
  for (int i = 0; i < 20; ++i) {
    // The argument refers into the array itself. It has to be saved before growth releases the old
    // storage or the insertion shifts the elements.
    array.add(array[0]);
    array.insert(0, array.back());
  }
  EXPECT_THAT(array, testing::Each(text));
}

TEST(Matrix, CopiesDeeplyAndTransposesAtAnySize) {
  // Unequal sides make the transposition swap the sizes, and entry (0, 2) must turn up at (2, 0).
  // The later write of 8 must not reach the source.
  for (int const columns : {3, 7}) {
    KOVAMatrixOfdouble matrix(2, columns, 1);
    matrix.elem(0, 2) = 5;
    KOVAMatrixOfdouble turned = matrix;
    turned.transpose();
    turned.elem(0, 0) = 8;
    EXPECT_EQ(turned.uSize(), columns);
    EXPECT_EQ(turned.elem(2, 0), 5);
    EXPECT_THAT(matrix.elements().first(3), ElementsAre(1, 1, 5));
  }
}

TEST(Scratch, TakesTheHeapOnlyBeyondItsRoom) {
  auto const allocationsFor = [](int count) {
    return allocationsOf([count] {
      KOVAScratch<double, 8> scratch(count);
      for (double& item : scratch) item = 1;
    });
  };
  EXPECT_EQ(allocationsFor(8), 0);
  EXPECT_EQ(allocationsFor(9), 1);
}

/// Counts the items that are made and the ones that go.
struct Tally {
  static inline int made = 0;
  static inline int gone = 0;
  Tally() { ++made; }
  ~Tally() { ++gone; }
  // Without copies, each item must be built in its place, and no construction escapes the tally.
  Tally(Tally const&) = delete;
  Tally& operator=(Tally const&) = delete;
};

TEST(Scratch, MakesAndEndsItsItemsOnly) {
  // The counts cover an empty scratch, a partly used and a full inner room, and the heap. At 3 the
  // five spare places must not be constructed.
  for (int const count : {0, 3, 8, 12}) {
    Tally::made = Tally::gone = 0;
    {
      KOVAScratch<Tally, 8> scratch(count);
      EXPECT_EQ(scratch.size(), count);
      EXPECT_EQ(Tally::made, count);
    }
    EXPECT_EQ(Tally::gone, count) << count;
  }
}

// Reports its own deletion through the reference, and can hold another object of its kind, which
// makes chains of ownership possible.
struct Counted : KOVAReferenceCount {
  explicit Counted(int& deaths) : deaths(deaths) {}
  ~Counted() override { ++deaths; }
  int& deaths;
  KOVAHandle<Counted> next;
};

TEST(Handle, TheLastOneDeletesTheObject) {
  int deaths = 0;
  KOVAHandle<Counted> handle = new Counted(deaths);
  KOVAHandle<KOVAReferenceCount> base = handle;
  EXPECT_TRUE(base == handle);
  EXPECT_EQ(handle->referenceCount(), 2);

  // The copy starts with no references of its own, although the source has two, so the new handle
  // brings it to 1. Both objects count into the same deaths.
  handle->next = new Counted(*handle);
  EXPECT_EQ(handle->next->referenceCount(), 1);
  base = nullptr;
  EXPECT_EQ(deaths, 0);
  // The assignment must count the second object before it releases the first, whose deletion
  // destroys the handle being read.
  handle = handle->next;  // The source dies with the object that is let go.
  EXPECT_EQ(deaths, 1);
  handle = nullptr;
  EXPECT_EQ(deaths, 2);
  EXPECT_FALSE(handle.IsValid());
}

TEST(Handle, ACopyOrAnObjectOnTheStackStartsWithoutReferences) {
  struct Value : KOVAReferenceCount {
    int number = 0;
  };
  KOVAHandle<Value> const held = new Value;
  KOVAHandle<Value> const sharer = held;
  // Neither copying from a held object nor assigning to it may carry the count along; taking over
  // the 0 would leave the two handles uncounted.
  Value onStack = *held;
  EXPECT_EQ(onStack.referenceCount(), 0);
  onStack.number = 1;
  *held = onStack;
  EXPECT_EQ(held->number, 1);
  EXPECT_EQ(held->referenceCount(), 2);
}

TEST(Threads, MayCopyHandlesAndArrays) {
  int deaths = 0;
  KOVAHandle<Counted> const handle = new Counted(deaths);
  KOVADynamicArray<int> const array{1};
  {
    // The threads join at the end of this block, so the counts are read after all copies are gone.
    // A lost update would leave them off.
    std::vector<std::jthread> threads;
    for (int i = 0; i < 4; ++i)
      threads.emplace_back([&] { std::vector const copies(10000, std::pair(handle, array)); });
  }
  EXPECT_EQ(handle->referenceCount(), 1);
  EXPECT_FALSE(array.isShared());
}

using Map = KOVAHashMap<unsigned long, int>;

TEST(HashMap, HashesAndGrowsByItsRule) {
  EXPECT_EQ(Map::hash(0), 0U);
  EXPECT_EQ(Map::hash(1), 0x23744B91U);
  EXPECT_EQ(Map::hash(2), 0x46E9572BU);

  Map map;
  for (int count = 1; count <= 52; ++count) {
    map.Add(count, 0);
    // The table doubles once the count exceeds three quarters of the capacity: 12.75 of 17 is
    // passed at 13, 25.5 of 34 at 26, and 51 of 68 at 52.
    EXPECT_EQ(map.capacity(), count < 13 ? 17 : count < 26 ? 34 : count < 52 ? 68 : 136) << count;
  }
}

TEST(HashMap, AgreesWithAnOrderedMapOnKeysThatCollide) {
  std::mt19937 random(1);
  Map map(3, 1.0F);
  std::map<unsigned long, int> oracle;
  // Eight keys share each value of the low 32 bits: 1, 9 and 17 become 1, 0x100000001 and
  // 0x200000001. The shift needs an unsigned long of 64 bits.
  auto const keyOf = [](std::uint64_t i) { return static_cast<unsigned long>(i % 8 | i / 8 << 32); };
  for (int step = 0; step < 2000; ++step) {
    unsigned long const key = keyOf(random() % 64);
    if (random() % 2 == 0) {
      // Adding a key that is present must fail and keep the old value, as emplace does; the
      // lookups below would show an overwritten one.
      ASSERT_EQ(map.Add(key, step), oracle.emplace(key, step).second);
    } else {
      ASSERT_EQ(map.Remove(key), oracle.erase(key) == 1);
    }
    ASSERT_EQ(map.count(), std::ssize(oracle));
    for (int i = 0; i < 64; ++i) {
      int const* const found = map.Find(keyOf(i));
      // Steps are never negative, so -1 can stand for an absent key. The contains test comes first
      // because the index operator would insert the key.
      ASSERT_EQ(found ? *found : -1, oracle.contains(keyOf(i)) ? oracle[keyOf(i)] : -1);
    }
  }
}

}  // namespace
