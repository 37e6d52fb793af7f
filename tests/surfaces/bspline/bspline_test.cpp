#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "kova/surfaces/bspline/gk_bssurface.h"

#include "support/allocations.h"
#include "support/corpus_definitions.h"
#include "support/corpus_test.h"
#include "support/cox_de_boor.h"
#include "support/knot_forms.h"
#include "support/nets.h"
#include "support/points.h"
#include "support/reports.h"
#include "support/sample_surfaces.h"
#include "support/stack.h"
#include "support/surface_checks.h"
#include "support/surface_nearest_oracle.h"
#include "surfaces/bspline/local_foot.h"
#include "surfaces/bspline/net_inversion.h"
#include "surfaces/newton_foot.h"
#include "surfaces/surface_view.h"

namespace {

using Net = KOVABSplineNetDef3D;

KOVAPoint3D wave(double s, double t) { return {s, t, 0.3 * std::sin(9 * s) * std::cos(7 * t)}; }

/// Closed in t, with a pole at each end of s.
KOVAPoint3D ball(double s, double t) {
  double const radius = 4 * s * (1 - s);
  return {radius * std::cos(KOVA2PI * t), radius * std::sin(KOVA2PI * t), s};
}

/// A rational patch whose rows after the second all but lie on one line, so that over much of it u and v run
/// nearly alike (the sine of their angle is about 1e-4). Weighted coordinates and weights.
Net nearlyOnALine() {
  std::vector<std::vector<std::array<double, 4>>> const rows{
      {{11.19836523245891, -13.652344777495159, 2.0671515216470908, 6.3413413413413418},
       {47.921308006669427, -17.278596823458145, 23.953348263022491, 6.3413413413413418},
       {46.957926910514807, -17.18346657497964, 23.379190893963028, 6.3413413413413418},
       {16.893040877091202, -14.214672511805865, 5.461073198977056, 6.3413413413413418},
       {-10.02788612730933, -11.556332540819527, -10.583302887688086, 6.3413413413413418}},
      {{-7.1110392435237202, -56.813712695207442, -25.354052479097813, 29.071071071071071},
       {96.24258530938971, -34.166553084298982, 48.287972447226672, 12.466466466466468},
       {89.142795535790142, -39.147930118911475, 41.971823153302921, 15.34034034034034},
       {24.772097863355878, -37.446631840517128, 1.9108095121528912, 17.691691691691691},
       {-21.383088930303625, -24.439768638930854, -22.504221225547074, 13.424424424424425}},
      {{-41.383620363993693, -41.360811530041083, -41.352957099549116, 22.974974974974977},
       {-21.876926525848468, -21.873867745064054, -21.868750093059333, 12.147147147147146},
       {-46.818869482085042, -46.803098038003888, -46.795846021283943, 25.993993993993993},
       {-7.4450607586654289, -7.4429758976972042, -7.4431911935961388, 4.1351351351351351},
       {-33.377353818051823, -33.354232125807343, -33.362435770064664, 18.533533533533536}},
      {{-20.30607891382245, -20.302203580951609, -20.297035437405835, 11.276276276276276},
       {-3.3166178731241014, -3.3163341718761532, -3.314997965365833, 1.8418418418418419},
       {-30.226636276100209, -30.228118560311973, -30.223648033535465, 16.791791791791795},
       {-46.607782984203169, -46.594495445674347, -46.582806711536044, 25.877877877877879},
       {-33.589916368635286, -33.578002366636262, -33.577822952116676, 18.64964964964965}},
      {{-7.1328919052342554, -7.1315071464194348, -7.1311944259112172, 3.9609609609609611},
       {-23.176980495396695, -23.181706684384967, -23.172295343683611, 12.872872872872872},
       {-32.334108682679968, -32.322323428482072, -32.307389611651026, 17.952952952952955},
       {-20.773770234151087, -20.775609716957703, -20.765995172962139, 11.537537537537538},
       {-43.987870545334367, -43.968695185050791, -43.972806906845804, 24.426426426426428}},
      {{-40.011931960103432, -40.014424651214554, -40.001118386824196, 22.22022022022022},
       {-40.011931960103432, -40.014424651214554, -40.001118386824196, 22.22022022022022},
       {-40.011931960103432, -40.014424651214554, -40.001118386824196, 22.22022022022022},
       {-40.011931960103432, -40.014424651214554, -40.001118386824196, 22.22022022022022},
       {-40.011931960103432, -40.014424651214554, -40.001118386824196, 22.22022022022022}},
  };
  KOVAPolygonNetWeight3D net;
  for (auto const& points : rows) {
    KOVAPolygonWeight3D row;
    for (auto const& [x, y, z, w] : points) row.add({{x, y, z}, w, false});
    net.add(row);
  }
  return {Gk_Partition(5, {{-1, 1}, {0, 4}, {0.5, 5}}, Gk_Def::FuzzKnot),
          Gk_Partition(4, {{0, 4}, {0.5, 3}, {1.5, 1}}, Gk_Def::FuzzKnot), net, false, false};
}

/// Bilinear and closed in v, with a crease at its seam: beside the seam, a point of the span across it has a foot in
/// the span on this side that is only a little more than `FuzzPos` away.
Net creasedAtItsSeam() {
  KOVAPoint3D const p0(0.041041041041041039, 0.68368368368368371, 0.16116116116116116);
  KOVAPoint3D const q0(0.27127127127127126, 0.79479479479479476, 0.88688688688688688);
  return netOfRows(clamped(1, {-500, 0}), Gk_Partition(1, {{0, 1}, {1750, 1}, {2750, 1}, {3250, 1}}, Gk_Def::FuzzKnot),
                   {{p0,
                     {0.74774774774774777, 0.14914914914914915, 0.91391391391391397},
                     {0.37237237237237236, 0.18518518518518517, 0.5805805805805806},
                     p0},
                    {q0,
                     {0.69169169169169165, 0.83183183183183185, 0.37137137137137138},
                     {0.96996996996996998, 0.79479479479479476, 0.8238238238238238},
                     q0}},
                   true);
}

/// Bicubic, clamped in u and closed in v, with its first row collapsed to a pole, and control points that leap from
/// about 1 to some 80 and back: where u runs from 0.3 to 0.55 the speed along v is a hundred times that along u.
Net leapingNet() {
  KOVAPoint3D const pole(1.0809534111394326, 1.0821486385014776, 1.0418579103190502);
  std::vector<std::vector<KOVAPoint3D>> const rows{std::vector<KOVAPoint3D>(8, pole),
                                                   {{1.0809281720047597, 1.0821370564560675, 1.0418819576664045},
                                                    {1.0809463602164913, 1.0821400757297281, 1.0418519956061905},
                                                    {1.0809634499801364, 1.082146992882962, 1.041798239016795},
                                                    {1.0808745082907438, 1.0821638070347324, 1.0416779745417342},
                                                    {1.0808411393326924, 1.0821756517959016, 1.0416924770279},
                                                    {1.0809110356252807, 1.0821623898657073, 1.0417610614019897},
                                                    {1.080922535030786, 1.0821471425809563, 1.0418363687226468},
                                                    {1.08092817200476, 1.0821370564560675, 1.041881957666404}},
                                                   {{1.0810116709411783, 1.0821753734775048, 1.0418024015335139},
                                                    {1.0809751486978505, 1.0821534287958428, 1.0416236999954316},
                                                    {1.0809046958201711, 1.082127280906363, 1.04136563500914},
                                                    {1.0807535767460004, 1.0821948550701284, 1.0414608355287673},
                                                    {1.0807166616678368, 1.0822085105024672, 1.0414854828591973},
                                                    {1.0807229178415392, 1.0821936981318023, 1.0414783509102865},
                                                    {1.080895147737842, 1.0821826647746116, 1.0416733651302683},
                                                    {1.0810116709411783, 1.0821753734775048, 1.0418024015335139}},
                                                   {{1.081131415342611, 1.082230323265681, 1.0416883114417583},
                                                    {1.0810158834571992, 1.0821740870455705, 1.0413212788317223},
                                                    {1.0808230110408577, 1.0821015469309647, 1.0408087226995584},
                                                    {1.0806186362643857, 1.082231196103626, 1.0412312965072452},
                                                    {1.080588115982171, 1.0822433175176835, 1.0412646360942404},
                                                    {1.0804862204061454, 1.0822308585256646, 1.0411336881715312},
                                                    {1.0808689235060835, 1.082230526117076, 1.041463208522477},
                                                    {1.081131415342611, 1.082230323265681, 1.0416883114417583}},
                                                   {{31.017231774354872, 14.819677367614105, -27.480834628340276},
                                                    {11.26470572084245, 6.246736518071497, -74.56396965017719},
                                                    {-19.340371816396438, -5.351392304117793, -138.18726867680033},
                                                    {-32.65450176833856, 10.16748957143364, -56.3435240844218},
                                                    {-31.055833300039485, 9.783997121377645, -54.17042660321354},
                                                    {-58.09387263190416, 10.372329325913645, -85.1245510044662},
                                                    {-5.475189016934269, 13.047566142749922, -51.497688742792135},
                                                    {31.01723177435485, 14.819677367614108, -27.480834628340297}},
                                                   {{-13.864034459122, -5.620221919676101, 15.702355668393224},
                                                    {-4.013814166490416, -1.3652731102302713, 39.16743159028266},
                                                    {11.234003996277906, 4.385034526916831, 70.83374481943105},
                                                    {17.71520519626462, -3.400607187042723, 29.51337376520228},
                                                    {16.90385668212934, -3.2003523973432815, 28.45813697520092},
                                                    {30.71864500975005, -3.4550001612705676, 44.635304784997864},
                                                    {4.402485322209653, -4.755946315454809, 27.779599682361603},
                                                    {-13.864034459122035, -5.6202219196761, 15.70235566839322}},
                                                   {{1.0357862768613284, 0.7443388995004623, 0.23352020657045003},
                                                    {1.0866177529937622, 0.8074267295178198, 0.38294585452810026},
                                                    {1.1941160843276133, 0.9052374485770293, 0.6691867654952172},
                                                    {1.5452911932659095, 0.9603338481920296, 1.4769305020624381},
                                                    {1.5691294899500474, 0.9433851369750558, 1.4144160338627696},
                                                    {0.9733432075341691, 0.8630964271202787, 0.007675980524797176},
                                                    {0.9917441162727375, 0.7886006631793318, 0.09420736543426271},
                                                    {1.0357862768613237, 0.7443388995004644, 0.23352020657044326}},
                                                   {{1.0804921377899983, 1.0807781195526063, 1.0407735349478275},
                                                    {1.080611091888542, 1.0808816870011582, 1.0408938809181327},
                                                    {1.080803942072322, 1.0810326879015755, 1.0410865189384046},
                                                    {1.081003655542521, 1.0810745428975232, 1.0412193232189206},
                                                    {1.080976970503897, 1.080980484632646, 1.041231947716172},
                                                    {1.0807481285656806, 1.0808040354275394, 1.0411523720456284},
                                                    {1.0805860165343766, 1.0807794689869135, 1.0409228380811708},
                                                    {1.0804921377899983, 1.080778119552606, 1.040773534947827}},
                                                   {{1.0805379947897948, 1.0811084299073828, 1.041561783511031},
                                                    {1.0805904312676733, 1.0811290305434065, 1.04144895483295},
                                                    {1.0806831161197674, 1.081149061869884, 1.0412680201646527},
                                                    {1.0808348577677753, 1.081110386716435, 1.0410346393102945},
                                                    {1.0808514777430873, 1.0810186263391905, 1.0411277203505411},
                                                    {1.0807667324604726, 1.0808659744546845, 1.0414956588491442},
                                                    {1.0806272190144892, 1.0810033006509117, 1.0415507009642377},
                                                    {1.0805379947897948, 1.0811084299073825, 1.041561783511031}}};
  Gk_Partition const u(3, {{0.3, 3}, {0.30000099999999996, 3}, {0.550001, 1}, {0.800001, 1}, {0.800101, 3}},
                       Gk_Def::FuzzKnot);
  Gk_Partition const v(3, {{0.03, 3}, {0.055, 1}, {0.08, 1}, {0.105, 1}, {0.13, 1}, {0.155, 3}}, Gk_Def::FuzzKnot);
  return netOfRows(u, v, rows, true);
}

/// Bicubic, with 20 to 40 control points each way anywhere in the unit cube: the surface passes near most places many
/// times, and a search of it runs out of budget.
Net tangledNet(std::mt19937& engine) {
  auto const random = [&] { return std::uniform_real_distribution<double>()(engine); };
  auto const size = [&] { return 20 + static_cast<int>(21 * random()); };
  int const rows = size();
  int const columns = size();
  return netOf(even(3, rows - 3), even(3, columns - 3),
               [&](double, double) { return KOVAPoint3D(random(), random(), random()); });
}

/// Bicubic and all but a curve: its directions lie about `angle` apart, and its control points stray from the curve
/// across it by as much.
Net sliverNet(double angle, int spanCount, std::mt19937& engine) {
  auto const random = [&] { return std::uniform_real_distribution<double>(-0.5, 0.5)(engine); };
  return netOf(even(3, spanCount), even(3, spanCount), [&](double s, double t) {
    return KOVAPoint3D(s + t, angle * (s - t) + std::sin(3 * (s + t)), 0.3 * std::cos(2 * (s + t)) + angle * random());
  });
}

/// Surfaces on which a guess from the control net, or Newton's iteration from it, often goes astray.
std::vector<std::pair<std::string, Net>> hardNets() {
  std::mt19937 engine(1);
  auto const random = [&] { return std::uniform_real_distribution<double>()(engine); };
  auto const anywhere = [&](double, double) { return KOVAPoint3D{random(), random(), random()}; };
  auto const scroll = [](double s, double t) {
    return KOVAPoint3D((1 + s / 1000) * std::cos(30 * s), (1 + s / 1000) * std::sin(30 * s), t);
  };
  auto const sliver = [](double s, double t) { return KOVAPoint3D(s + t, (s - t) / 1000 + std::sin(3 * (s + t)), 0); };
  return {
      {"crumpled", netOf(even(3, 3), even(4, 2), anywhere)},
      {"many rows", netOf(even(3, 20), even(2, 14), wave, [&](double, double) { return 1 + random(); })},
      {"degree 15", netOf(even(15, 1), even(12, 2), anywhere)},
      {"wild weights", netOf(even(2, 3), even(3, 2), wave, [&](double, double) { return std::pow(1e4, random()); })},
      {"negative weight", netOf(even(2, 1), even(2, 1), wave, [](double s, double) { return s == 0.5 ? -0.5 : 1; })},
      {"no weight", netOf(even(3, 2), even(2, 1), anywhere, [](double, double t) { return t == 0.5 ? 0 : 1; })},
      {"poles in u", netOf(even(3, 2), even(2, 6), ball)},
      {"poles in v", netOf(even(3, 2), even(2, 6), ball).transpose()},
      {"nothing but poles", netOf(even(1, 1), even(2, 3), ball)},
      {"sheets close together", netOf(even(3, 37), even(1, 1), scroll)},
      {"u and v nearly alike", netOf(even(3, 2), even(3, 2), sliver)},
      {"a long way between close knots", netOf(clamped(1, {0, 0.5, 0.5 + 2e-8, 1}), even(2, 2), wave)},
      {"0.001 across", netOf(even(3, 1), even(3, 1), [](double s, double t) { return wave(s, t) / 1000; })},
      {"far away",
       netOf(even(3, 4), even(3, 4), [](double s, double t) { return wave(s, t) + KOVAPoint3D(1e6, 0, 0); })},
      {"many points", netOf(even(3, 60), even(2, 3), ball)},
      {"rows nearly on a line", nearlyOnALine()},
  };
}

/// Expects every point at these parameters to be found again, within the rectangle and without the heap.
void expectInversionFinds(Net const& net, std::vector<KOVAPoint2D> const& parameters, double tolerance) {
  Gk_BaseSurface3Handle const surface = new Gk_BSSurface3(net);
  Gk_Flat3 frame(1);
  for (KOVAPoint2D const& uv : parameters) {
    KOVAPoint3D const point = surface->eval(uv, nullptr);
    KOVAPoint2D found;
    long const allocations = allocationsOf([&] { found = surface->invert(point, &frame); });
    ASSERT_LE(surface->eval(found, nullptr).DistanceTo(point), tolerance) << uv << " gives " << found;
    ASSERT_EQ(found, net.span().stick(found));
    // The whole frame, second derivatives and all, is that of the answer.
    Gk_Flat3 const expected = frameAt(*surface, found, 3);
    ASSERT_TRUE(std::ranges::equal(frame.elements(), expected.elements())) << uv << " gives " << found;
    ASSERT_TRUE(allocations == 0 || std::max(net.uDegree(), net.vDegree()) > 15) << uv;
  }
}

/// Whether the line from `point` meets the surface at `uv` at a right angle, in each direction that is not at its end.
bool isFoot(Gk_BSSurface3 const& surface, KOVAPoint3D const& point, KOVAPoint2D const& uv) {
  Gk_Flat3 const frame = frameAt(surface, uv, 2);
  auto const isSquare = [&](int axis) {
    return surface.net().span()[axis].isBoundary(uv[axis]) ||
           std::abs((frame.elem(0, 0) - point) * frame.elem(1 - axis, axis).Normalize()) < 1e-7;
  };
  return isSquare(0) && isSquare(1);
}

TEST(BSplineSurface, FoldsPeriodicDirectionsAndContinuesTheOthers) {
  for (NetForm const& form : netForms()) {
    Net const net = form.net();
    Gk_BSSurface3 const surface(net);
    Gk_Span const ranges(surface.uPrincipalRange(), surface.vPrincipalRange());
    for (int const axis : {0, 1}) {
      Gk_Domain const domain = net.span()[axis];
      EXPECT_TRUE(net.isPeriodicAlong(axis) ? ranges[axis].isSame(domain) : ranges[axis].isUnbounded()) << form;
      for (double const fraction : {-0.05, 1.05}) {
        KOVAPoint2D outside = randomParameters(net.span(), 1)[0];
        outside[axis] = domain.locate(fraction);
        KOVAPoint2D same = outside;
        if (net.isPeriodicAlong(axis)) same[axis] = domain.locate(fraction - std::floor(fraction));
        EXPECT_THAT(surface.eval(outside, nullptr), IsNear(oracle::point(net, same), 1e-12)) << form;
        EXPECT_THAT(frameAt(surface, outside, 3).elem(0, 0), IsNear(oracle::point(net, same), 1e-12)) << form;
      }
    }
  }
}

TEST(BSplineSurface, ItsPolesAreItsCollapsedEdges) {
  Net const both = netOf(clamped(3, {1, 2, 4}), even(2, 6), ball);
  Net const end = netOf(clamped(3, {1, 2, 4}), even(2, 6), [](double s, double t) { return ball(0.5 + s / 2, t); });
  for (auto const& [net, count] : std::vector<std::pair<Net, int>>{
           {both, 2}, {both.transpose(), 2}, {end, 1}, {end.transpose(), 1}, {netForms()[0].net(), 0}, {{}, 0}}) {
    Gk_BSSurface3 const surface(net);
    KOVADynamicArray<Gk_SurfacePole> const poles = surface.getPoles();
    ASSERT_EQ(poles.size(), count);
    for (Gk_SurfacePole const& pole : poles) {
      EXPECT_EQ(pole.isAlongU(), net.uDegree() == 2);
      EXPECT_EQ((pole.end() - pole.start())[pole.isAlongU() ? 0 : 1], 1);
      EXPECT_THAT(surface.eval((pole.start() + pole.end()) / 2, nullptr), IsNear(pole.pole(), 1e-14));
    }
    EXPECT_TRUE(poles.empty() || poles.back().pole() == KOVAPoint3D(0, 0, 1));
  }
}

TEST(BSplineSurface, GivesItsWholeNetAndItsBoxWhateverIsAsked) {
  Gk_Span const part({0, 0.1}, {0, 0.1});
  auto const sheet = [](double s, double t) { return KOVAPoint3D(s + 1, -2 * t, s * t); };
  for (double const slope : {0.0, 1.0}) {
    Net const net = netOf(even(2, 2), clamped(1, {2, 5}), sheet, [&](double, double t) { return 2 + slope * t; });
    Gk_BSSurface3 const surface(net);
    Gk_SurfApproxInfoHandle record;
    EXPECT_EQ(fingerprintOf(surface.bspline(part, nullptr, &record)), fingerprintOf(net));
    EXPECT_TRUE(record->getSpan().IsSameAs(net.span(), 0) && record->getOriginalSpan().IsSameAs(net.span(), 0));
    EXPECT_EQ(record->form, slope == 0 ? Gk_ApproxInfo::Form::Polynomial : Gk_ApproxInfo::Form::Rational);

    KOVABox3D box;
    box.ExtendTo({9, 9, 9});
    EXPECT_TRUE(surface.GetBoundingBox(part, box).IsSuccess());
    EXPECT_THAT(box.low(), IsNear(KOVAPoint3D(1, -2, 0), 1e-15));
    EXPECT_THAT(box.high(), IsNear(KOVAPoint3D(2, 0, 1), 1e-15));
    EXPECT_EQ(textOf([&](auto& out) { surface.dump(out); }), textOf([&](auto& out) { net.dump(out); }));
  }
}

TEST(BSplineSurface, SnapsToAPointAndKeepsItsWeights) {
  Net const net = knotForm("rational periodic unclamped").net(knotForm("rational clamped"));
  Net const before = net.Copy();
  KOVAPoint2D const inside = randomParameters(net.span(), 1)[0];
  KOVAPoint3D const point(1, 2, 3);
  EXPECT_TRUE(Gk_BSSurface3(net).snapToPoint(point, inside + KOVAPoint2D(2 * net.span()[0].length(), 0)));
  EXPECT_THAT(oracle::point(net, inside), IsNear(point, 1e-12));
  for (int i = 0; i < net.uSize(); ++i)
    for (int j = 0; j < net.vSize(); ++j)
      EXPECT_EQ(net.controlPoint(i, j).GetWeight(), before.controlPoint(i, j).GetWeight());
}

TEST(BSplineInversion, FindsEveryPointOverEveryKnotForm) {
  for (NetForm const& form : netForms()) {
    SCOPED_TRACE(form);
    expectInversionFinds(form.net(), probesOf(form.net()), 1e-9);
  }
}

TEST(BSplineInversion, FindsEveryPointOfHardSurfaces) {
  for (auto const& [name, net] : hardNets()) {
    SCOPED_TRACE(name);
    expectInversionFinds(net, randomParameters(net.span(), 200), name == "0.001 across" ? 1e-10 : Gk_Def::FuzzPos);
    expectInversionFinds(net, probesOf(net), Gk_Def::FuzzPos);
  }
}

TEST(BSplineInversion, FindsAPointBesideAFootAlmostAsNear) {
  std::vector<KOVAPoint2D> parameters;
  for (double const u : {0.0, -1.0, -250.0, -500.0})
    for (double const v : {3249.9999, 3249.999, 3249.99, 3249.9, 0.001, 0.01}) parameters.emplace_back(u, v);
  expectInversionFinds(creasedAtItsSeam(), parameters, Gk_Def::FuzzPos);
}

TEST(BSplineInversion, GivesAFootForAPointOffTheSurface) {
  for (Net const& net : {netOf(even(3, 5), even(3, 5), wave), netOf(even(3, 3), even(3, 6), ball)}) {
    Gk_BSSurface3 const surface(net);
    for (KOVAPoint2D const& uv : randomParameters(net.span(), 100)) {
      Gk_Flat3 const frame = frameAt(surface, uv, 2);
      for (double const height : {1e-5, -0.01, 0.3, -5.0}) {
        KOVAPoint3D const point = frame.elem(0, 0) + height * frame.normal();
        KOVAPoint2D const found = surface.invert(point, nullptr);
        EXPECT_TRUE(isFoot(surface, point, found)) << uv << " at " << height << " gives " << found;
        EXPECT_LE(surface.eval(found, nullptr).DistanceTo(point), 2 * std::abs(height)) << uv;
      }
    }
  }
}

TEST(BSplineInversion, TheBoundedIterationCrossesASeamAndStopsAtAnEnd) {
  Net const net = knotForm("periodic unclamped").net(knotForm("unclamped"));
  Gk_BSSurface3 const surface(net);
  auto const at = [&](double u, double v) { return KOVAPoint2D(net.span()[0].locate(u), net.span()[1].locate(v)); };
  auto const refined = [&](KOVAPoint2D const& goal, KOVAPoint2D const& start) {
    return surface.invertNewtonBounded(surface.eval(goal, nullptr), nullptr, start);
  };
  EXPECT_THAT(refined(at(0.995, 0.5), at(0.005, 0.5)), IsNear(at(0.995, 0.5), 1e-10));
  EXPECT_THAT(refined(at(0.005, 0.5), at(2.995, 0.5)), IsNear(at(0.005, 0.5), 1e-10));
  EXPECT_EQ(refined(at(0.3, 1.02), at(0.3, 0.97))[1], net.span()[1].high());
  EXPECT_EQ(refined(at(0.3, -0.02), at(0.3, -0.02))[1], net.span()[1].low());
}

TEST(BSplineInversion, TheBoundedIterationEndsNoFartherThanItsStart) {
  Gk_BSSurface3 const surface(hardNets().front().second);
  Gk_Span const span = surface.net().span();
  KOVAPoint3D const point(0.2, 0.9, 0.4);
  Gk_Flat3 frame(3);
  for (KOVAPoint2D const& start : randomParameters(span, 500)) {
    KOVAPoint2D const found = surface.invertNewtonBounded(point, &frame, start);
    EXPECT_EQ(frame.elem(0, 0), frameAt(surface, found, 3).elem(0, 0));
    // A foot that the iteration settles on is no answer where it lies farther than a place on the way to it.
    EXPECT_LE(frame.elem(0, 0).DistanceTo(point), surface.eval(span.stick(start), nullptr).DistanceTo(point) + 1e-14);
  }
}

TEST(BSplineInversion, EndsOnNetsWithoutAProperShape) {
  Net const onePoint = netOf(even(2, 2), even(2, 2), [](double, double) { return KOVAPoint3D(1, 1, 1); });
  Net const throughInfinity = netOf(even(1, 1), even(2, 1), wave, [](double s, double t) { return s - t + 0.1; });
  for (Net const& net : {Net(), onePoint, throughInfinity}) {
    KOVAPoint2D found;
    // The empty net holds no surface, and says so.
    EXPECT_THAT(reportsOf([&] {
                  found = Gk_BSSurface3(net).invert({5, -3, 2}, nullptr);
                }),
                testing::SizeIs(net.isConsistent() ? 0 : 1));
    EXPECT_EQ(found, net.span().stick(found));
  }
}

/// A net whose knots run from the most negative number, so that the sums of the knots that average them for the
/// first guess overflow, and whose points lie at 1e160: a point near the origin still inverts to a parameter of the
/// net's rectangle.
TEST(BSplineInversion, AnswersAParameterWhereTheSumsOfItsKnotsOverflow) {
  double const most = std::numeric_limits<double>::max();
  std::vector<double> coordinates;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      coordinates.insert(coordinates.end(), {(j - 10.5 + 0.1 * i) * 1e159, 1e159 + 8e158 * j, 2e159});
  std::vector<double> const weights(16, 1.0);
  std::array<double, 2> const u{-0.1, 0.8};
  std::array<double, 2> const v{-most, 3.3e-7};
  std::array<int, 2> const ends{3, 3};
  Net const net(3, 3, 4, 4, coordinates.data(), weights.data(), 2, u.data(), ends.data(), 2, v.data(), ends.data(), 0,
                0, false);
  ASSERT_TRUE(net.isConsistent());
  KOVAPoint2D const found = Gk_BSSurface3(net).invert({1e-160, -0.04, -0.04}, nullptr);
  EXPECT_TRUE(std::isfinite(found[0]) && std::isfinite(found[1])) << found;
  EXPECT_EQ(found, net.span().stick(found));
}

/// A net on which a foot found locally is often not the nearest point, with points where it is not.
struct ManyFeet {
  std::string name;
  Net net;
  std::vector<KOVAPoint3D> points;  ///< Beside random ones round the net.
};

std::vector<ManyFeet> netsOfManyFeet() {
  std::mt19937 engine(5);
  auto const random = [&] { return std::uniform_real_distribution<double>()(engine); };
  auto const s = [](double s, double t) { return KOVAPoint3D(s, t, 0.25 * std::sin(KOVA2PI * s)); };
  auto const u = [](double s, double t) {
    return KOVAPoint3D(std::cos(KOVA2PI / 2 * s), t, -std::sin(KOVA2PI / 2 * s));
  };
  auto const spiral = [](double s, double t) {
    double const radius = 1 - 0.5 * s;
    return KOVAPoint3D(radius * std::cos(9 * s), radius * std::sin(9 * s), t * (1 + s));
  };
  // Rows that go out and come back 0.05 beside themselves.
  auto const fold = [](double s, double t) {
    double const angle = KOVA2PI / 2 * s;
    return KOVAPoint3D(std::sin(angle) * (1 + 0.2 * t), 0.025 * (1 - std::cos(angle)), t);
  };
  auto const crumpled = [&](double, double) { return KOVAPoint3D{random(), random(), random()}; };
  KOVAPoint3D const pole(0.27127127127127126, 0.79479479479479476, 0.88688688688688688);
  KOVAPoint3D const otherPole(0.74774774774774777, 0.14914914914914915, 0.91391391391391397);
  std::vector<KOVAPoint3D> const nearTheMiddleOfU{{0.02, 0.5, -0.05}, {-0.03, 0.3, -0.2}, {0.1, 0.7, -0.3}};
  return {
      {"S", netOf(even(3, 4), even(2, 1), s), {{0.5, 0.5, 0.3}, {0.5, 0.5, -0.3}, {0.3, 0.5, -0.2}, {0.7, 0.4, 0.2}}},
      {"U", netOf(even(3, 6), even(1, 1), u), nearTheMiddleOfU},
      {"rational U", netOf(even(2, 1), even(1, 1), u, [](double s, double) { return s == 0.5 ? 0.7 : 1; }),
       nearTheMiddleOfU},
      {"spiral", netOf(even(3, 12), even(2, 2), spiral), {{0.1, 0.1, 0.5}, {-0.6, 0.2, 1}}},
      {"fold", netOf(even(3, 8), even(2, 2), fold), {{0.5, 0.02, 0.5}, {0.9, 0.03, 0.2}, {0.2, 0.026, 0.9}}},
      {"periodic", knotForm("periodic unclamped").net(knotForm("periodic clamped")), {{0, 0, 0.1}, {0.3, 0, 0}}},
      {"degree 9", netOf(even(9, 1), even(9, 1), crumpled), {{0.5, 0.5, 0.5}, {2, -1, 0.5}}},
      // The first and last columns collapse, and the nearest point is the first pole.
      {"poles",
       netOfRows(even(1, 1), even(2, 1),
                 {{pole, {0.041041041041041039, 0.68368368368368371, 0.16116116116116116}, otherPole},
                  {pole, {0.69169169169169165, 0.83183183183183185, 0.37137137137137138}, otherPole}}),
       {{0.29528711148771253, 0.67385778301310839, 0.89778394213928092}, {0.3, 0.8, 1}}},
      // u and v run nearly alike. The point's foot within the patch lies at the bottom of a long, shallow valley,
      // whose cells close in only slowly, and its nearest point lies on an edge, 4e-4 nearer.
      {"shallow valley",
       netOfRows(clamped(1, {0, 0.5}), clamped(1, {0, 0.5}),
                 {{{2.7512702792713712, 0.7947945947948748, 3.3668858948869866},
                   {0.041040545041338646, 0.68368368368372368, 0.16116066516145874}},
                  {{0.69169119569198922, 0.83183183183187182, 0.37137087537166896},
                   {0.74774774774784702, 0.14914914914914915, 0.91391391391401322}}}),
       {{2.2424850976134008, 0.90122061073968307, 2.7748468652314271}}},
  };
}

/// Expects every point to invert no farther than the nearest point of the net, which the oracle finds from
/// `perSpan` samples in each span each way.
void expectNearest(Net const& net, std::vector<KOVAPoint3D> const& points, int perSpan = 8) {
  Gk_BSSurface3 const surface(net);
  oracle::SurfaceNearest const nearest(net, perSpan);
  for (KOVAPoint3D const& point : points) {
    KOVAPoint2D const found = surface.invert(point, nullptr);
    ASSERT_EQ(found, net.span().stick(found));
    oracle::SurfaceNearest::Answer const expected = nearest(point);
    EXPECT_LE(nearest.point(found).DistanceTo(point), expected.distance + Gk_Def::FuzzPos)
        << point << " gives " << found << " where " << expected.uv << " is nearer";
  }
}

TEST(BSplineInversion, FindsTheNearestPointWhereALocalFootIsNot) {
  for (auto const& [name, net, special] : netsOfManyFeet()) {
    SCOPED_TRACE(name);
    KOVABox3D box;
    Gk_BSSurface3(net).GetBoundingBox({}, box);
    std::mt19937 engine(11);
    std::vector<KOVAPoint3D> points = special;
    for (int k = 0; k < 60; ++k) {
      KOVAPoint3D point;
      for (int c = 0; c < 3; ++c) {
        double const low = box.low()[c];
        double const high = box.high()[c];
        point[c] = std::uniform_real_distribution<double>(low - 0.2 * (high - low), high + 0.2 * (high - low))(engine);
      }
      points.push_back(point);
    }
    expectNearest(net, points, 32);
  }
}

/// Quartic, closed along a long v, and all but collapsed onto a segment through the origin: its first and last
/// columns lie on the segment, and the columns between them lie within `noise` of the origin. Both derivatives run
/// nearly along the segment everywhere, each place of it is passed twice, and the distance from a point beside it is
/// all but flat over the whole rectangle.
Net needleNet(double noise, std::mt19937& engine) {
  auto const random = [&] { return std::uniform_real_distribution<double>(-noise, noise)(engine); };
  std::vector<double> const along{0.43, 1.13, 1.11, 0.54, 0.027};
  KOVAPoint3D const direction(2.3, -5.3, 2.15);
  std::vector<std::vector<KOVAPoint3D>> rows;
  for (double const share : along) {
    std::vector<KOVAPoint3D> row(5, share * direction);
    for (int j = 1; j < 4; ++j) row[j] = {random(), random(), random()};
    rows.push_back(row);
  }
  Gk_Partition const u(4, {{-1, 4}, {-0.5, 3}, {0.5, 1}}, Gk_Def::FuzzKnot);
  Gk_Partition const v(4, {{300, 4}, {800, 4}}, Gk_Def::FuzzKnot);
  return netOfRows(u, v, rows, true);
}

// A bicubic patch of random points within 1e-6 of one point: its cells are soon specks smaller than the search's
// margin, and a speck may only be given up where its corners, less its diameter, lie no nearer than the best foot less
// that margin. Giving one up as soon as its corners alone do left a point 5.3e-7 nearer than the answer.
TEST(BSplineInversion, GivesUpASpeckOnlyWhereItsCornersShowItHoldsNothingNearer) {
  Net const net = netOfRows(clamped(3, {0, 1}), clamped(3, {0, 1}),
                            {{{1.4999998890727635, 1.4999998343986483, 1.4999990371710643},
                              {1.4999991639024075, 1.5000001897785247, 1.499999113388131},
                              {1.4999993324081204, 1.5000001308240827, 1.4999992689455395},
                              {1.4999994743341876, 1.4999995032782825, 1.5000008179233184}},
                             {{1.5000006484569157, 1.4999993957226541, 1.5000002180997447},
                              {1.4999996581854875, 1.4999991182136361, 1.5000004585408699},
                              {1.4999996520272401, 1.5000002157163583, 1.500000262392891},
                              {1.4999998530515539, 1.499999553332958, 1.50000093818793}},
                             {{1.4999991831312005, 1.5000001195642059, 1.5000008325027974},
                              {1.4999998365777241, 1.4999996932146946, 1.5000003243669056},
                              {1.4999997145111383, 1.4999996984304063, 1.4999996149435653},
                              {1.4999993127514759, 1.5000003850178039, 1.4999990033605921}},
                             {{1.4999992224983028, 1.5000003957493657, 1.5000008994466623},
                              {1.5000000054693523, 1.4999990148147908, 1.5000008977848596},
                              {1.5000003244047495, 1.5000008915665937, 1.5000001768128497},
                              {1.4999996511911218, 1.4999992482582116, 1.5000003759149776}}});
  KOVAPoint3D const point(1.499998771788017, 1.50000089209037, 1.4999989493948387);
  oracle::SurfaceNearest const nearest(net, 64);
  KOVAPoint2D const found = Gk_BSSurface3(net).invert(point, nullptr);
  EXPECT_LE(nearest.point(found).DistanceTo(point), nearest(point).distance + Gk_Def::FuzzPos / 2) << found;
}

TEST(BSplineInversion, FindsTheNearestPointOfANetAllButCollapsedOntoASegment) {
  std::mt19937 engine(5);
  for (double const noise : {1e-3, 1e-4}) {
    for (int k = 0; k < 20; ++k) {
      SCOPED_TRACE(testing::Message() << noise << " " << k);
      Net const net = needleNet(noise, engine);
      expectNearest(net, {{1.2558302542264754, -2.4176423086019545, 0.30672629802127283}, {0.3, -1.2, 0.9}}, 32);
    }
  }
}

/// Nets on which the search for the nearest point runs out of budget, with points of theirs.
std::vector<std::pair<std::string, std::pair<Net, std::vector<KOVAPoint2D>>>> netsBeyondTheBudget() {
  std::mt19937 engine(7);
  std::vector<std::pair<std::string, std::pair<Net, std::vector<KOVAPoint2D>>>> nets;
  for (int k = 0; k < 3; ++k) {
    Net const net = tangledNet(engine);
    nets.push_back({"tangled", {net, randomParameters(net.span(), 60)}});
  }
  for (double const angle : {1e-3, 1e-6, 1e-9}) {
    for (int const spanCount : {2, 4}) {
      Net const net = sliverNet(angle, spanCount, engine);
      nets.push_back({"sliver " + std::to_string(angle), {net, randomParameters(net.span(), 100)}});
    }
  }
  Net const leaping = leapingNet();
  nets.push_back({"leaping", {leaping, gridOver({{0.3, 0.55}, leaping.span()[1]}, 12)}});
  return nets;
}

TEST(BSplineInversion, FindsEveryPointAndNoWorseAFootWhereTheBudgetRunsOut) {
  std::mt19937 engine(3);
  for (auto const& [name, shape] : netsBeyondTheBudget()) {
    SCOPED_TRACE(name);
    auto const& [net, parameters] = shape;
    expectInversionFinds(net, parameters, Gk_Def::FuzzPos);
    // Points beside the surface and round it invert no farther than the local search takes them; where the search
    // is not cut short by its budget, to the nearest point.
    Gk_BSSurface3 const surface(net);
    KOVABox3D box;
    surface.GetBoundingBox({}, box);
    double const size = box.high().DistanceTo(box.low());
    std::vector<KOVAPoint3D> points;
    for (KOVAPoint2D const& uv : randomParameters(net.span(), 12)) {
      Gk_Flat3 const frame = frameAt(surface, uv, 2);
      if (!frame.hasNormal()) continue;
      for (double const lift : {-0.1, 1e-3, 0.02}) points.push_back(frame.elem(0, 0) + lift * size * frame.normal());
    }
    for (int k = 0; k < 12; ++k) {
      KOVAPoint3D point;
      for (int c = 0; c < 3; ++c)
        point[c] =
            std::uniform_real_distribution<double>(box.low()[c] - 0.2 * size, box.high()[c] + 0.2 * size)(engine);
      points.push_back(point);
    }
    for (KOVAPoint3D const& point : points) {
      double const found = surface.eval(surface.invert(point, nullptr), nullptr).DistanceTo(point);
      double const local = surface.eval(kova::localFootOnNet(surface, point), nullptr).DistanceTo(point);
      EXPECT_LE(found, local + Gk_Def::FuzzPos / 2) << point;
    }
    if (name != "tangled") expectNearest(net, points);
  }
}

/// A net of degree 9 by 1 whose weights pass through zero and run from -2e16 to 3e9, so that its patches' corners,
/// got by halving, stray far from the surface's own points where the weights cancel; with a point 1e16 away.
Net netThroughZeroWeights() {
  std::vector<std::vector<std::array<double, 4>>> const rows{
      {{-8.6380880776165491e+19, -4.0953003780283507e+19, -4.4160057514956177e+19, -24853727809754756},
       {4321456770.827343, 2161103859.2983494, -2474746126.3911567, 11993.25050582923}},
      {{2.960004488538156e+18, 1.3593669315276792e+18, 2.2451252369491292e+18, 1280251911246334.8},
       {-212455572.07986468, -112837444.13636503, -6936367.9076595604, -88158.711236663628}},
      {{-2.7326810673012525e+17, -92337590697855424, -3.3549938051889779e+17, -122533592597480.05},
       {21194871.578594588, 8287243.1636498496, 16282735.610640848, 11424.837829587996}},
      {{48459906904058920, 6341757768388865, 88285771645488992, 21114011564526.504},
       {-3723750.6227314249, -1003977.375955848, -7206827.3544466253, -2476.6148195272253}},
      {{-8479676230872908, 1966346683335756.5, -22883941886581952, -3950415874817.502},
       {606425.0645597144, -252.1355738772836, 2505217.4599717818, 573.26090796311814}},
      {{1446491402224527.2, -1051790300179921.8, 5488893419983323, 991900468995.80811},
       {-73488.894000177752, 89380.649376270114, -698489.02882413915, -137.67654270078071}},
      {{-221511346872710.31, 235982509809389.22, -1081072349953790.8, -299499292462.44843},
       {-3169.3933175938691, -45943.347131972791, 148922.85060671478, 31.912402066066047}},
      {{17112093571873.352, 3956943317041.8906, 168055300336689.47, 79253371781.620026},
       {7592.0456576696815, 13920.759390020647, -22281.295724553376, -3.3606102102102069}},
      {{14255280867234.574, -11453588607400.59, -25886021517724.59, -16474474475.364437},
       {-1593.3449365281197, -1873.0272214156093, 3602.2549877204528, 1.8557757757757756}},
      {{-1574523472072.874, 3965304645518.4502, -455927398333.65771, -78078076.337337494},
       {610.91722352983618, 874.24361298235169, 612.67273279285303, 1.7537537537537538}},
      {{3864344826802.3643, 8667712759356.4854, -4185458731695.5303, 3237237238.8658648},
       {852.5201878555232, 109.01792683574467, 1007.3256439622808, 1.0890890890890892}},
      {{-1889018146322.0703, -682129576422.57666, -2072108144082.9521, -786786785.64364433},
       {1269.1720749778808, 715.58345131918713, 442.61578896213535, 1.2742742742742743}},
  };
  KOVAPolygonNetWeight3D net;
  for (auto const& points : rows) {
    KOVAPolygonWeight3D row;
    for (auto const& [x, y, z, w] : points) row.add({{x, y, z}, w, false});
    net.add(row);
  }
  return {Gk_Partition(9, {{-1.5840000000000003, 9}, {0.2, 1}, {0.4, 1}, {0.6000000000000001, 9}}, Gk_Def::FuzzKnot),
          Gk_Partition(1, {{-3e9, 1}, {0.5, 1}}, Gk_Def::FuzzKnot), net, false, false};
}

// The answer is a place of the surface at the distance that the search takes it for, though the corners of the
// halved patches stray far from the surface's points where the weights cancel.
/// A rational net of degree 4 each way, periodic both ways, whose points lie within some 1e-4 of the line x = y = z,
/// up to 2e4 along it: its derivatives run parallel to within 3e-9 to 3e-7 all over, so that its points move across
/// the line about a hundred million times slower than along it. Its first and last rows may count as poles, as a
/// tolerance wider than the net claims them, which makes the search start elsewhere.
Net netAlongALine(bool arePolesClaimed) {
  // The weighted coordinates and the weight of 4 rows of 6 points; the net repeats 1 row and 3 columns.
  constexpr std::array<std::array<double, 4>, 24> points{{
      {113.69403347945926, 113.69500376982172, 113.69432830827634, 14.237237237237236},
      {27.950032004609852, 27.950278871687953, 27.949870396065641, 6.7187187187187183},
      {7957.6986155356772, 7957.6982471862311, 7957.6983571839064, 6.5735735735735732},
      {34218.190264811448, 34218.190387460745, 34218.190593138344, 22.51051051051051},
      {43622.339082057952, 43622.338884813616, 43622.338632972678, 20.855855855855857},
      {1704.7075660056951, 1704.7075922849531, 1704.7064177933464, 19.752752752752752},
      {156.11706117729429, 156.1169598059019, 156.11668919658177, 8.083083083083082},
      {107.41280861022986, 107.41132973497298, 107.41098388874282, 25.81981981981982},
      {17944.850067169318, 17944.850703755517, 17944.84963269782, 26.487487487487485},
      {76805.935562236758, 76805.935695214474, 76805.936708047258, 15.108108108108109},
      {97928.37158757537, 97928.371783357754, 97928.371634999639, 4.9769769769769763},
      {3677.4906436214524, 3677.490733979444, 3677.4907031651605, 6.8638638638638634},
      {133.6051513488747, 133.60519710972514, 133.60507458177014, 1.6966966966966965},
      {87.848424985054947, 87.848562211631517, 87.848168741233479, 21.117117117117118},
      {18536.127076153578, 18536.125314422312, 18536.125052783897, 26.661661661661661},
      {79356.880148879631, 79356.879450248307, 79356.880167419149, 17.45945945945946},
      {101247.99757625877, 101247.99823114552, 101247.99737437589, 23.642642642642642},
      {3797.3507179681442, 3797.3501898647069, 3797.3507556733302, 6.6316316316316319},
      {76.273712367547461, 76.27386785430302, 76.273731543746621, 4.3673673673673674},
      {98.47506512000453, 98.47461915519213, 98.476401208886003, 23.671671671671671},
      {8498.7191485132425, 8498.7187500745822, 8498.719146696938, 9.2732732732732739},
      {36471.202416761429, 36471.202888957218, 36471.201646196074, 16.095095095095097},
      {46496.813288382364, 46496.812766224604, 46496.813520963093, 12.698698698698699},
      {1751.8742602904154, 1751.8743760111943, 1751.8746108974897, 5.035035035035035},
  }};
  KOVAPolygonNetWeight3D rows;
  for (int i = 0; i < 5; ++i) {
    KOVAPolygonWeight3D row;
    for (int j = 0; j < 9; ++j) {
      auto const& [x, y, z, w] = points[6 * (i % 4) + j % 6];
      row.add(KOVAWeightPoint3D(KOVAPoint3D(x, y, z), w, false));
    }
    rows.add(row);
  }
  Gk_Partition const u(4, {{0, 4}, {1750, 4}}, Gk_Def::FuzzKnot);
  Gk_Partition const v(4, {{-1450, 2}, {300, 2}, {2050, 2}, {3800, 2}, {5550, 2}, {7300, 2}}, Gk_Def::FuzzKnot);
  Net net(u, v, rows, true, true);
  if (arePolesClaimed) net.setPoles(false, 1e300);
  return net;
}

// Across the line, Newton's system is singular to the test of its determinant, whose terms cancel to their rounding,
// though the tangent plane is known: steps within it must still cross the narrow way to the point.
TEST(BSplineInversion, FindsEveryPointOfANetAllButOnALine) {
  for (bool const arePolesClaimed : {false, true}) {
    SCOPED_TRACE(arePolesClaimed);
    Net const net = netAlongALine(arePolesClaimed);
    expectInversionFinds(net, gridOver(net.span(), 20), Gk_Def::FuzzPos);
  }
}

/// A bicubic patch that all but folds onto the z axis: its points lie within 1e-7 of it, and run up and down it so
/// that sheet after sheet passes within `FuzzPos` of a point beside the axis.
Net patchFoldedOntoAnAxis() {
  constexpr std::array<std::array<double, 3>, 16> points{{
      {-6.5663132383593402e-08, -3.4747548083435871e-08, -5.9525080920877578},
      {-6.7396393230807677e-08, -5.1648734426811924e-08, 8.1918773036261694},
      {-1.2039766712138277e-08, 5.2837890931485915e-08, -3.4641498746407806},
      {-1.8217277486860773e-08, -2.3649237841150381e-08, 8.3209635422562016},
      {6.4253940112112296e-08, -6.6427824438924057e-08, -7.8072971515558054},
      {-9.0279591046680115e-08, 6.5467314857267224e-08, -6.5443568545483499},
      {-5.1860302862536528e-08, -4.5576328753050173e-09, -6.6437548359995819},
      {-6.0455575923423873e-08, 7.0347329342431972e-08, 5.5261034902932327},
      {-8.9303902840745348e-08, 9.8596604592173517e-08, 8.9900709656708813},
      {-4.4076160223892786e-08, -7.8124502888928083e-08, -3.3670875266610434},
      {-2.8618363137046798e-09, 5.1008829951799268e-08, -3.071870475751254},
      {-6.4849026927773149e-08, -7.1522574608524723e-08, -3.4651702609046318},
      {-2.6648290150710072e-08, -1.7865107291514848e-08, 3.7668439296939771},
      {5.9270015650386005e-08, -5.4994718036629119e-08, 9.1725562881136256},
      {-2.9299674486689795e-09, 9.6864975332393413e-08, -7.4021795638185361},
      {8.6570672957347742e-08, -9.0399498558275982e-08, 3.963225694735002},
  }};
  KOVAPolygonNetWeight3D rows;
  for (int i = 0; i < 4; ++i) {
    KOVAPolygonWeight3D row;
    for (int j = 0; j < 4; ++j) {
      auto const& [x, y, z] = points[4 * i + j];
      row.add({{x, y, z}, 1, false});
    }
    rows.add(row);
  }
  Gk_Partition const knots(3, {{0, 3}, {1, 3}}, Gk_Def::FuzzKnot);
  return {knots, knots, rows, false, false};
}

// A foot within `FuzzPos` of the point is not yet the nearest: another sheet may pass nearer by most of `FuzzPos`.
TEST(BSplineInversion, FindsTheNearestOfTheSheetsOfAPatchFoldedOntoAnAxis) {
  Gk_BSSurface3 const surface(patchFoldedOntoAnAxis());
  for (KOVAPoint3D const& point : {KOVAPoint3D(-8.1979139363916361e-08, -5.3342290087302576e-08, 2.2083342669084391),
                                   KOVAPoint3D(1.2815438590089223e-08, -9.6629605145750358e-09, 5.1742492777204951),
                                   KOVAPoint3D(5.1744274617548266e-09, -4.0697739625149786e-08, 5.9506047198403031),
                                   KOVAPoint3D(-7.7702012270614434e-08, -5.8574562201487518e-08, 1.8454185498012734)}) {
    double const found = surface.eval(surface.invert(point, nullptr), nullptr).DistanceTo(point);
    double const local = surface.eval(kova::localFootOnNet(surface, point), nullptr).DistanceTo(point);
    EXPECT_LE(found, local + Gk_Def::FuzzPos / 2) << point;
    // Some sheet passes within 1.4e-7 of each of these points: the answer lies within the margin of the nearest.
    EXPECT_LE(found, 1.4e-7 + Gk_Def::FuzzPos / 2) << point;
  }
}

TEST(BSplineInversion, AnswersAPlaceOfTheSurfaceWhereItsWeightsPassThroughZero) {
  Net const net = netThroughZeroWeights();
  Gk_BSSurface3 const surface(net);
  KOVAPoint3D const point(-6805694047898603, 6052329965228343, -4129386215693076.5);
  Gk_Flat3 frame(2);
  KOVAPoint2D const found = surface.invert(point, &frame);
  KOVAPoint3D const onSurface = surface.eval(found, nullptr);
  EXPECT_LE(frame.elem(0, 0).DistanceTo(onSurface), 1e-12 * point.Length());
  double const local = surface.eval(kova::localFootOnNet(surface, point), nullptr).DistanceTo(point);
  EXPECT_LE(onSurface.DistanceTo(point), local * (1 + 1e-12));
}

/// A net of degree 2 by 1 with a crease along v = 1.5, where its last row turns from a slanted segment to a single
/// point: at the knot the evaluation gives the derivatives of the span above it, along which the row does not move.
Net netCreasedAlongAKnot() {
  std::vector<std::vector<std::array<double, 3>>> const rows{
      {{1, 0, 0}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}},
      {{1, 0, 1}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}},
      {{1, 0, 0}, {0, 1, 1}, {0, 0, 1}, {0, 1, 1}},
      {{1, 0, 1}, {1, 1, 0}, {0, 1, 1}, {0, 1, 1}},
  };
  KOVAPolygonNetWeight3D net;
  for (auto const& points : rows) {
    KOVAPolygonWeight3D row;
    for (auto const& [x, y, z] : points) row.add({{x, y, z}, 1, false});
    net.add(row);
  }
  return {Gk_Partition(2, {{-0.001, 2}, {0.001, 1}, {0.003, 2}}, Gk_Def::FuzzKnot),
          Gk_Partition(1, {{0, 1}, {0.75, 1}, {1.5, 1}, {2.25, 1}}, Gk_Def::FuzzKnot), net, false, false};
}

// The descent from the control net stops on the crease, at the corner of the last row's slanted segment, whose
// derivatives there are those of the span where the row stands still. The nearest point lies on the segment, just
// below the knot, where the span's own derivatives slope toward it; the slope of the frame must not rule it out. With
// v reversed, the span that gives the derivatives on the knot is the one that holds the nearest point.
TEST(BSplineInversion, FindsTheNearestPointBesideAFootOnACrease) {
  KOVAPoint3D const point(6.5863436218595951e-12, 1.0000000012340862, 0.94803847577293365);
  // The point's distance from the slanted segment (1 - s, 1, s), where it is least.
  double const across = 1 - point[0] - point[2];
  double const nearest = std::sqrt(across * across / 2 + (1 - point[1]) * (1 - point[1]));
  Net reversed = netCreasedAlongAKnot().Copy();
  reversed.reverseV();
  for (Net const& net : {netCreasedAlongAKnot(), reversed}) {
    SCOPED_TRACE(net.vKnots().value(0));
    Gk_BSSurface3 const surface(net);
    double const found = surface.eval(surface.invert(point, nullptr), nullptr).DistanceTo(point);
    EXPECT_NEAR(found, nearest, 1e-12);
    double const local = surface.eval(kova::localFootOnNet(surface, point), nullptr).DistanceTo(point);
    EXPECT_LE(found, local + Gk_Def::FuzzPos / 2);
  }
}

/// A surface that counts its evaluations.
class CountedSurface final : public kova::SurfaceView {
 public:
  explicit CountedSurface(Gk_BaseSurface3 const& surface) : SurfaceView(surface) {}

  int count() const { return _count; }
  KOVAPoint3D eval(KOVAPoint2D const& uv, Gk_Flat3* frame) const override {
    ++_count;
    return viewed().eval(uv, frame);
  }

 private:
  mutable int _count = 0;
};

// Far out on the net whose weights pass through zero, v runs to -3e9 and the points lie 1e16 from the target, where
// steps gain no more than rounding long before they run out. A descent ends there, at a place that no place beside it
// is nearer than, and no farther than its start.
TEST(BSplineInversion, ADescentFarOutEndsWhereItsStepsGainOnlyRounding) {
  Net const net = netThroughZeroWeights();
  Gk_BSSurface3 const surface(net);
  KOVAPoint3D const point(-6805694047898603, 6052329965228343, -4129386215693076.5);
  for (KOVAPoint2D const& start : {KOVAPoint2D(0.2, -3e9), KOVAPoint2D(0.5777777777777777, -3e9),
                                   KOVAPoint2D(-0.246, -2.25e9), KOVAPoint2D(0.2, 0.5)}) {
    SCOPED_TRACE(testing::Message() << start);
    CountedSurface const counted(surface);
    kova::Foot const foot = kova::descendToFoot(counted, point, start, kova::limitsOf(net));
    EXPECT_LE(foot.distance, surface.eval(start, nullptr).DistanceTo(point));
    EXPECT_NEAR(foot.distance, surface.eval(foot.uv, nullptr).DistanceTo(point), 1e-14 * point.Length());
    // Along the foot's own line of v, no place nearby is nearer beyond rounding.
    for (double const shift : {-1e-3, 1e-3}) {
      KOVAPoint2D const beside = kova::limitsOf(net).constrain({foot.uv[0] + shift, foot.uv[1]});
      EXPECT_GE(surface.eval(beside, nullptr).DistanceTo(point), foot.distance * (1 - 1e-13));
    }
    EXPECT_LE(counted.count(), 120);
  }
}

// Beyond an edge of the rectangle, a descent ends on the edge, where the distance is least nearby. Closing in from
// there answers that place at the cost of an evaluation or two, where Newton's steps, pressed against the edge, would
// wander off and come back.
TEST(BSplineInversion, ClosingInFromTheEndOfADescentOnAnEdgeKeepsIt) {
  Net const net = netOf(even(6, 3), even(6, 3), wave);
  Gk_BSSurface3 const surface(net);
  Gk_Span const span = net.span();
  kova::ParameterLimits const limits = kova::limitsOf(net);
  for (double const t : {0.2, 0.55, 0.8}) {
    SCOPED_TRACE(t);
    KOVAPoint3D const point = surface.eval({span[0].low(), span[1].locate(t)}, nullptr) + KOVAPoint3D(-0.5, 0.02, 0.1);
    kova::Foot const foot = kova::descendToFoot(surface, point, {span[0].low(), span[1].locate(0.5)}, limits);
    ASSERT_EQ(foot.uv[0], span[0].low());
    CountedSurface const counted(surface);
    kova::Foot const onward = kova::closeInFrom(counted, point, foot.uv, limits);
    EXPECT_LE(onward.distance, foot.distance * (1 + 1e-15));
    EXPECT_LE(counted.count(), 2);
  }
}

TEST(BSplineInversion, NeedsNoMoreThan48KilobytesOfStack) {
  std::mt19937 engine(9);
  auto const random = [&] { return std::uniform_real_distribution<double>()(engine); };
  auto const crumpled = [&](double, double) { return KOVAPoint3D(random(), random(), random()); };
  std::vector<Net> const nets{netOf(even(15, 2), even(15, 2), ball), netOf(even(15, 2), even(15, 2), ball).transpose(),
                              netOf(even(15, 2), even(15, 3), crumpled), tangledNet(engine), leapingNet()};
  for (Net const& net : nets) {
    Gk_BSSurface3 const surface(net);
    std::vector<KOVAPoint3D> points;
    for (KOVAPoint2D const& uv : randomParameters(net.span(), 8)) points.push_back(surface.eval(uv, nullptr));
    for (int k = 0; k < 8; ++k)
      points.push_back(KOVAPoint3D(random(), random(), random()) * 1.4 - KOVAPoint3D(0.2, 0.2, 0.2));
    // Beside the poles, where the search descends to them and evaluates their normals.
    for (double const u : {net.span()[0].low(), net.span()[0].high()})
      for (double const lift : {-0.3, 0.0, 0.01})
        points.push_back(surface.eval({u, net.span()[1].locate(0.3)}, nullptr) + KOVAPoint3D(lift * lift, 0, lift));
    expectInversionOnStackOf(48 * 1024, surface, points);
  }
}

using CorpusSurfaces = CorpusTest;

TEST_F(CorpusSurfaces, HaveTheReferenceDerivatives) {
  for (corpus::Surface const& record : surfaces()) {
    SCOPED_TRACE(record.name);
    Gk_BaseSurface3Handle const surface = new Gk_BSSurface3(definitionOf(record));
    for (corpus::Surface::Sample const& sample : record.samples) {
      Gk_Flat3 const frame = frameAt(*surface, sample.uv, 3);
      EXPECT_THAT(surface->eval(sample.uv, nullptr), IsNear(sample.point, 1e-12 * record.size));
      EXPECT_THAT(frame.elem(0, 0), IsNear(sample.point, 1e-12 * record.size));
      EXPECT_THAT(frame.elem(1, 0), IsNear(sample.du, 1e-10 * record.scaleOf(sample.du)));
      EXPECT_THAT(frame.elem(0, 1), IsNear(sample.dv, 1e-10 * record.scaleOf(sample.dv)));
      EXPECT_THAT(frame.elem(2, 0), IsNear(sample.duu, 1e-7 * record.scaleOf(sample.duu)));
      EXPECT_THAT(frame.elem(1, 1), IsNear(sample.duv, 1e-7 * record.scaleOf(sample.duv)));
      EXPECT_THAT(frame.elem(0, 2), IsNear(sample.dvv, 1e-7 * record.scaleOf(sample.dvv)));
    }
  }
}

TEST_F(CorpusSurfaces, InversionOfPointsOffTheSurfaceFindsTheNearest) {
  for (corpus::Surface const& record : surfaces()) {
    SCOPED_TRACE(record.name);
    Net const net = definitionOf(record);
    Gk_BSSurface3 const surface(net);
    std::vector<KOVAPoint3D> points;
    int side = 1;
    for (KOVAPoint2D const& uv : randomParameters(net.span(), 4)) {
      Gk_Flat3 const frame = frameAt(surface, uv, 2);
      for (double const lift : {1e-3, 3e-2, 1e-1})
        points.push_back(frame.elem(0, 0) + (side = -side) * lift * record.size * frame.normal());
    }
    expectNearest(net, points);
  }
}

TEST_F(CorpusSurfaces, InversionFindsEveryPoint) {
  for (corpus::Surface const& record : surfaces()) {
    SCOPED_TRACE(record.name);
    Net const net = definitionOf(record);
    expectInversionFinds(net, randomParameters(net.span(), 64), Gk_Def::FuzzPos);
    expectInversionFinds(net, gridOver(net.span(), 4), Gk_Def::FuzzPos);
  }
}

}  // namespace
