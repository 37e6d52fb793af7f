/*
 * Writes a linear map as one line with its scale and shift.
 */
#include "kova/base/gk_linmap.h"

#include "kova/base/KOVAStreamFormatter.h"

KOVAStreamFormatter& operator<<(KOVAStreamFormatter& out, Gk_LinMap const& map) {
  return out.line("Gk_LinMap : scale ", map.scale(), ", shift ", map.shift());
}
