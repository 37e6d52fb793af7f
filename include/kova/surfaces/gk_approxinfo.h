#pragma once

#include "kova/base/KOVAHandle.h"
#include "kova/base/KOVAMorph.h"
#include "kova/foundation/KOVABSplineDef.h"
#include "kova/foundation/gk_span.h"

/// What a caller asks of a conversion to a B-spline, or what a conversion says of its result.
struct Gk_ApproxInfo {
  /// Whether the B-spline has weights.
  enum class Form {
    Rational = 0,    ///< It may have any weights.
    Polynomial = 1,  ///< Its weights are all the same.
  };

  double tolerance = 0;        ///< How far the B-spline may lie from the shape.
  Form form = Form::Rational;  ///< Whether it has weights.
  KOVAMorph3D morph{};         ///< A transformation that goes with it.
};

/// The record that a surface's conversion to a net leaves: which rectangle was asked for, and which one the net has.
class Gk_SurfApproxInfo : public KOVAReferenceCount, public Gk_ApproxInfo {
 public:
  /// What becomes of the curves in the surface's parameter plane. The library knows one state only.
  enum class Enum { Default = 0 };

  /// The record of a net over `span` that was made for `originalSpan`. Its morph is the identity.
  Gk_SurfApproxInfo(Gk_Span const& span, Gk_Span const& originalSpan, Enum state, double netTolerance, Form netForm)
      : Gk_ApproxInfo{netTolerance, netForm}, _state(state), _span(span), _originalSpan(originalSpan) {}

  Enum getPCurveState() const { return _state; }                       ///< The state of the parameter curves.
  Gk_Span const& getSpan() const { return _span; }                     ///< The rectangle that the net has.
  Gk_Span const& getOriginalSpan() const { return _originalSpan; }     ///< The rectangle that was asked for.
  void setSpan(Gk_Span const& span) { _span = span; }                  ///< Replaces the net's rectangle.
  void setOriginalSpan(Gk_Span const& span) { _originalSpan = span; }  ///< Replaces the rectangle asked for.

  /// A hook for subclasses that carry a parameter point over to the net. Does nothing here.
  virtual void traverseParPoint(KOVAWeightPoint2D*) {}
  /// A hook for subclasses that carry a parameter curve over to the net. Does nothing here.
  virtual void traverseParCurve(KOVABSplineDef2D&) {}

 private:
  Enum _state;
  Gk_Span _span;
  Gk_Span _originalSpan;
};

using Gk_SurfApproxInfoHandle = KOVAHandle<Gk_SurfApproxInfo>;  ///< A counted reference to a conversion's record.
