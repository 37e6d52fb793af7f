/*
 * Loads every .txt file of the corpus folder into one `Models`, which `models()` keeps for the
 * whole run. Each file is a stream of words parted by white space: a record's kind, then its
 * fields in a fixed order, so the order of the reads is the file format. A `FileReader` appends
 * the records of one file to the shared lists and links pcurves to surfaces by name once the file
 * is read. Malformed input throws, with the file's name in the message.
 */
#include "support/corpus.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

namespace corpus {
namespace {

// One reader serves one file, so its maps hold the names of that file only, and two files may use
// the same surface name. The indices in the maps count through the shared lists.
class FileReader {
 public:
  FileReader(std::filesystem::path const& file, Models& models) : _file(file), _stream(file), _models(models) {}

  // A file may end only between records; inside one, `next` throws. A pcurve whose surface is not
  // in the file keeps an empty `surface`.
  void readAll() {
    for (std::string kind; _stream >> kind;) {
      if (kind == "curve") {
        readCurve(_models.curves.emplace_back(), next<std::string>());
      } else if (kind == "pcurve") {
        readPCurve();
      } else if (kind == "surface") {
        readSurface();
      } else {
        fail("a record");
      }
    }
    // A pcurve may come before its surface.
    for (auto const& [pcurve, surface] : _surfaceNameOf)
      if (_surfaceIndexOf.contains(surface)) _models.pcurves[pcurve].surface = _surfaceIndexOf[surface];
  }

 private:
  [[noreturn]] void fail(std::string const& what) const {
    throw std::runtime_error(_file.string() + ": expected " + what);
  }

  template <class T>
  T next() {
    T value{};
    if (!(_stream >> value)) fail("a value");
    return value;
  }

  void expect(std::string const& word) {
    if (next<std::string>() != word) fail(word);
  }

  // Goes through the base class so that one call can mix dimensions, such as a 2D `uv` with 3D
  // derivatives. The points are filled in argument order.
  template <class... Points>
  void readPoints(Points&... points) {
    for (KOVAPoint* const point : {static_cast<KOVAPoint*>(&points)...})
      for (double& coordinate : point->components()) coordinate = next<double>();
  }

  Knots readKnots() {
    expect("knots");
    // Braces evaluate their initializers from left to right, which keeps degree, periodic flag and
    // point count in file order. Function arguments would not promise that.
    Knots knots{next<int>(), next<bool>(), next<int>(), {}, {}};
    for (int breaks = next<int>(); breaks > 0; --breaks) {
      knots.values.push_back(next<double>());
      knots.multiplicities.push_back(next<int>());
    }
    return knots;
  }

  void readShape(Shape& shape, std::string const& name, int pointCount, int dimension) {
    shape.name = _file.stem().string() + "/" + name;
    expect("points");
    for (int i = 0; i < pointCount; ++i) {
      for (int c = 0; c < dimension; ++c) shape.coordinates.push_back(next<double>());
      shape.weights.push_back(next<double>());
    }
    for (double const coordinate : shape.coordinates) shape.size = std::max(shape.size, std::abs(coordinate));
    measureBox(shape, dimension);
  }

  static void measureBox(Shape& shape, int dimension) {
    // Without control points there is no first one to start the box from; the centre stays empty
    // and the radius 0.
    if (shape.coordinates.empty()) return;
    std::vector<double> low(shape.coordinates.begin(), shape.coordinates.begin() + dimension), high = low;
    for (std::size_t i = 0; i < shape.coordinates.size(); ++i) {
      // The coordinates lie point after point, so the remainder is the axis. For the 2D points (0,
      // 0) and (4, 3) the centre becomes (2, 1.5) and the radius 2.5.
      low[i % dimension] = std::min(low[i % dimension], shape.coordinates[i]);
      high[i % dimension] = std::max(high[i % dimension], shape.coordinates[i]);
    }
    double squares = 0;
    for (int c = 0; c < dimension; ++c) {
      shape.centre.push_back(0.5 * (low[c] + high[c]));
      squares += (high[c] - low[c]) * (high[c] - low[c]);
    }
    shape.radius = 0.5 * std::sqrt(squares);
  }

  int readSampleCount() {
    expect("samples");
    return next<int>();
  }

  template <int Dim>
  void readCurve(CurveOf<Dim>& curve, std::string const& name) {
    curve.knots = readKnots();
    readShape(curve, name, curve.knots.pointCount, Dim);
    curve.samples.resize(readSampleCount());
    for (auto& sample : curve.samples) {
      sample.t = next<double>();
      readPoints(sample.point, sample.d1, sample.d2);
    }
  }

  void readPCurve() {
    auto const name = next<std::string>();
    // The size before the append is the index of the new pcurve. An index stays valid when the
    // list grows, as a reference would not.
    _surfaceNameOf[_models.pcurves.size()] = next<std::string>();
    PCurve& pcurve = _models.pcurves.emplace_back();
    pcurve.first = next<double>();
    pcurve.last = next<double>();
    readCurve(pcurve, name);
  }

  void readSurface() {
    auto const name = next<std::string>();
    _surfaceIndexOf[name] = static_cast<int>(_models.surfaces.size());
    Surface& surface = _models.surfaces.emplace_back();
    surface.u = readKnots();
    surface.v = readKnots();
    // The knots of both directions must be read by now, because their point counts tell how many
    // control points follow.
    readShape(surface, name, surface.u.pointCount * surface.v.pointCount, 3);
    surface.samples.resize(readSampleCount());
    for (auto& at : surface.samples) readPoints(at.uv, at.point, at.du, at.dv, at.duu, at.duv, at.dvv);
  }

  std::filesystem::path _file;
  std::ifstream _stream;
  Models& _models;
  std::map<std::size_t, std::string> _surfaceNameOf;
  std::map<std::string, int> _surfaceIndexOf;
};

Models readModels() {
  char const* const chosen = std::getenv("KOVA_CORPUS");
  // A variable that is set but empty counts as not set.
  bool const isChosen = chosen && *chosen;
  // A folder that is asked for and missing is a mistake, which would otherwise pass for a run without a corpus.
  std::error_code noFolder;
  if (isChosen && !std::filesystem::is_directory(chosen, noFolder))
    throw std::runtime_error(std::string("KOVA_CORPUS names ") + chosen + ", which is no folder");
  // Directory order is unspecified; the sorted set gives the records the same order on each run.
  std::set<std::filesystem::path> files;
  for (auto const& entry : std::filesystem::directory_iterator(isChosen ? chosen : KOVA_DEFAULT_CORPUS, noFolder))
    if (entry.path().extension() == ".txt") files.insert(entry.path());

  Models models;
  for (auto const& file : files) FileReader(file, models).readAll();
  return models;
}

}  // namespace

// Needs at least one break. Breaks 0 and 1, each of multiplicity 3, give 0 0 0 0 1 1 1 1: the
// eight knots of a cubic with four control points.
std::vector<double> Knots::flat() const {
  std::vector<double> knots{values.front()};
  for (std::size_t i = 0; i < values.size(); ++i) knots.insert(knots.end(), multiplicities[i], values[i]);
  knots.push_back(values.back());
  return knots;
}

Models const& models() {
  // Read on the first call, even with several threads. If reading throws, the next call tries
  // again.
  static Models const all = readModels();
  return all;
}

}  // namespace corpus
