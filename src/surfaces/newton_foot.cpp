#include "surfaces/newton_foot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "kova/surfaces/gk_surfacetype.h"

namespace kova {
namespace {

constexpr int maxSteps = 50;
/// The longest loop of places that Newton's iteration is watched for.
constexpr int maxLoop = 4;
constexpr int maxHalvings = 16;
/// The halvings of a step that settles a descent: so many that only a negligible step is left.
constexpr int deepHalvings = 64;
/// Steps in a row that bring the point no nearer beyond rounding, after which a descent has settled.
constexpr int maxStalls = 3;
/// Where less than this share of the gap to the target lies in the tangent plane, the target lies off the surface, or
/// across a bend of it, and the curvature that first-order steps leave out matters.
constexpr double tangentialShare = 0.3;
/// The relative error that rounding alone leaves in a point or a parameter.
constexpr double rounding = 4 * std::numeric_limits<double>::epsilon();
/// The share of the squared gap to the target that must lie in the tangent plane for its steps to be taken where the
/// derivatives run nearly parallel.
constexpr double inPlaneShare = 0.9;
/// A step that moves the point by more than this counts, however little it changes the parameters.
constexpr double negligibleMove = 1e-10;

double sumNorm(KOVAPoint2D const& uv) { return std::abs(uv[0]) + std::abs(uv[1]); }
/// Whether a step led to a place at all: where a surface is clamped, as a bounded one is, a step can run to infinity
/// and still find the same point.
bool isFinite(KOVAPoint2D const& uv) { return std::isfinite(uv[0]) && std::isfinite(uv[1]); }

/// Half the squared distance near a place, to second order: its gradient and its Hessian [[a, b], [b, c]].
struct Quadratic {
  KOVAPoint2D slope;
  double a;
  double b;
  double c;
  /// For the model of the tangent plane where the derivatives run so nearly parallel that the determinant is lost to
  /// the rounding of its terms, whether the plane's own geometry gives the step, and that step (see `flatModel`).
  bool hasNarrowStep;
  std::array<double, 2> narrowStep;

  double determinant() const { return a * c - b * b; }
  /// The test is relative, since the determinant grows with the fourth power of the surface's size.
  bool isRegular() const {
    return hasNarrowStep || std::abs(determinant()) > Gk_Def::FuzzReal * (std::abs(a * c) + b * b);
  }
  /// The step to where the gradient vanishes.
  KOVAPoint2D step() const {
    if (hasNarrowStep) return KOVAPoint2D(narrowStep[0], narrowStep[1]);
    return KOVAPoint2D(b * slope[1] - c * slope[0], b * slope[0] - a * slope[1]) / determinant();
  }
  /// The same slope with all curvatures made positive, so that the step leads downhill, and away from a saddle. The
  /// curvatures are the eigenvalues of the Hessian in parameters that give it a diagonal of ±1.
  Quadratic convex() const {
    double const coupling = std::abs(b) / std::sqrt(std::abs(a * c));
    bool const areOpposed = a * c < 0;
    double const stretch = areOpposed ? std::hypot(1, coupling) : std::max(1.0, coupling);
    return {slope, std::abs(a) * stretch, areOpposed ? 0 : (a < 0 ? -b : b) / stretch, std::abs(c) * stretch, false,
            {}};
  }
  /// The downhill step of one parameter alone; zero if there is none.
  KOVAPoint2D stepAlong(int axis) const {
    double const curvature = std::abs(axis == 0 ? a : c);
    KOVAPoint2D step;
    if (curvature > 0) step[axis] = -slope[axis] / curvature;
    return step;
  }
};

/// One run of an iteration.
class Iteration {
 public:
  Iteration(Gk_BaseSurface3 const& surface, KOVAPoint3D const& target, ParameterLimits const& limits,
            int halvings = maxHalvings)
      : _surface(surface), _target(target), _limits(limits), _noise(rounding * target.Length()), _halvings(halvings) {}

  /// The surface at the place last visited. It starts fresh, since not every surface writes second derivatives, and a
  /// caller's frame could pass off another surface's.
  Gk_Flat3 const& frame() const { return _frame; }

  Foot takeFullSteps(KOVAPoint2D const& start) {
    Foot current = visit(_limits.constrain(start));
    Foot nearest = current;
    // The places last visited. A step depends on nothing but its place, so an iteration that comes back to one of
    // them, as one may that a boundary keeps turning back, goes round the same loop until its steps run out: the
    // rest of that loop is played out without evaluating the surface again.
    std::array<Foot, maxLoop> recent;
    recent[0] = current;
    int visits = 1;
    for (int count = 0; count < maxSteps; ++count) {
      if (isExact(current)) return current;
      Quadratic const here = model();
      if (!here.isRegular()) break;
      KOVAPoint2D const step = here.step();
      // Settled, or pressed against a boundary, where every further step would be this one again. Either may happen
      // after the iteration wandered off to a farther place, and then the nearest place it saw is the answer.
      KOVAPoint2D const next = _limits.constrain(current.uv + step);
      if (!isFinite(next)) break;
      if (isNegligible(step, current.uv) || isNegligible(next - current.uv, current.uv)) {
        if (!isFarther(current, nearest)) return current;
        break;
      }
      current = visit(next);
      if (current.distance <= nearest.distance) nearest = current;
      int const loop = loopBack(recent, visits, current.uv);
      if (loop > 0) {
        // The places of the loop, from the one visited again on, come round in turn for the steps that are left.
        std::array<Foot, maxLoop> places;
        for (int k = 0; k < loop; ++k) places[k] = recent[(visits - loop + k) % maxLoop];
        for (int later = 1; later < maxSteps - count; ++later) {
          current = places[later % loop];
          if (current.distance <= nearest.distance) nearest = current;
        }
        Foot const& answer = current.uv == nearest.uv ? current : nearest;
        return _seenAt == answer.uv && _seen == &_frame ? answer : visit(answer.uv);
      }
      recent[visits++ % maxLoop] = current;
    }
    return current.uv == nearest.uv ? current : visit(nearest.uv);
  }

  /// Gauss-Newton's steps, for which first derivatives do, while a fair share of the gap to the target lies in the
  /// tangent plane; then Newton's. The model of the tangent plane leaves out only the curvature times the gap's normal
  /// part, so until then its steps go nearly where Newton's would, and near a point of the surface they close in as
  /// fast.
  /// Unless `isAfterAll`, Newton's steps follow only where the first-order ones brought the point nearer.
  Foot takeFirstOrderSteps(KOVAPoint2D const& start, bool isAfterAll = true) {
    Foot current = visitFirstOrder(_limits.constrain(start));
    Foot const first = current;
    for (int count = 0; count < maxSteps; ++count) {
      if (isExact(current)) return current;
      Quadratic const flat = flatModel();
      if (!flat.isRegular()) break;
      KOVAPoint2D const step = flat.step();
      // The step undoes the part of the gap that lies in the tangent plane.
      double const slide = (step[0] * _seen->elem(1, 0) + step[1] * _seen->elem(0, 1)).Length();
      if (slide < tangentialShare * current.distance) break;
      if (isNegligible(step, current.uv)) return current;

      KOVAPoint2D const next = _limits.constrain(current.uv + step);
      if (!isFinite(next) || isNegligible(next - current.uv, current.uv)) break;
      Foot const nearer = visitFirstOrder(next);
      if (!(nearer.distance < current.distance)) break;
      current = nearer;
    }
    if (!isAfterAll && current.uv == first.uv) return current;
    return takeFullSteps(current.uv);
  }

  /// The frame of size 3 at `foot`, which the iteration may have seen only to the first order.
  Gk_Flat3 const& frameAt(Foot const& foot) {
    if (_seen != &_frame || !(_seenAt == foot.uv)) visit(foot.uv);
    return _frame;
  }

  /// Steps downhill, each shortened until it brings the point no farther, until they bring it no nearer beyond
  /// rounding. Where the distance is flat to rounding, as where the points lie far from the origin, steps that are all
  /// but alike would otherwise go on until they ran out. Where the halvings run until what is left of a step is
  /// negligible, a descent that comes to a saddle, where the slope vanishes but the distance still falls along a way
  /// across it, goes on along that way; and where the model's step brings the point no nearer, as where the
  /// derivatives run so nearly parallel that it runs almost along the way that barely moves the point, a step of one
  /// parameter alone may still.
  Foot descend(KOVAPoint2D const& start) {
    Foot current = visit(_limits.constrain(start));
    int stalls = 0;
    for (int count = 0; count < maxSteps && !isExact(current) && stalls < maxStalls; ++count) {
      // The steps are all taken from the frame at the current place, before any other place is visited.
      bool const isSettling = _halvings > maxHalvings;
      std::optional<KOVAPoint2D> const across = isSettling ? wayOffSaddle(current) : std::nullopt;
      Quadratic const here = model();
      std::optional<Foot> next = nearerAlong(downhillStep(current), current);
      if (across && (!next || !isFarther(current, *next))) {
        std::optional<Foot> const off = nearerOnEitherSide(*across, current);
        if (off && (!next || isFarther(*next, *off))) next = off;
      }
      for (int axis = 0; isSettling && axis < 2 && (!next || !isFarther(current, *next)); ++axis) {
        std::optional<Foot> const alone = halvingsOf(here.stepAlong(axis), current);
        if (alone && isFarther(current, *alone)) next = alone;
      }
      if (!next) break;
      stalls = isFarther(current, *next) ? 0 : stalls + 1;
      current = *next;
      frameAt(current);
    }
    return current;
  }

 private:
  /// How many places before `uv`, among the last `visits` (at most `maxLoop`) in `recent`, it was visited; 0 if not.
  static int loopBack(std::array<Foot, maxLoop> const& recent, int visits, KOVAPoint2D const& uv) {
    for (int k = 1; k <= std::min(visits, maxLoop); ++k)
      if (recent[(visits - k) % maxLoop].uv == uv) return k;
    return 0;
  }

  Foot visit(KOVAPoint2D const& uv) { return visitWith(_frame, uv); }
  Foot visitFirstOrder(KOVAPoint2D const& uv) { return visitWith(_slopes, uv); }
  Foot visitWith(Gk_Flat3& frame, KOVAPoint2D const& uv) {
    _seen = &frame;
    _seenAt = uv;
    return {uv, _surface.eval(uv, &frame).DistanceTo(_target)};
  }
  bool isExact(Foot const& foot) const { return foot.distance <= std::max(Gk_Def::FuzzReal, _noise); }
  /// Whether `foot` lies farther from the target than `other` by more than rounding, or nowhere. Near a foot the
  /// distance changes only to second order, so that places a little apart are alike.
  bool isFarther(Foot const& foot, Foot const& other) const {
    return !(foot.distance <= other.distance * (1 + rounding) + _noise);
  }

  /// The model for the tangent plane in place of the surface.
  ///
  /// Where the derivatives run nearly parallel, as on a sliver of a net, the products of which its determinant is the
  /// difference cancel to their rounding, and the model counts as singular; but the plane itself is known as long as
  /// the frame has a normal, and the step within it that undoes the gap is, with W = Pu × Pv, the gap e and Cramer's
  /// rule in space, (-(e × Pv)·W, -(Pu × e)·W) / |W|². On a net it is taken where the gap lies nearly in the plane, as
  /// next to a point of the net: there it closes the gap across the narrow way, which steps along one parameter at a
  /// time never do, where off the net the curvature that the plane leaves out outweighs it; and where the step stays
  /// within the rectangle's extent. An offset's derivatives run that nearly parallel where they grow without bound,
  /// at a fold or next to a pole of its reference, and hold over far shorter steps: its search has steps of its own
  /// there.
  Quadratic flatModel() const {
    Quadratic model = planeModel();
    if (!model.isRegular()) takeNarrowStep(model);
    return model;
  }
  /// The tangent plane's model from its derivatives alone, as the full model starts from.
  Quadratic planeModel() const {
    KOVAPoint3D const gap = _seen->elem(0, 0) - _target;
    KOVAPoint3D const& du = _seen->elem(1, 0);
    KOVAPoint3D const& dv = _seen->elem(0, 1);
    return {{gap * du, gap * dv}, du * du, du * dv, dv * dv, false, {}};
  }
  /// Gives `model`, the tangent plane's, singular by its determinant, the step within the plane where it is taken.
  void takeNarrowStep(Quadratic& model) const {
    KOVAPoint3D const gap = _seen->elem(0, 0) - _target;
    KOVAPoint3D const& du = _seen->elem(1, 0);
    KOVAPoint3D const& dv = _seen->elem(0, 1);
    if (_surface.GetGkSurfaceType3() != Gk_SurfaceType3::BSpline || !Gk_Flat3::hasNormal(du, dv)) return;
    KOVAPoint3D const spanning = cross(du, dv);
    double const spanned = spanning.squaredLength();
    double const across = gap * spanning;
    if (!(across * across <= (1 - inPlaneShare) * gap.squaredLength() * spanned)) return;
    KOVAPoint2D const step(-(cross(gap, dv) * spanning) / spanned, -(cross(du, gap) * spanning) / spanned);
    // Where the derivatives are so large, or so near parallel, that the step leads beyond the rectangle's extent, as
    // where the weights all but vanish, the plane holds over no such step.
    for (int axis = 0; axis < 2; ++axis)
      if (!(std::abs(step[axis]) <= std::abs(_limits.span[axis].length()))) return;
    model.hasNarrowStep = true;
    model.narrowStep = {step[0], step[1]};
  }

  Quadratic model() const {
    KOVAPoint3D const gap = _frame.elem(0, 0) - _target;
    Quadratic const flat = planeModel();
    return {flat.slope,
            flat.a + gap * _frame.elem(2, 0),
            flat.b + gap * _frame.elem(1, 1),
            flat.c + gap * _frame.elem(0, 2),
            false,
            {}};
  }

  /// A step downhill that no boundary cuts off at once; zero if there is none.
  KOVAPoint2D downhillStep(Foot const& from) const {
    KOVAPoint2D const& uv = from.uv;
    // While the target lies near the tangent plane, curvature only misleads, above all where u and v run nearly alike.
    Quadratic const flat = flatModel();
    // The plane of the derivatives themselves: at a pole they span none, whatever the normal there.
    bool const isNearPlane = Gk_Flat3::hasNormal(_frame.elem(1, 0), _frame.elem(0, 1)) &&
                             -(flat.step() * flat.slope) > from.distance * from.distance / 2;
    Quadratic const here = model();
    Quadratic const bowl = isNearPlane ? flat : here.convex();
    if (bowl.isRegular() && !_limits.blocks(uv, bowl.step())) return bowl.step();

    // At a boundary or a pole one parameter goes alone: the one that promises more.
    KOVAPoint2D best;
    for (KOVAPoint2D const& step : {here.stepAlong(0), here.stepAlong(1)})
      if (!_limits.blocks(uv, step) && step * here.slope < best * here.slope) best = step;
    return best;
  }

  /// Where the squared distance curves down along some way at `from`, whose frame the iteration holds, a step along
  /// that way, as long as the distance itself on the surface; none where it curves up along every way.
  std::optional<KOVAPoint2D> wayOffSaddle(Foot const& from) const {
    Quadratic const here = model();
    double const mean = (here.a + here.c) / 2;
    double const least = mean - std::hypot((here.a - here.c) / 2, here.b);
    if (!(least < 0)) return std::nullopt;
    // The eigenvector of the least eigenvalue, from whichever row of the Hessian less that value is longer.
    KOVAPoint2D const fromRow(here.b, least - here.a);
    KOVAPoint2D const fromColumn(least - here.c, here.b);
    KOVAPoint2D const way = sumNorm(fromRow) >= sumNorm(fromColumn) ? fromRow : fromColumn;
    double const move = (way[0] * _frame.elem(1, 0) + way[1] * _frame.elem(0, 1)).Length();
    if (!(move > 0) || !std::isfinite(move)) return std::nullopt;
    return way * (from.distance / move);
  }

  /// The first place no farther than `from`, as `step`, or else the step the other way, is halved.
  std::optional<Foot> nearerOnEitherSide(KOVAPoint2D const& step, Foot const& from) {
    if (std::optional<Foot> const next = halvingsOf(step, from)) return next;
    return halvingsOf(-step, from);
  }

  /// The first place, as `step` is halved, that is no farther from the target than `from`. Where a boundary cuts the
  /// step off, halves of it may lead to the place just tried, which is as far again. Along a periodic direction, a
  /// model that is all but flat along one way can send a step across many periods, which folds it and its halves to
  /// places anywhere at all, until the halves run out: then the halving starts again from the step cut to a period.
  std::optional<Foot> nearerAlong(KOVAPoint2D step, Foot const& from) {
    if (std::optional<Foot> const next = halvingsOf(step, from)) return next;
    double share = 1;
    for (int axis = 0; axis < 2; ++axis) {
      double const period = _limits.span[axis].high() - _limits.span[axis].low();
      if (_limits.isPeriodic[axis] && std::abs(step[axis]) > period)
        share = std::min(share, period / std::abs(step[axis]));
    }
    if (!(share < 1)) return std::nullopt;
    return halvingsOf(share * step, from);
  }

  std::optional<Foot> halvingsOf(KOVAPoint2D step, Foot const& from) {
    std::optional<KOVAPoint2D> tried;
    for (int count = 0; count < _halvings && !isNegligible(step, from.uv); ++count, step *= 0.5) {
      KOVAPoint2D const uv = _limits.constrain(from.uv + step);
      if (!isFinite(uv) || (tried && *tried == uv)) continue;
      tried = uv;
      Foot const next = visit(uv);
      if (!isFarther(next, from)) return next;
    }
    return std::nullopt;
  }

  /// Between knots that lie very close, a tiny change of the parameters can still be a long way on the surface.
  bool isNegligible(KOVAPoint2D const& step, KOVAPoint2D const& from) const {
    return sumNorm(step) <= Gk_Def::FuzzReal + rounding * sumNorm(from) &&
           (step[0] * _seen->elem(1, 0) + step[1] * _seen->elem(0, 1)).Length() <= negligibleMove + _noise;
  }

  Gk_BaseSurface3 const& _surface;
  KOVAPoint3D const& _target;
  ParameterLimits const& _limits;
  double _noise;
  int _halvings;
  Gk_Flat3 _frame{newtonFrameSize};
  Gk_Flat3 _slopes{newtonFrameSize - 1};
  Gk_Flat3 const* _seen = &_frame;
  KOVAPoint2D _seenAt;
};

}  // namespace

Foot newtonFoot(Gk_BaseSurface3 const& surface, KOVAPoint3D const& target, KOVAPoint2D const& start,
                ParameterLimits const& limits, Gk_Flat3* frame) {
  Iteration iteration(surface, target, limits);
  Foot const foot = iteration.takeFullSteps(start);
  if (frame) *frame = iteration.frame();
  return foot;
}

Foot firstOrderFoot(Gk_BaseSurface3 const& surface, KOVAPoint3D const& target, KOVAPoint2D const& start,
                    ParameterLimits const& limits, Gk_Flat3* frame) {
  Iteration iteration(surface, target, limits);
  Foot const foot = iteration.takeFirstOrderSteps(start);
  if (frame) *frame = iteration.frameAt(foot);
  return foot;
}

Foot closeInFrom(Gk_BaseSurface3 const& surface, KOVAPoint3D const& target, KOVAPoint2D const& start,
                 ParameterLimits const& limits) {
  return Iteration(surface, target, limits).takeFirstOrderSteps(start, false);
}

Foot descendToFoot(Gk_BaseSurface3 const& surface, KOVAPoint3D const& target, KOVAPoint2D const& start,
                   ParameterLimits const& limits) {
  return Iteration(surface, target, limits).descend(start);
}

Foot settleToFoot(Gk_BaseSurface3 const& surface, KOVAPoint3D const& target, KOVAPoint2D const& start,
                  ParameterLimits const& limits) {
  return Iteration(surface, target, limits, deepHalvings).descend(start);
}

}  // namespace kova
