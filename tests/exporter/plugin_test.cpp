#include <gmock/gmock.h>

#include "kova/exporter/KOVAGeometryKernelUtils.h"

#include "support/reports.h"

namespace {

using Factory = KOVAGeometryKernelUtilsFactory;
using Kernel = KOVAGeometryKernelUtils::KOVAGeometryKernelType;

std::string entryThatMade(KOVAGeometryKernelUtils const& utils) {
  KOVAIdentifier stored;
  EXPECT_TRUE(utils.GetObject(1, stored).IsSuccess());
  return stored.category();
}

TEST(PluginFactory, ReleasesEachObjectThroughItsOwnLibrary) {
  KOVAGeometryKernelUtils* first = Factory::Create(KOVAUnit::Inch, Kernel::Tolm);
  KOVAGeometryKernelUtils* second = Factory::Create(KOVAUnit::Inch, Kernel::PelkRendo);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(entryThatMade(*first), "Tolm");
  EXPECT_EQ(entryThatMade(*second), "Rendo");

  EXPECT_EQ(Factory::Create(KOVAUnit::Inch, Kernel::Generic), nullptr);
  Factory::Release(first);
  Factory::Release(second);
  EXPECT_FALSE(first || second);
}

TEST(PluginFactory, WarnsOnlyWhenTheEntryMakesNoObject) {
  EXPECT_EQ(Factory::Create(KOVAUnit::Inch, static_cast<Kernel>(4)), nullptr) << "no such library";
  EXPECT_EQ(Factory::libraryName(), L"KOVAGeometryKernelUtils");
  EXPECT_EQ(Factory::Create(KOVAUnit::Inch, Kernel::Pelk), nullptr) << "no such entry";
  EXPECT_EQ(Factory::libraryName(), L"KOVAPelkGeometryKernelUtils");

  auto const reports = reportsOf([] { EXPECT_EQ(Factory::Create(KOVAUnit::Unknown, Kernel::Tolm), nullptr); });
  ASSERT_EQ(reports.size(), 1U);
  EXPECT_EQ(reports[0].kind, KOVAReport::Kind::Warning);
  EXPECT_EQ(reports[0].text, "Can not load GeometryKernelUtils from KOVATolmGeometryKernelUtils");
}

TEST(PluginFactory, LeavesAloneWhatItDidNotMake) {
  KOVAGeometryKernelUtils own;
  for (KOVAGeometryKernelUtils* const given : {&own, static_cast<KOVAGeometryKernelUtils*>(nullptr)}) {
    KOVAGeometryKernelUtils* utils = given;
    Factory::Release(utils);
    EXPECT_EQ(utils, given);
  }
}

TEST(Plugin, FindsOnlyValidStoredObjects) {
  KOVAGeometryKernelUtils* utils = Factory::Create(KOVAUnit::Meter, Kernel::Tolm);
  ASSERT_NE(utils, nullptr);
  KOVAIdentifier stale(&utils, "stale", nullptr);
  EXPECT_EQ(utils->GetObject(3, stale), KOVIResult::Failure);
  EXPECT_STREQ(stale.category(), "stale");
  EXPECT_EQ(utils->GetObject(2, stale), KOVIResult::Failure);
  Factory::Release(utils);
}

TEST(Plugin, LacksWhatItDoesNotOverride) {
  KOVAGeometryKernelUtils utils;
  KOVAIdentifier id;
  KOVAPoint3D point;
  KOVADynamicArray<KOVAPoint3D> points;
  KOVADynamicArray<double> parameters;
  KOVABSplineNetDef3D* net = nullptr;
  double* array = nullptr;
  int n = 0;
  for (KOVIResult const result : {
           utils.CreateCircle(1, point, point, point, 1, nullptr, nullptr, id),
           utils.CreateNurbsMultiSurface(1, id, id),
           utils.CreatePeriodicCurveFromInterpolatedPointsAndKnots(1, nullptr, nullptr, n, array, n, array, array, n),
           utils.DeleteCurveData(array, array, array),
           utils.CreateBSplineByInterpolation(1, points, points, parameters, id),
           utils.CreateSupportCurve(id, 1, id),
           utils.CreateSupportSurface(id, 1, true, id),
           utils.CreateBSplineSurface(1, true, 1, 1, 1, net, id),
           utils.CreateBlendSurface(1, id, id, point, nullptr, nullptr, id),
           utils.GetHelpPositionForBlendEllipticalSpine(id, true, nullptr, nullptr, point),
           utils.CreateBlendBoundCurve(1, id, 1, true, points, id),
           utils.CalculateKernelTangents(id, true, id, true, points, points),
       })
    EXPECT_EQ(result, KOVIResult::NotImplemented);
}

}  // namespace
