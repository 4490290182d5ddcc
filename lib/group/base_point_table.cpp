#include "lib/group/base_point_table.h"

#include <array>
#include <cstring>

#include "lib/field/kernel.h"
#include "lib/field/modulus.h"
#include "lib/field/u128_constant_time.h"
#include "lib/group/domain_parameters.h"

namespace velmora {
namespace {

// Arithmetic modulo p for the compiler to build the table with: the kernel's
// own routines, which are constexpr, over a constant modulus record.
constexpr Modulus kField = MakeModulus(kDomainParameters.p);

constexpr U128 Add(const U128& a, const U128& b) {
  return BuildKernel::Add(a, b, kField);
}

constexpr U128 Sub(const U128& a, const U128& b) {
  return BuildKernel::Subtract(a, b, kField);
}

constexpr U128 Mul(const U128& a, const U128& b) {
  return BuildKernel::Multiply(a, b, kField);
}

struct Jacobian {
  U128 X, Y, Z;
};

// 2A for a = -3; A is never of order 2 (the group has odd order).
constexpr Jacobian Double(const Jacobian& A) {
  const U128 delta = Mul(A.Z, A.Z);
  const U128 gamma = Mul(A.Y, A.Y);
  const U128 beta = Mul(A.X, gamma);
  const U128 m = Mul(Sub(A.X, delta), Add(A.X, delta));
  const U128 alpha = Add(Add(m, m), m);
  const U128 beta4 = Add(Add(beta, beta), Add(beta, beta));
  const U128 X3 = Sub(Mul(alpha, alpha), Add(beta4, beta4));
  const U128 yz = Add(A.Y, A.Z);
  const U128 Z3 = Sub(Sub(Mul(yz, yz), gamma), delta);
  const U128 gamma2 = Mul(gamma, gamma);
  const U128 gamma8 = Add(Add(Add(gamma2, gamma2), Add(gamma2, gamma2)),
                          Add(Add(gamma2, gamma2), Add(gamma2, gamma2)));
  return {X3, Sub(Mul(alpha, Sub(beta4, X3)), gamma8), Z3};
}

// A + B for affine B, neither at infinity and A != +-B (true for every sum
// below: j * B with 2 <= j <= 16 is never +-B when n is prime and large).
constexpr Jacobian AddAffine(const Jacobian& A, const BasePointEntry& B) {
  const U128 z2 = Mul(A.Z, A.Z);
  const U128 u2 = Mul(B.x, z2);
  const U128 s2 = Mul(B.y, Mul(A.Z, z2));
  const U128 h = Sub(u2, A.X);
  const U128 r = Sub(s2, A.Y);
  const U128 hh = Mul(h, h);
  const U128 hhh = Mul(h, hh);
  const U128 v = Mul(A.X, hh);
  const U128 X3 = Sub(Sub(Mul(r, r), hhh), Add(v, v));
  return {X3, Sub(Mul(r, Sub(v, X3)), Mul(A.Y, hhh)), Mul(A.Z, h)};
}

using Table = std::array<std::array<BasePointEntry, kBasePointEntries>, kBasePointWindows>;

// Each window from the previous one's base B = 32^w * G: j * B by repeated
// addition, one batched inversion for the 16 entries and the next base 32 * B.
constexpr Table ComputeTable() {
  Table table{};
  BasePointEntry base{kDomainParameters.G.x, kDomainParameters.G.y};
  for (int w = 0; w < kBasePointWindows; ++w) {
    std::array<Jacobian, kBasePointEntries + 1> points{};
    points[0] = {base.x, base.y, {{1, 0, 0, 0}}};
    points[1] = Double(points[0]);
    for (int j = 2; j < kBasePointEntries; ++j) points[j] = AddAffine(points[j - 1], base);
    points[kBasePointEntries] = Double(points[kBasePointEntries - 1]);

    // Montgomery's trick: prefix[j] = Z_0 * ... * Z_j, one inversion, then back.
    std::array<U128, kBasePointEntries + 1> prefix{};
    prefix[0] = points[0].Z;
    for (int j = 1; j <= kBasePointEntries; ++j) prefix[j] = Mul(prefix[j - 1], points[j].Z);
    U128 inverse = BuildKernel::InverseVar(prefix[kBasePointEntries], kField);
    std::array<BasePointEntry, kBasePointEntries + 1> affine{};
    for (int j = kBasePointEntries; j >= 0; --j) {
      const U128 zInverse = j > 0 ? Mul(inverse, prefix[j - 1]) : inverse;
      if (j > 0) inverse = Mul(inverse, points[j].Z);
      const U128 z2 = Mul(zInverse, zInverse);
      affine[j] = {Mul(points[j].X, z2), Mul(points[j].Y, Mul(z2, zInverse))};
    }
    for (int j = 0; j < kBasePointEntries; ++j) table[w][j] = affine[j];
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
