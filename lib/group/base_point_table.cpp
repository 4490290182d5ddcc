#include "lib/group/base_point_table.h"

#include <array>
#include <cstring>

#include "lib/field/fixed_field.h"
#include "lib/group/domain_parameters.h"
#include "lib/group/point_formulas.h"

namespace velmora {
namespace {

// The table is built by the compiler with the run time's own formulas
// (lib/group/point_formulas.h) and inversion, over the field of p on the
// build's kernel, all of which are constexpr.
using F = PrimeField;
using Point = point_formulas::Jacobian<F>;

using Table = std::array<std::array<BasePointEntry, kBasePointEntries>, kBasePointWindows>;

constexpr U128 Stored(const F::Element& e) {
  U128 x{};
  F::Store(e, x);
  return x;
}

// Each window from the previous one's base B = 32^w * G: j * B by repeated
// mixed addition (j * B with 2 <= j <= 16 is never +-B when n is prime and
// large), one batched inversion for the 16 entries and the next base 32 * B.
constexpr Table ComputeTable() {
  Table table{};
  Point base{F::Load(kDomainParameters.G.x), F::Load(kDomainParameters.G.y), F::FromWord(1)};
  for (int w = 0; w < kBasePointWindows; ++w) {
    std::array<Point, kBasePointEntries + 1> points{};
    points[0] = base;
    points[1] = point_formulas::Double(points[0]);
    for (int j = 2; j < kBasePointEntries; ++j) {
      points[j] = point_formulas::AddVar(points[j - 1], base, true);
    }
    points[kBasePointEntries] = point_formulas::Double(points[kBasePointEntries - 1]);

    // Montgomery's trick: prefix[j] = Z_0 * ... * Z_j, one inversion, then back.
    std::array<F::Element, kBasePointEntries + 1> prefix{};
    prefix[0] = points[0].Z;
    for (int j = 1; j <= kBasePointEntries; ++j)
      prefix[j] = F::Multiply(prefix[j - 1], points[j].Z);
    F::Element inverse = F::Invert(prefix[kBasePointEntries]);
    std::array<Point, kBasePointEntries + 1> affine{};
    for (int j = kBasePointEntries; j >= 0; --j) {
      const F::Element zInverse = j > 0 ? F::Multiply(inverse, prefix[j - 1]) : inverse;
      if (j > 0) inverse = F::Multiply(inverse, points[j].Z);
      const F::Element z2 = F::Square(zInverse);
      affine[j] = {F::Multiply(points[j].X, z2),
                   F::Multiply(points[j].Y, F::Multiply(z2, zInverse)), F::FromWord(1)};
    }
    for (int j = 0; j < kBasePointEntries; ++j) {
      table[w][j] = {Stored(affine[j].X), Stored(affine[j].Y)};
    }
    base = affine[kBasePointEntries];
  }
  return table;
}

constexpr Table kTable = ComputeTable();

static_assert(sizeof kTable <= 64 * 1024);

}  // namespace

const BasePointEntry& BasePointMultipleVar(int window, int j) {
  return kTable[window][j - 1];
}

void BasePointTableSelect(int window, std::uint32_t magnitude, U128& x, U128& y) {
  // Each coordinate as one 16-byte vector of four limbs, the mask from a vector
  // comparison: with SSE2, one compare and a load, an and and an or per
  // coordinate and entry; elsewhere the compiler splits the lanes.
  typedef std::uint32_t Lanes __attribute__((vector_size(16)));
  const Lanes wanted{magnitude, magnitude, magnitude, magnitude};
  Lanes index{1, 1, 1, 1}, sumX{}, sumY{};
  for (std::uint32_t j = 0; j < kBasePointEntries; ++j) {
    const Lanes mask = reinterpret_cast<Lanes>(index == wanted);
    Lanes entryX, entryY;
    std::memcpy(&entryX, &kTable[window][j].x, sizeof entryX);
    std::memcpy(&entryY, &kTable[window][j].y, sizeof entryY);
    sumX |= entryX & mask;
    sumY |= entryY & mask;
    index += 1;
  }
  std::memcpy(x.limb, &sumX, sizeof sumX);
  std::memcpy(y.limb, &sumY, sizeof sumY);
}

}  // namespace velmora
