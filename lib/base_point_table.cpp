#include "lib/base_point_table.h"

#include <array>
#include <cstring>

#include "lib/domain_parameters.h"
#include "lib/u128_constant_time.h"

namespace velmora {
namespace {

// Arithmetic modulo p for the compiler to build the table with. The run-time
// routines keep their scratch in the workspace and so cannot run in a constant
// expression; these are plain value functions, variable time, used for nothing
// else.
constexpr U128 kP = kDomainParameters.p;

constexpr bool AtLeast(const U128& a, const U128& b) {
  for (int i = 3; i >= 0; --i) {
    if (a.limb[i] != b.limb[i]) return a.limb[i] > b.limb[i];
  }
  return true;
}

// a - b over 128 bits, borrow dropped.
constexpr U128 Minus(const U128& a, const U128& b) {
  U128 r{};
  std::uint64_t borrow = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint64_t t = std::uint64_t{a.limb[i]} - b.limb[i] - borrow;
    r.limb[i] = static_cast<std::uint32_t>(t);
    borrow = (t >> 32) & 1;
  }
  return r;
}

constexpr U128 Add(const U128& a, const U128& b) {
  U128 r{};
  std::uint64_t carry = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint64_t t = std::uint64_t{a.limb[i]} + b.limb[i] + carry;
    r.limb[i] = static_cast<std::uint32_t>(t);
    carry = t >> 32;
  }
  // a + b < 2p: the 129-bit sum minus p, when it is at least p, fits 128 bits.
  if (carry != 0 || AtLeast(r, kP)) r = Minus(r, kP);
  return r;
}

constexpr U128 Sub(const U128& a, const U128& b) {
  return AtLeast(a, b) ? Minus(a, b) : Minus(Add(a, Minus(kP, b)), U128{});
}

// Schoolbook product, then folds with 2^128 = c = 2^128 - p (mod p).
constexpr U128 Mul(const U128& a, const U128& b) {
  std::uint32_t t[8] = {};
  for (int i = 0; i < 4; ++i) {
    std::uint64_t carry = 0;
    for (int j = 0; j < 4; ++j) {
      const std::uint64_t cur = std::uint64_t{a.limb[i]} * b.limb[j] + t[i + j] + carry;
      t[i + j] = static_cast<std::uint32_t>(cur);
      carry = cur >> 32;
    }
    t[i + 4] = static_cast<std::uint32_t>(carry);
  }
  const U128 c = Minus(U128{}, kP);
  while ((t[4] | t[5] | t[6] | t[7]) != 0) {
    std::uint32_t r[8] = {t[0], t[1], t[2], t[3], 0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
      std::uint64_t carry = 0;
      for (int j = 0; j < 2; ++j) {  // c < 2^64
        const std::uint64_t cur = std::uint64_t{t[4 + i]} * c.limb[j] + r[i + j] + carry;
        r[i + j] = static_cast<std::uint32_t>(cur);
        carry = cur >> 32;
      }
      for (int k = i + 2; k < 8 && carry != 0; ++k) {
        const std::uint64_t cur = std::uint64_t{r[k]} + carry;
        r[k] = static_cast<std::uint32_t>(cur);
        carry = cur >> 32;
      }
    }
    for (int i = 0; i < 8; ++i) t[i] = r[i];
  }
  U128 x{{t[0], t[1], t[2], t[3]}};
  while (AtLeast(x, kP)) x = Minus(x, kP);
  return x;
}

constexpr U128 Half(const U128& a) {
  U128 r{};
  for (int i = 0; i < 4; ++i) r.limb[i] = (a.limb[i] >> 1) | (i < 3 ? a.limb[i + 1] << 31 : 0);
  return r;
}

// x/2 mod p for reduced x: (x + p)/2 when x is odd, with the carry of x + p.
constexpr U128 HalfMod(const U128& x) {
  if ((x.limb[0] & 1) == 0) return Half(x);
  U128 r{};
  std::uint64_t carry = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint64_t t = std::uint64_t{x.limb[i]} + kP.limb[i] + carry;
    r.limb[i] = static_cast<std::uint32_t>(t);
    carry = t >> 32;
  }
  r = Half(r);
  r.limb[3] |= static_cast<std::uint32_t>(carry) << 31;
  return r;
}

// a^-1 for nonzero reduced a, binary extended Euclid (far fewer steps for the
// compiler than a power): x1 * a = u and x2 * a = v (mod p) throughout.
constexpr U128 Inverse(const U128& a) {
  U128 u = a, v = kP, x1{{1, 0, 0, 0}}, x2{};
  for (;;) {
    while ((u.limb[0] & 1) == 0) {
      u = Half(u);
      x1 = HalfMod(x1);
    }
    while ((v.limb[0] & 1) == 0) {
      v = Half(v);
      x2 = HalfMod(x2);
    }
    if (AtLeast(u, v)) {
      if (!AtLeast(v, u)) {
        u = Minus(u, v);
        x1 = Sub(x1, x2);
      } else {
        return x1;  // u = v = 1
      }
    } else {
      v = Minus(v, u);
      x2 = Sub(x2, x1);
    }
  }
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
    U128 inverse = Inverse(prefix[kBasePointEntries]);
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

const BasePointEntry& BasePointMultiple(int window, int j) {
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
