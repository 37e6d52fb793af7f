#include "surfaces/newton_foot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace kova {
namespace {

constexpr int maxSteps = 50;
constexpr int maxHalvings = 16;
/// A step needs second derivatives.
constexpr int frameSize = 3;
/// The relative error that rounding alone leaves in a point or a parameter.
constexpr double rounding = 4 * std::numeric_limits<double>::epsilon();
/// A step that moves the point by more than this counts, however little it changes the parameters.
constexpr double negligibleMove = 1e-10;

double sumNorm(KOVAPoint2D const& uv) { return std::abs(uv[0]) + std::abs(uv[1]); }

/// Half the squared distance near a place, to second order: its gradient and its Hessian [[a, b], [b, c]].
struct Quadratic {
  KOVAPoint2D slope;
  double a;
  double b;
  double c;

  double determinant() const { return a * c - b * b; }
  /// The test is relative, since the determinant grows with the fourth power of the surface's size.
  bool isRegular() const { return std::abs(determinant()) > Gk_Def::FuzzReal * (std::abs(a * c) + b * b); }
  bool hasMinimum() const { return isRegular() && a > 0 && determinant() > 0; }
  /// The step to where the gradient vanishes.
  KOVAPoint2D step() const {
    return KOVAPoint2D(b * slope[1] - c * slope[0], b * slope[0] - a * slope[1]) / determinant();
  }
  /// The same with one parameter held.
  Quadratic holding(int axis) const {
    return axis == 0 ? Quadratic{{0, slope[1]}, 1, 0, c} : Quadratic{{slope[0], 0}, a, 0, 1};
  }
};

/// One run of an iteration.
class Iteration {
 public:
  Iteration(Gk_BaseSurface3 const& surface, KOVAPoint3D const& target, ParameterLimits const& limits)
      : _surface(surface), _target(target), _limits(limits), _noise(rounding * target.Length()) {}

  /// The surface at the place last visited. It starts fresh, since not every surface writes second derivatives, and a
  /// caller's frame could pass off another surface's.
  Gk_Flat3 const& frame() const { return _frame; }

  Foot takeFullSteps(KOVAPoint2D const& start) {
    Foot const first = visit(_limits.constrain(start));
    Foot current = first;
    Foot nearest = first;
    for (int count = 0; count < maxSteps; ++count) {
      if (isHit(current)) return current;
      Quadratic const model = newtonModel();
      if (!model.isRegular()) break;
      KOVAPoint2D const step = model.step();
      if (isNegligible(step, current.uv)) return current;

      KOVAPoint2D const next = _limits.constrain(current.uv + step);
      // Pressed against a boundary, every further step would be this one again.
      if (isNegligible(next - current.uv, current.uv)) {
        if (current.distance <= first.distance) return current;
        break;
      }
      current = visit(next);
      if (current.distance <= nearest.distance) nearest = current;
    }
    return current.uv == nearest.uv ? current : visit(nearest.uv);
  }

  Foot descend(KOVAPoint2D const& start) {
    Foot current = visit(_limits.constrain(start));
    for (int count = 0; count < maxSteps && !isHit(current); ++count) {
      std::optional<Foot> const next = nearerAlong(downhillStep(current.uv), current);
      if (!next) break;
      current = *next;
    }
    return current;
  }

 private:
  Foot visit(KOVAPoint2D const& uv) { return {uv, _surface.eval(uv, &_frame).DistanceTo(_target)}; }
  bool isHit(Foot const& foot) const { return foot.distance <= std::max(Gk_Def::FuzzReal, _noise); }

  /// The distance from the tangent plane's points.
  Quadratic tangentModel() const {
    KOVAPoint3D const gap = _frame.elem(0, 0) - _target;
    KOVAPoint3D const& du = _frame.elem(1, 0);
    KOVAPoint3D const& dv = _frame.elem(0, 1);
    return {{gap * du, gap * dv}, du * du, du * dv, dv * dv};
  }

  /// The same with the surface's curvature.
  Quadratic newtonModel() const {
    KOVAPoint3D const gap = _frame.elem(0, 0) - _target;
    Quadratic model = tangentModel();
    model.a += gap * _frame.elem(2, 0);
    model.b += gap * _frame.elem(1, 1);
    model.c += gap * _frame.elem(0, 2);
    return model;
  }

  /// The step of the first model that has a minimum, in those parameters that are free to move; or none.
  KOVAPoint2D downhillStep(KOVAPoint2D const& uv) const {
    std::array<Quadratic, 2> const models{newtonModel(), tangentModel()};
    auto const isBlocked = [&](KOVAPoint2D const& step) {
      return _limits.blocks(uv, 0, step[0]) || _limits.blocks(uv, 1, step[1]);
    };
    for (Quadratic const& model : models)
      if (model.hasMinimum() && !isBlocked(model.step())) return model.step();

    // At a boundary or a pole one parameter goes alone: the one that promises more.
    KOVAPoint2D best;
    for (int axis = 0; axis < 2; ++axis) {
      Quadratic const curved = models[0].holding(1 - axis);
      Quadratic const model = curved.hasMinimum() ? curved : models[1].holding(1 - axis);
      if (!model.hasMinimum()) continue;
      KOVAPoint2D const step = model.step();
      if (!_limits.blocks(uv, axis, step[axis]) && step * models[0].slope < best * models[0].slope) best = step;
    }
    return best;
  }

  /// The first place, as `step` is halved, that is no farther from the target than `from`.
  std::optional<Foot> nearerAlong(KOVAPoint2D step, Foot const& from) {
    for (int count = 0; count < maxHalvings && !isNegligible(step, from.uv); ++count, step *= 0.5) {
      Foot const next = visit(_limits.constrain(from.uv + step));
      if (next.distance <= from.distance * (1 + rounding) + _noise) return next;
    }
    return std::nullopt;
  }

  /// Between knots that lie very close, a tiny change of the parameters can still be a long way on the surface.
  bool isNegligible(KOVAPoint2D const& step, KOVAPoint2D const& from) const {
    return sumNorm(step) <= Gk_Def::FuzzReal + rounding * sumNorm(from) &&
           (step[0] * _frame.elem(1, 0) + step[1] * _frame.elem(0, 1)).Length() <= negligibleMove + _noise;
  }

  Gk_BaseSurface3 const& _surface;
  KOVAPoint3D const& _target;
  ParameterLimits const& _limits;
  double _noise;
  Gk_Flat3 _frame{frameSize};
};

}  // namespace

Foot newtonFoot(Gk_BaseSurface3 const& surface, KOVAPoint3D const& target, KOVAPoint2D const& start,
                ParameterLimits const& limits, Gk_Flat3* frame) {
  Iteration iteration(surface, target, limits);
  Foot const foot = iteration.takeFullSteps(start);
  if (frame) *frame = iteration.frame();
  return foot;
}

Foot descendToFoot(Gk_BaseSurface3 const& surface, KOVAPoint3D const& target, KOVAPoint2D const& start,
                   ParameterLimits const& limits) {
  return Iteration(surface, target, limits).descend(start);
}

}  // namespace kova
