// x^-1 modulo an odd 128-bit modulus in variable time, for public values
// (verification): Bernstein and Yang's safegcd with libsecp256k1's variable-
// time divsteps (modinv64_var), on signed 62-bit limbs, three for 128 bits.
// Much faster than a Fermat chain (docs/performance.md). Where the compiler has no
// 128-bit integers (32-bit targets), the same steps run on signed 30-bit limbs,
// five for 128 bits, with 64-bit products (modinv32_var).
#pragma once

#include <bit>
#include <cstdint>

#include "lib/field/u128.h"

#if defined(__SIZEOF_INT128__)

namespace velmora {
namespace safegcd {

__extension__ typedef __int128 Int128;
using Word = std::uint64_t;
inline constexpr std::int64_t kM62 = static_cast<std::int64_t>(~Word{0} >> 2);

// sum of v[i] * 2^(62 i); all limbs but the top one in [0, 2^62) once normalised.
struct Signed62 {
  std::int64_t v[3];
};

struct Modulus {
  Signed62 modulus;
  Word inverse62;  // modulus^-1 mod 2^62
};

constexpr Signed62 ToSigned62(const U128& x) {
  const Word low = (Word{x.limb[1]} << 32) | x.limb[0];
  const Word high = (Word{x.limb[3]} << 32) | x.limb[2];
  return {{static_cast<std::int64_t>(low & kM62),
           static_cast<std::int64_t>(((low >> 62) | (high << 2)) & kM62),
           static_cast<std::int64_t>(high >> 60)}};
}

// For limbs in [0, 2^62) and a value below 2^128.
constexpr U128 FromSigned62(const Signed62& x) {
  const Word low = static_cast<Word>(x.v[0]) | (static_cast<Word>(x.v[1]) << 62);
  const Word high = (static_cast<Word>(x.v[1]) >> 2) | (static_cast<Word>(x.v[2]) << 60);
  return {{static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(low >> 32),
           static_cast<std::uint32_t>(high), static_cast<std::uint32_t>(high >> 32)}};
}

// For an odd m.
constexpr Modulus MakeModulus(const U128& m) {
  const Word m0 = (Word{m.limb[1]} << 32) | m.limb[0];
  Word inverse = m0;  // right to 3 bits; each step doubles that
  for (int i = 0; i < 5; ++i) inverse *= 2 - m0 * inverse;
  return {ToSigned62(m), inverse & static_cast<Word>(kM62)};
}

// The 2x2 matrix of 62 divsteps, scaled by 2^62.
struct Transition {
  std::int64_t u, v, q, r;
};

// 62 divsteps on the low words of f and g, from eta = -delta; returns the new
// eta. libsecp256k1's divsteps_62_var: runs of zeros at once, and up to six
// bits of g cancelled per step.
inline std::int64_t Divsteps62Var(std::int64_t eta, Word f0, Word g0, Transition& t) {
  Word u = 1, v = 0, q = 0, r = 1, f = f0, g = g0;
  int i = 62;
  for (;;) {
    const int zeros = std::countr_zero(g | (~Word{0} << i));  // at most i
    g >>= zeros;
    u <<= zeros;
    v <<= zeros;
    eta -= zeros;
    i -= zeros;
    if (i == 0) break;
    int limit;
    Word m, w;
    if (eta < 0) {
      eta = -eta;
      Word tmp = f;
      f = g;
      g = -tmp;
      tmp = u;
      u = q;
      q = -tmp;
      tmp = v;
      v = r;
      r = -tmp;
      limit = static_cast<int>(eta) + 1 > i ? i : static_cast<int>(eta) + 1;
      m = (~Word{0} >> (64 - limit)) & 63u;
      w = (f * g * (f * f - 2)) & m;
    } else {
      limit = static_cast<int>(eta) + 1 > i ? i : static_cast<int>(eta) + 1;
      m = (~Word{0} >> (64 - limit)) & 15u;
      w = f + (((f + 1) & 4) << 1);
      w = (-w * g) & m;
    }
    g += f * w;
    q += u * w;
    r += v * w;
  }
  t = {static_cast<std::int64_t>(u), static_cast<std::int64_t>(v), static_cast<std::int64_t>(q),
       static_cast<std::int64_t>(r)};
  return eta;
}

// [d, e] := t [d, e] / 2^62 mod m, with a multiple of m added so the division
// is exact; d and e stay in (-2m, m).
inline void UpdateDe(Signed62& d, Signed62& e, const Transition& t, const Modulus& m) {
  const std::int64_t sd = d.v[2] >> 63, se = e.v[2] >> 63;
  std::int64_t md = (t.u & sd) + (t.v & se);
  std::int64_t me = (t.q & sd) + (t.r & se);
  Int128 cd = Int128{t.u} * d.v[0] + Int128{t.v} * e.v[0];
  Int128 ce = Int128{t.q} * d.v[0] + Int128{t.r} * e.v[0];
  md -= static_cast<std::int64_t>((m.inverse62 * static_cast<Word>(cd) + static_cast<Word>(md)) &
                                  static_cast<Word>(kM62));
  me -= static_cast<std::int64_t>((m.inverse62 * static_cast<Word>(ce) + static_cast<Word>(me)) &
                                  static_cast<Word>(kM62));
  cd += Int128{m.modulus.v[0]} * md;
  ce += Int128{m.modulus.v[0]} * me;
  cd >>= 62;
  ce >>= 62;
  for (int i = 1; i < 3; ++i) {
    cd += Int128{t.u} * d.v[i] + Int128{t.v} * e.v[i] + Int128{m.modulus.v[i]} * md;
    ce += Int128{t.q} * d.v[i] + Int128{t.r} * e.v[i] + Int128{m.modulus.v[i]} * me;
    d.v[i - 1] = static_cast<std::int64_t>(static_cast<Word>(cd) & static_cast<Word>(kM62));
    e.v[i - 1] = static_cast<std::int64_t>(static_cast<Word>(ce) & static_cast<Word>(kM62));
    cd >>= 62;
    ce >>= 62;
  }
  d.v[2] = static_cast<std::int64_t>(cd);
  e.v[2] = static_cast<std::int64_t>(ce);
}

// [f, g] := t [f, g] / 2^62 on their lower `length` limbs.
inline void UpdateFgVar(int length, Signed62& f, Signed62& g, const Transition& t) {
  Int128 cf = Int128{t.u} * f.v[0] + Int128{t.v} * g.v[0];
  Int128 cg = Int128{t.q} * f.v[0] + Int128{t.r} * g.v[0];
  cf >>= 62;
  cg >>= 62;
  for (int i = 1; i < length; ++i) {
    cf += Int128{t.u} * f.v[i] + Int128{t.v} * g.v[i];
    cg += Int128{t.q} * f.v[i] + Int128{t.r} * g.v[i];
    f.v[i - 1] = static_cast<std::int64_t>(static_cast<Word>(cf) & static_cast<Word>(kM62));
    g.v[i - 1] = static_cast<std::int64_t>(static_cast<Word>(cg) & static_cast<Word>(kM62));
    cf >>= 62;
    cg >>= 62;
  }
  f.v[length - 1] = static_cast<std::int64_t>(cf);
  g.v[length - 1] = static_cast<std::int64_t>(cg);
}

// r in (-2m, m), negated when sign < 0, into [0, m) with limbs in [0, 2^62).
inline void Normalize(Signed62& r, std::int64_t sign, const Modulus& m) {
  std::int64_t r0 = r.v[0], r1 = r.v[1], r2 = r.v[2];
  std::int64_t add = r2 >> 63;
  r0 += m.modulus.v[0] & add;
  r1 += m.modulus.v[1] & add;
  r2 += m.modulus.v[2] & add;
  const std::int64_t negate = sign >> 63;
  r0 = (r0 ^ negate) - negate;
  r1 = (r1 ^ negate) - negate;
  r2 = (r2 ^ negate) - negate;
  r1 += r0 >> 62;
  r0 &= kM62;
  r2 += r1 >> 62;
  r1 &= kM62;
  add = r2 >> 63;
  r0 += m.modulus.v[0] & add;
  r1 += m.modulus.v[1] & add;
  r2 += m.modulus.v[2] & add;
  r1 += r0 >> 62;
  r0 &= kM62;
  r2 += r1 >> 62;
  r1 &= kM62;
  r = {{r0, r1, r2}};
}

}  // namespace safegcd

// x^-1 mod m for a reduced x (0 gives 0), m an odd modulus below 2^128 as
// safegcd::MakeModulus gives it. Variable time: public values only.
inline U128 InverseVar(const U128& x, const safegcd::Modulus& m) {
  using namespace safegcd;
  Signed62 d{{0, 0, 0}}, e{{1, 0, 0}}, f = m.modulus, g = ToSigned62(x);
  int length = 3;
  std::int64_t eta = -1;
  for (;;) {
    Transition t;
    eta = Divsteps62Var(eta, static_cast<Word>(f.v[0]), static_cast<Word>(g.v[0]), t);
    UpdateDe(d, e, t, m);
    UpdateFgVar(length, f, g, t);
    if (g.v[0] == 0) {
      std::int64_t rest = 0;
      for (int j = 1; j < length; ++j) rest |= g.v[j];
      if (rest == 0) break;
    }
    // Drop a top limb that is 0 or -1 in both f and g into the one below.
    const std::int64_t fn = f.v[length - 1], gn = g.v[length - 1];
    const std::int64_t shorter =
        ((static_cast<std::int64_t>(length) - 2) >> 63) | (fn ^ (fn >> 63)) | (gn ^ (gn >> 63));
    if (shorter == 0) {
      f.v[length - 2] |= static_cast<std::int64_t>(static_cast<Word>(fn) << 62);
      g.v[length - 2] |= static_cast<std::int64_t>(static_cast<Word>(gn) << 62);
      --length;
    }
  }
  Normalize(d, f.v[length - 1], m);
  return FromSigned62(d);
}

}  // namespace velmora
#else

namespace velmora {
namespace safegcd {

using Word = std::uint32_t;
inline constexpr std::int32_t kM30 = static_cast<std::int32_t>(~Word{0} >> 2);

// sum of v[i] * 2^(30 i); all limbs but the top one in [0, 2^30) once normalised.
struct Signed30 {
  std::int32_t v[5];
};

struct Modulus {
  Signed30 modulus;
  Word inverse30;  // modulus^-1 mod 2^30
};

constexpr Signed30 ToSigned30(const U128& x) {
  Signed30 r{};
  for (int i = 0; i < 5; ++i) {
    const int bit = 30 * i, limb = bit / 32, shift = bit % 32;
    std::uint64_t word = x.limb[limb] >> shift;
    if (limb + 1 < 4) word |= std::uint64_t{x.limb[limb + 1]} << (32 - shift);
    r.v[i] = static_cast<std::int32_t>(word & static_cast<Word>(kM30));
  }
  return r;
}

// For limbs in [0, 2^30) and a value below 2^128.
constexpr U128 FromSigned30(const Signed30& x) {
  U128 r{};
  for (int i = 0; i < 5; ++i) {
    const int bit = 30 * i, limb = bit / 32, shift = bit % 32;
    const std::uint64_t word = std::uint64_t{static_cast<Word>(x.v[i])} << shift;
    r.limb[limb] |= static_cast<std::uint32_t>(word);
    if (limb + 1 < 4) r.limb[limb + 1] |= static_cast<std::uint32_t>(word >> 32);
  }
  return r;
}

// For an odd m.
constexpr Modulus MakeModulus(const U128& m) {
  const Word m0 = m.limb[0];
  Word inverse = m0;  // right to 3 bits; each step doubles that
  for (int i = 0; i < 4; ++i) inverse *= 2 - m0 * inverse;
  return {ToSigned30(m), inverse & static_cast<Word>(kM30)};
}

// The 2x2 matrix of 30 divsteps, scaled by 2^30.
struct Transition {
  std::int32_t u, v, q, r;
};

// 30 divsteps on the low words of f and g, from eta = -delta; returns the new
// eta. libsecp256k1's divsteps_30_var: runs of zeros at once, and up to six
// bits of g cancelled per step.
inline std::int32_t Divsteps30Var(std::int32_t eta, Word f0, Word g0, Transition& t) {
  Word u = 1, v = 0, q = 0, r = 1, f = f0, g = g0;
  int i = 30;
  for (;;) {
    const int zeros = std::countr_zero(g | (~Word{0} << i));  // at most i
    g >>= zeros;
    u <<= zeros;
    v <<= zeros;
    eta -= zeros;
    i -= zeros;
    if (i == 0) break;
    int limit;
    Word m, w;
    if (eta < 0) {
      eta = -eta;
      Word tmp = f;
      f = g;
      g = -tmp;
      tmp = u;
      u = q;
      q = -tmp;
      tmp = v;
      v = r;
      r = -tmp;
      limit = static_cast<int>(eta) + 1 > i ? i : static_cast<int>(eta) + 1;
      m = (~Word{0} >> (32 - limit)) & 63u;
      w = (f * g * (f * f - 2)) & m;
    } else {
      limit = static_cast<int>(eta) + 1 > i ? i : static_cast<int>(eta) + 1;
      m = (~Word{0} >> (32 - limit)) & 15u;
      w = f + (((f + 1) & 4) << 1);
      w = (-w * g) & m;
    }
    g += f * w;
    q += u * w;
    r += v * w;
  }
  t = {static_cast<std::int32_t>(u), static_cast<std::int32_t>(v), static_cast<std::int32_t>(q),
       static_cast<std::int32_t>(r)};
  return eta;
}

// [d, e] := t [d, e] / 2^30 mod m, with a multiple of m added so the division
// is exact; d and e stay in (-2m, m).
inline void UpdateDe(Signed30& d, Signed30& e, const Transition& t, const Modulus& m) {
  using Int64 = std::int64_t;
  const std::int32_t sd = d.v[4] >> 31, se = e.v[4] >> 31;
  std::int32_t md = (t.u & sd) + (t.v & se);
  std::int32_t me = (t.q & sd) + (t.r & se);
  Int64 cd = Int64{t.u} * d.v[0] + Int64{t.v} * e.v[0];
  Int64 ce = Int64{t.q} * d.v[0] + Int64{t.r} * e.v[0];
  md -= static_cast<std::int32_t>((m.inverse30 * static_cast<Word>(cd) + static_cast<Word>(md)) &
                                  static_cast<Word>(kM30));
  me -= static_cast<std::int32_t>((m.inverse30 * static_cast<Word>(ce) + static_cast<Word>(me)) &
                                  static_cast<Word>(kM30));
  cd += Int64{m.modulus.v[0]} * md;
  ce += Int64{m.modulus.v[0]} * me;
  cd >>= 30;
  ce >>= 30;
  for (int i = 1; i < 5; ++i) {
    cd += Int64{t.u} * d.v[i] + Int64{t.v} * e.v[i] + Int64{m.modulus.v[i]} * md;
    ce += Int64{t.q} * d.v[i] + Int64{t.r} * e.v[i] + Int64{m.modulus.v[i]} * me;
    d.v[i - 1] = static_cast<std::int32_t>(static_cast<Word>(cd) & static_cast<Word>(kM30));
    e.v[i - 1] = static_cast<std::int32_t>(static_cast<Word>(ce) & static_cast<Word>(kM30));
    cd >>= 30;
    ce >>= 30;
  }
  d.v[4] = static_cast<std::int32_t>(cd);
  e.v[4] = static_cast<std::int32_t>(ce);
}

// [f, g] := t [f, g] / 2^30 on their lower `length` limbs.
inline void UpdateFgVar(int length, Signed30& f, Signed30& g, const Transition& t) {
  using Int64 = std::int64_t;
  Int64 cf = Int64{t.u} * f.v[0] + Int64{t.v} * g.v[0];
  Int64 cg = Int64{t.q} * f.v[0] + Int64{t.r} * g.v[0];
  cf >>= 30;
  cg >>= 30;
  for (int i = 1; i < length; ++i) {
    cf += Int64{t.u} * f.v[i] + Int64{t.v} * g.v[i];
    cg += Int64{t.q} * f.v[i] + Int64{t.r} * g.v[i];
    f.v[i - 1] = static_cast<std::int32_t>(static_cast<Word>(cf) & static_cast<Word>(kM30));
    g.v[i - 1] = static_cast<std::int32_t>(static_cast<Word>(cg) & static_cast<Word>(kM30));
    cf >>= 30;
    cg >>= 30;
  }
  f.v[length - 1] = static_cast<std::int32_t>(cf);
  g.v[length - 1] = static_cast<std::int32_t>(cg);
}

// r in (-2m, m), negated when sign < 0, into [0, m) with limbs in [0, 2^30).
inline void Normalize(Signed30& r, std::int32_t sign, const Modulus& m) {
  std::int32_t add = r.v[4] >> 31;
  for (int i = 0; i < 5; ++i) r.v[i] += m.modulus.v[i] & add;
  const std::int32_t negate = sign >> 31;
  for (int i = 0; i < 5; ++i) r.v[i] = (r.v[i] ^ negate) - negate;
  for (int i = 0; i < 4; ++i) {
    r.v[i + 1] += r.v[i] >> 30;
    r.v[i] &= kM30;
  }
  add = r.v[4] >> 31;
  for (int i = 0; i < 5; ++i) r.v[i] += m.modulus.v[i] & add;
  for (int i = 0; i < 4; ++i) {
    r.v[i + 1] += r.v[i] >> 30;
    r.v[i] &= kM30;
  }
}

}  // namespace safegcd

// x^-1 mod m for a reduced x (0 gives 0), m an odd modulus below 2^128 as
// safegcd::MakeModulus gives it. Variable time: public values only.
inline U128 InverseVar(const U128& x, const safegcd::Modulus& m) {
  using namespace safegcd;
  Signed30 d{{0, 0, 0, 0, 0}}, e{{1, 0, 0, 0, 0}}, f = m.modulus, g = ToSigned30(x);
  int length = 5;
  std::int32_t eta = -1;
  for (;;) {
    Transition t;
    eta = Divsteps30Var(eta, static_cast<Word>(f.v[0]), static_cast<Word>(g.v[0]), t);
    UpdateDe(d, e, t, m);
    UpdateFgVar(length, f, g, t);
    if (g.v[0] == 0) {
      std::int32_t rest = 0;
      for (int j = 1; j < length; ++j) rest |= g.v[j];
      if (rest == 0) break;
    }
    // Drop a top limb that is 0 or -1 in both f and g into the one below.
    const std::int32_t fn = f.v[length - 1], gn = g.v[length - 1];
    const std::int32_t shorter =
        ((static_cast<std::int32_t>(length) - 2) >> 31) | (fn ^ (fn >> 31)) | (gn ^ (gn >> 31));
    if (shorter == 0) {
      f.v[length - 2] |= static_cast<std::int32_t>(static_cast<Word>(fn) << 30);
      g.v[length - 2] |= static_cast<std::int32_t>(static_cast<Word>(gn) << 30);
      --length;
    }
  }
  Normalize(d, f.v[length - 1], m);
  return FromSigned30(d);
}

}  // namespace velmora
#endif
