/*
 * Checks the services around the geometry: error reports, result codes, indented text output,
 * units, string conversion and the loading of shared libraries. Several tests change state of the
 * whole process, such as the report handler, the working folder or the loaded libraries, so the
 * order of their steps matters and what they change is mostly put back.
 */
#include <filesystem>

#include <dlfcn.h>
#include <gmock/gmock.h>
#include <unistd.h>

#include "kova/base/KOVATrelinLibrary.h"
#include "kova/base/KOVAUnit.h"

#include "support/reports.h"

namespace {

TEST(Reports, NameTheirPlaceOrTextAndReturn) {
  int line = 0;
  auto const reports = reportsOf([&] {
    EXPECT_TRUE(KOVA_CHECK(1 < 2));
    KOVAAssert(true, "quiet");
    // This must stay directly above the failing check, since it records the number of the next
    // line; anything put between them breaks the comparison.
    line = __LINE__ + 1;
    EXPECT_FALSE(KOVA_CHECK(2 < 1));
    // The percent sign must come through as plain text: an assertion's message is no format
    // string, unlike the warning's.
    KOVAAssert(false, "100%s");
    // The long argument shows that the formatted text is not cut at a fixed buffer size.
    KOVAWarningEvent::Fire("%s and %d", std::string(2000, 'x').c_str(), 7);
  });
  ASSERT_EQ(reports.size(), 3U);
  EXPECT_THAT(reports[0].file, testing::EndsWith("services_test.cpp"));
  EXPECT_EQ(reports[0].line, line);
  EXPECT_EQ(reports[1].text, "100%s");
  EXPECT_EQ(reports[2].text, std::string(2000, 'x') + " and 7");
}

TEST(Reports, GoToStandardErrorWithoutAHandler) {
  // The empty handler sends reports to standard error. The handler serves the whole process, so
  // the former one is kept and set again at the end.
  Gk_ErrMgr::Handler const previous = Gk_ErrMgr::setHandler({});
  testing::internal::CaptureStderr();
  Gk_ErrMgr::doAssert("here.cpp", 12);
  // The message brings its own line break, and the output must not gain a second one.
  KOVAAssert(false, "not there\n");
  KOVAWarningEvent::Fire("careful");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "KOVA: check failed at here.cpp:12\nKOVA: not there\nKOVA warning: careful\n");
  Gk_ErrMgr::setHandler(previous);
}

TEST(Result, KeepsTheFirstFailure) {
  KOVIResult result;
  // Only the first nonzero code counts: neither the later failure nor the closing zero may replace
  // it.
  for (long const code : {0L, KOVIResult::NotImplemented, KOVIResult::Failure, 0L}) result &= code;
  EXPECT_EQ(result, 0x1000005);
}

TEST(StreamFormatter, IndentsNestedBlocks) {
  auto const write = [](KOVAStreamFormatter& out) {
    out.line("a", out.separator, 1);
    {
      KOVAStreamFormatter::Indent const nested(out);
      // Items are written without a gap, so 2.5 and true join to "2.51"; a space appears only
      // where the separator is passed.
      out.line(2.5, true);
    }
    out.line("b");
  };
  EXPECT_EQ(textOf(write), "a 1\n  2.51\nb\n");
}

TEST(Units, AreMeasuredInMillimetres) {
  double factor = 0;
  EXPECT_TRUE(GetUnitScaleFactor(KOVAUnit::Inch, factor).IsSuccess());
  EXPECT_FALSE(GetUnitScaleFactor(KOVAUnit::Unknown, factor).IsSuccess());
  EXPECT_EQ(factor, 25.4);
}

TEST(String, KeepsAsciiAndMarksEveryOtherCharacter) {
  EXPECT_STREQ(KOVAStringAsciiCharUtil(L"Gr\u00FC\u00DFe 1.0").c_str(), "Gr??e 1.0");
}

TEST(Loader, FailsForALibraryThatIsNotThere) {
  KOVATrelinLibrary library(L"KOVANoSuchLibrary", L"", L"");
  // The entry starts as a non-null pointer to prove that a failed lookup clears it. The name
  // malloc exists in the process, so a search with a null handle could find it.
  void* entry = &library;
  EXPECT_FALSE(library.Load().IsSuccess());
  EXPECT_FALSE(library.GetFunction(L"malloc", entry).IsSuccess());
  EXPECT_EQ(entry, nullptr);
}

TEST(Loader, TakesNoNameForAPath) {
  namespace fs = std::filesystem;
  Dl_info found{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&GetUnitScaleFactor), &found), 0);
  fs::path const folder = fs::temp_directory_path() / ("kova-loader-" + std::to_string(getpid()));
  fs::create_directories(folder / "libplace");
  // The link needs an absolute target, because a relative one would be resolved from the link's
  // own folder.
  fs::create_symlink(fs::canonical(found.dli_fname), folder / "libplace" / "base.so");
  fs::create_symlink(fs::canonical(found.dli_fname), folder / "libplace" / "base.dylib");
  fs::path const start = fs::current_path();
  fs::current_path(folder);

  // The loader would find the file by this path, relative to the working folder.
  void* const direct = dlopen("libplace/base.so", RTLD_NOW | RTLD_LOCAL);
  // Proves that the file itself loads, so the refusals below come from the name: "lib" +
  // "place/base" + ".so" would otherwise spell this very path.
  EXPECT_NE(direct, nullptr);
  for (KOVAString const name : {L"place/base", L"", L"place\\base"}) {
    KOVATrelinLibrary library(name, L"", L"");
    EXPECT_FALSE(library.Load().IsSuccess());
  }

  if (direct) dlclose(direct);
  fs::current_path(start);
  fs::remove_all(folder);
}

// Whether the system's loader holds the library, asked without loading it.
bool isLoaded(char const* file) {
  // With RTLD_NOLOAD a handle comes back only for a library already loaded. It still adds a
  // reference, which must be closed again or the question would keep the library in memory.
  void* const module = dlopen(file, RTLD_NOW | RTLD_NOLOAD);
  if (module) dlclose(module);
  return module != nullptr;
}

TEST(Loader, FindsPlainEntriesAndUnloadsOnlyWhenAllowed) {
  // The unloadable case has to run first: the other one leaves the library in the process, where
  // the first check would then find it.
  for (bool const unloadable : {true, false}) {
    {
      KOVATrelinLibrary library(L"KOVALoaderProbe", L"", L"");
      library.SetUnloadable(unloadable);
      ASSERT_TRUE(library.Load().IsSuccess());
      // Loading again succeeds without holding a further reference, or the single unload at the
      // end of the block would not free the library.
      EXPECT_TRUE(library.Load().IsSuccess());
      void* entry = nullptr;
      ASSERT_TRUE(library.GetFunction(L"KOVALoaderProbeAnswer", entry).IsSuccess());
      EXPECT_EQ(reinterpret_cast<int (*)()>(entry)(), 42);
      EXPECT_FALSE(library.GetFunction(L"KOVALoaderProbeQuestion", entry).IsSuccess());
      EXPECT_EQ(entry, nullptr);
      EXPECT_TRUE(isLoaded("libKOVALoaderProbe.so"));
    }
    EXPECT_EQ(isLoaded("libKOVALoaderProbe.so"), !unloadable) << unloadable;
  }
}

}  // namespace
