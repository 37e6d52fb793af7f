#include "surfaces/newton_foot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace kova {
namespace {

constexpr int maxSteps = 50;
/// A step needs second derivatives.
constexpr int frameSize = 3;
/// The relative error that rounding alone leaves in a point or a parameter.
constexpr double rounding = 4 * std::numeric_limits<double>::epsilon();
/// A step that moves the point by more than this counts, however little it changes the parameters.
constexpr double negligibleMove = 1e-10;

double sumNorm(KOVAPoint2D const& uv) { return std::abs(uv[0]) + std::abs(uv[1]); }

/// One run of the iteration. The frame always holds the surface at the place last visited.
class Iteration {
 public:
  Iteration(Gk_BaseSurface3 const& surface, KOVAPoint3D const& target, Gk_Flat3& frame)
      : _surface(surface), _target(target), _frame(frame), _noise(rounding * target.Length()) {}

  Foot run(KOVAPoint2D const& start, ParameterLimits const& limits) {
    Foot const first = visit(limits.constrain(start));
    Foot current = first;
    Foot nearest = first;
    for (int count = 0; count < maxSteps; ++count) {
      if (current.distance <= std::max(Gk_Def::FuzzReal, _noise)) return current;
      std::optional<KOVAPoint2D> const step = newtonStep();
      if (!step) break;
      if (isNegligible(*step, current.uv)) return current;

      KOVAPoint2D const next = limits.constrain(current.uv + *step);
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

 private:
  Foot visit(KOVAPoint2D const& uv) { return {uv, _surface.eval(uv, &_frame).DistanceTo(_target)}; }

  /// The step to the zero of the squared distance's linearised gradient; none where its Hessian is singular.
  std::optional<KOVAPoint2D> newtonStep() const {
    KOVAPoint3D const gap = _frame.elem(0, 0) - _target;
    KOVAPoint3D const& du = _frame.elem(1, 0);
    KOVAPoint3D const& dv = _frame.elem(0, 1);
    double const a = du * du + gap * _frame.elem(2, 0);
    double const b = du * dv + gap * _frame.elem(1, 1);
    double const c = dv * dv + gap * _frame.elem(0, 2);
    double const determinant = a * c - b * b;
    // The test is relative, since the determinant grows with the fourth power of the surface's size.
    if (!(std::abs(determinant) > Gk_Def::FuzzReal * (std::abs(a * c) + b * b))) return std::nullopt;

    double const slopeU = gap * du;
    double const slopeV = gap * dv;
    return KOVAPoint2D(b * slopeV - c * slopeU, b * slopeU - a * slopeV) / determinant;
  }

  /// Between knots that lie very close, a tiny change of the parameters can still be a long way on the surface.
  bool isNegligible(KOVAPoint2D const& step, KOVAPoint2D const& from) const {
    return sumNorm(step) <= Gk_Def::FuzzReal + rounding * sumNorm(from) &&
           (step[0] * _frame.elem(1, 0) + step[1] * _frame.elem(0, 1)).Length() <= negligibleMove + _noise;
  }

  Gk_BaseSurface3 const& _surface;
  KOVAPoint3D const _target;
  Gk_Flat3& _frame;
  double _noise;
};

}  // namespace

Foot newtonFoot(Gk_BaseSurface3 const& surface, KOVAPoint3D const& target, KOVAPoint2D const& start,
                ParameterLimits const& limits, Gk_Flat3* frame) {
  // Not every surface writes second derivatives, so a used frame could pass off another surface's.
  Gk_Flat3 fresh(frameSize);
  Foot const foot = Iteration(surface, target, fresh).run(start, limits);
  if (frame) *frame = fresh;
  return foot;
}

}  // namespace kova
