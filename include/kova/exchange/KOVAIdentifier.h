#pragma once

#include "kova/base/KOVAHandle.h"

class KOVARepresentation;

/// Whatever a representation wants to keep alive with an identifier. Geometry keeps nothing.
class KOVAIdentifierCast : public KOVAReferenceCount {};

using KOVAIdentifierCastHandle = KOVAHandle<KOVAIdentifierCast>;  ///< A counted reference to a cast.

/// The framework's name for an object. It owns neither the object, nor the representation, nor the two texts.
class KOVAIdentifier {
 public:
  /// The null identifier, which names nothing.
  KOVAIdentifier() = default;

  /// Names `object`, of the given `category` and `className`, for which `representation` answers.
  KOVAIdentifier(void* object, char const* category, KOVARepresentation* representation, char const* className = "",
                 KOVAIdentifierCastHandle const& cast = {})
      : _object(object), _category(category), _representation(representation), _className(className), _cast(cast) {}

  /// Whether the identifier names an object. It cannot tell whether that object still exists.
  bool IsValid() const { return _object != nullptr; }

  void* object() const { return _object; }                                ///< What only the representation can read.
  char const* category() const { return _category; }                      ///< The sort of object, such as a curve.
  KOVARepresentation* representation() const { return _representation; }  ///< Who answers for the object.
  char const* className() const { return _className; }                    ///< The name of the object's class.
  KOVAIdentifierCastHandle const& cast() const { return _cast; }          ///< What is kept alive with it.

 private:
  void* _object = nullptr;
  char const* _category = "";
  KOVARepresentation* _representation = nullptr;
  char const* _className = "";
  KOVAIdentifierCastHandle _cast;
};
