// The debug output of arcs and curves.

#include <cmath>

#include "kova/base/KOVAStreamFormatter.h"
#include "kova/piecewise/glib_pp_crv.h"

#include "piecewise/arc_tools.h"
#include "piecewise/debug_file.h"

namespace {

constexpr auto endLine = KOVAStreamFormatter::endLine;

// Writes `segments` + 1 lines, evenly spaced in the parameter and including both ends. Points of
// dimension 2 get two columns, all others three: missing coordinates become 0 and those past the
// third are left out.
void writePolyline(GLIB_PP_Arc const& arc, int segments, FILE* file) {
  int const columns = arc.GetDim() == 2 ? 2 : 3;
  for (int i = 0; i <= segments; ++i) {
    // The case for 0 avoids 0 / 0 when `segments` is 0, which then writes the start point alone.
    double const share = i == 0 ? 0 : static_cast<double>(i) / segments;
    GLIB_Point const point = arc.Eval(std::lerp(arc.GetStartParam(), arc.GetEndParam(), share));
    for (int k = 0; k < columns; ++k)
      std::fprintf(file, "%.10lf%c", k < point.GetDim() ? point[k] : 0.0, k + 1 < columns ? '\t' : '\n');
  }
}

}  // namespace

void GLIB_PP_Arc::dump(KOVAStreamFormatter& out) const {
  out << "m_StartParam\t: " << m_StartParam << endLine;
  out << "m_EndParam\t\t: " << m_EndParam << endLine;
  out << "m_Degree\t\t: " << m_Degree << endLine;
  out << "m_Dim\t\t\t: " << m_Dim << endLine;
  out << "m_IsRational\t: " << static_cast<int>(m_IsRational) << endLine;
  for (int i = 0; i < std::ssize(m_pCoeffs); ++i) out << "m_pCoeffs\t\t: " << i << m_pCoeffs[i] << endLine;
  out << "Start Point    : " << kova::startPoint(*this) << endLine;
  out << "End Point      : " << kova::endPoint(*this) << endLine;
  // Both derivatives are taken by the normalised parameter, not by the arc's own, and for a
  // rational arc they include the weight's component.
  out << "Start Point Derivative\t: " << kova::derivativeAt(*this, m_StartParam) << endLine;
  out << "End Point Derivative\t: " << kova::derivativeAt(*this, m_EndParam) << endLine;
  out << endLine;
}

// A file from the caller is written to and left open. Without one the output is appended to the
// arc's own debug file, or dropped if that cannot be opened.
void GLIB_PP_Arc::dump(int segments, FILE* file) const {
  if (file) {
    writePolyline(*this, segments, file);
  } else if (kova::DebugFile const own = kova::openDebugFile("glib_pp_arc.txt", "a+")) {
    writePolyline(*this, segments, own.get());
  }
}

void GLIB_PP_Crv::dump(KOVAStreamFormatter& out) const {
  out << "m_NumArcs\t\t: " << NumArcs() << endLine;
  out << "EndCond_Type\t: " << static_cast<int>(EndCond_Type) << endLine;
  for (GLIB_PP_Arc const* const arc : m_pArcs)
    if (arc) arc->dump(out);
}

void GLIB_PP_Crv::dump(int segments) const {
  // Opened once and handed to each arc, so that the arcs write here and not to their own file.
  kova::DebugFile const file = kova::openDebugFile("glib_pp_crv.txt", "a+");
  if (!file) return;
  std::fprintf(file.get(), "\nm_NumArcs\t\t: %d\nEndCond_Type\t: %d\n", NumArcs(), static_cast<int>(EndCond_Type));
  for (GLIB_PP_Arc const* const arc : m_pArcs) {
    if (arc) arc->dump(segments, file.get());
    // An empty slot still gets its blank line, which keeps the blocks in step with the slots.
    std::fputc('\n', file.get());
  }
}
