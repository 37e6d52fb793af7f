#pragma once

#include "kova/base/KOVAMatrix.h"
#include "kova/base/KOVAMorph.h"
#include "kova/foundation/gk_bilinmap.h"

/// A surface point with its partial derivatives and its normal: the *frame* that `eval` and `invert` fill.
///
/// Entry (i, j) is the derivative of order i in u and j in v, so entry (0, 0) is the point. The size is the caller's
/// request: a frame of size n asks for the orders below n. A surface writes the entries that it computes and leaves
/// the others alone. Frames up to size 3 need no heap.
///
/// A frame remembers its normal once it was asked for it, so each thread needs a frame of its own.
class Gk_Flat3 : public KOVAMatrixOfKOVAPoint3D {
 public:
  /// `size` × `size` zero vectors.
  explicit Gk_Flat3(int size) : KOVAMatrixOfKOVAPoint3D(size, size) {}
  /// These derivatives, with a normal that is taken as it comes.
  Gk_Flat3(KOVAMatrixOfKOVAPoint3D const& derivatives, KOVAPoint3D const& normal);
  /// The frame of size 2 with this point and these first derivatives.
  Gk_Flat3(KOVAPoint3D const& point, KOVAPoint3D const& du, KOVAPoint3D const& dv);
  /// The same, with a normal that is taken as it comes.
  Gk_Flat3(KOVAPoint3D const& point, KOVAPoint3D const& du, KOVAPoint3D const& dv, KOVAPoint3D const& normal);

  /// The normal that is known, or else, where the frame `hasNormal`, the unit vector along Pu × Pv. Where it has none,
  /// as at a pole without a limit, the product is given as it is; a frame without first derivatives gives zero.
  KOVAPoint3D normal() const;
  /// Whether the frame has a normal. A normal that was set, by `setNormal` or `setPoleNormal`, decides: a frame has it
  /// unless it is zero or not finite. Otherwise the first derivatives decide by their angle alone:
  /// |Pu × Pv| > `FuzzReal`·|Pu|·|Pv|. How fast either parameter runs does not matter; where a derivative vanishes, or
  /// the two are parallel, there is none. A frame without first derivatives has none.
  bool hasNormal() const;
  /// Whether `du` and `dv` make an angle by the rule above.
  static bool hasNormal(KOVAPoint3D const& du, KOVAPoint3D const& dv);
  /// Makes `normal`, as it comes, the known normal.
  void setNormal(KOVAPoint3D const& normal) {
    _normal = normal;
    _state = NormalState::Given;
  }
  /// Says that a first derivative counts as none here, as at a pole, and makes `normal` the known normal: the unit
  /// limit of the normals around, or zero where there is no limit. Without one, `normal()` gives Pu × Pv as it is.
  void setPoleNormal(KOVAPoint3D const& normal);
  /// Takes the normal of `other`, and whether it is known and where it comes from, as they stand.
  void takeNormalOf(Gk_Flat3 const& other) {
    _normal = other._normal;
    _state = other._state;
  }
  /// Whether `setPoleNormal` said that a first derivative counts as none here.
  bool isSingular() const { return _state == NormalState::Limit || _state == NormalState::NoLimit; }
  /// Reverses the normal and leaves the derivatives alone.
  void flipNormal();
  /// Lets the next `normal()` be computed from the entries. Whoever fills a frame calls this first.
  void forgetNormal() { _state = NormalState::Unknown; }

  /// Re-expresses the frame in the parameters to which the straight or cross `map` leads. The normal turns over when
  /// the map does not keep the orientation of the parameter plane.
  void apply(Gk_BiLinMap const& map);
  /// Transforms the point, the derivatives and a known normal, which keeps its length.
  void apply(KOVAMorph3D const& morph);
  /// Turns the homogeneous derivatives of a rational surface into Cartesian ones, for the total orders below the
  /// size of the square `homogeneous`. A matrix larger than the frame is reported, and used as far as it fits.
  void extractDeriv(KOVAMatrixOfKOVAWeightPoint3D const& homogeneous);

  /// Writes the size, a line for each row, and the stored normal, known or not.
  friend KOVAStreamFormatter& operator<<(KOVAStreamFormatter& out, Gk_Flat3 const& frame);

 private:
  /// Where the normal comes from.
  enum class NormalState : unsigned char {
    Unknown,   ///< Not yet computed.
    Computed,  ///< From the first derivatives, on demand.
    Given,     ///< Set from outside.
    Limit,     ///< A pole's limit.
    NoLimit    ///< At a pole without a limit: the normal field holds Pu × Pv.
  };

  mutable KOVAPoint3D _normal;
  mutable NormalState _state = NormalState::Unknown;
};
