// Field arithmetic, point operations and scalar multiplication, each beside
// the nearest OpenSSL operation: BN Montgomery multiplication and BN inversion
// modulo the same p, and EC_POINT_mul on secp128r1 and on our own curve given
// to OpenSSL with explicit parameters.

#include <benchmark/benchmark.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/obj_mac.h>

#include <cstdint>

#include "lib/field/modular_arithmetic.h"
#include "lib/group/domain_parameters.h"
#include "lib/reference/curve.h"
#include "lib/reference/modular_arithmetic.h"
#include "lib/reference/scalar_multiply_var.h"

namespace velmora {
namespace {

// Fixed operands: reduced values with bits spread over all limbs, and a
// 128-bit scalar with its top bit set and about half its bits set.
constexpr U128 kA{{0x8f3a61c5, 0x2b7e1516, 0x28aed2a6, 0xabf71588}};
constexpr U128 kB{{0x09cf4f3c, 0x762e7160, 0xf38b4da5, 0x6a784d90}};
constexpr U128 kScalar{{0x9e3779b9, 0x7f4a7c15, 0xf39cc060, 0xd1b54a32}};

BIGNUM* ToBn(const U128& x) {
  unsigned char bytes[16];
  for (int i = 0; i < 16; ++i)
    bytes[i] = static_cast<unsigned char>(x.limb[i / 4] >> (8 * (i % 4)));
  return BN_lebin2bn(bytes, 16, nullptr);
}

void BM_ModMul(benchmark::State& state) {
  SelectFieldModulus();
  U128 x = kA;
  for (auto _ : state) {
    ModMul(x, kB, x);
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_ModMul);

void BM_OpenSSL_BN_mod_mul_montgomery(benchmark::State& state) {
  BN_CTX* ctx = BN_CTX_new();
  BIGNUM* p = ToBn(kDomainParameters.p);
  BN_MONT_CTX* mont = BN_MONT_CTX_new();
  BN_MONT_CTX_set(mont, p, ctx);
  BIGNUM *x = ToBn(kA), *b = ToBn(kB);
  BN_to_montgomery(x, x, mont, ctx);
  BN_to_montgomery(b, b, mont, ctx);
  for (auto _ : state) {
    BN_mod_mul_montgomery(x, x, b, mont, ctx);
    benchmark::DoNotOptimize(x);
  }
  BN_free(b);
  BN_free(x);
  BN_MONT_CTX_free(mont);
  BN_free(p);
  BN_CTX_free(ctx);
}
BENCHMARK(BM_OpenSSL_BN_mod_mul_montgomery);

void BM_ModInverse(benchmark::State& state) {
  SelectFieldModulus();
  U128 x = kA;
  for (auto _ : state) {
    ModInverseVar(x);
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_ModInverse);

void BM_OpenSSL_BN_mod_inverse(benchmark::State& state) {
  BN_CTX* ctx = BN_CTX_new();
  BIGNUM *p = ToBn(kDomainParameters.p), *x = ToBn(kA);
  for (auto _ : state) {
    BN_mod_inverse(x, x, p, ctx);
    benchmark::DoNotOptimize(x);
  }
  BN_free(x);
  BN_free(p);
  BN_CTX_free(ctx);
}
BENCHMARK(BM_OpenSSL_BN_mod_inverse);

// A point with Z != 1, as inside the scalar multiplication loop.
JacobianPoint SomeJacobianPoint(const U128& k) {
  SelectFieldModulus();
  CurvePoint affine;
  ScalarMultiplyVar(k, kDomainParameters.G, affine);
  JacobianPoint J;
  ToJacobianVar(affine, J);
  JacobianDoubleVar(J, J);
  return J;
}

void BM_JacobianDouble(benchmark::State& state) {
  JacobianPoint J = SomeJacobianPoint(kA);
  for (auto _ : state) {
    JacobianDoubleVar(J, J);
    benchmark::DoNotOptimize(J);
  }
}
BENCHMARK(BM_JacobianDouble);

void BM_JacobianAdd(benchmark::State& state) {
  const JacobianPoint A = SomeJacobianPoint(kA);
  JacobianPoint B = SomeJacobianPoint(kB);
  for (auto _ : state) {
    JacobianAddVar(A, B);
    benchmark::DoNotOptimize(B);
  }
}
BENCHMARK(BM_JacobianAdd);

void BM_ScalarMultiply(benchmark::State& state) {
  SelectFieldModulus();
  CurvePoint out;
  for (auto _ : state) {
    ScalarMultiplyVar(kScalar, kDomainParameters.G, out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_ScalarMultiply);

// k*G with OpenSSL on `group`, by its generator path (fixed-base) or, with
// arbitrary_point, as k*P for P = G given as an ordinary point.
void OpenSslMultiply(benchmark::State& state, EC_GROUP* group, bool arbitrary_point) {
  BN_CTX* ctx = BN_CTX_new();
  BIGNUM* k = ToBn(kScalar);
  EC_POINT* result = EC_POINT_new(group);
  const EC_POINT* generator = EC_GROUP_get0_generator(group);
  for (auto _ : state) {
    if (arbitrary_point) {
      EC_POINT_mul(group, result, nullptr, generator, k, ctx);
    } else {
      EC_POINT_mul(group, result, k, nullptr, nullptr, ctx);
    }
    benchmark::DoNotOptimize(result);
  }
  EC_POINT_free(result);
  BN_free(k);
  BN_CTX_free(ctx);
  EC_GROUP_free(group);
}

void BM_OpenSSL_EC_POINT_mul_secp128r1(benchmark::State& state) {
  OpenSslMultiply(state, EC_GROUP_new_by_curve_name(NID_secp128r1), state.range(0) != 0);
}
BENCHMARK(BM_OpenSSL_EC_POINT_mul_secp128r1)->ArgName("arbitrary_point")->Arg(0)->Arg(1);

void BM_OpenSSL_EC_POINT_mul_our_curve(benchmark::State& state) {
  BN_CTX* ctx = BN_CTX_new();
  const DomainParameters& d = kDomainParameters;
  BIGNUM *p = ToBn(d.p), *a = ToBn(d.a), *b = ToBn(d.b), *n = ToBn(d.n);
  BIGNUM *gx = ToBn(d.G.x), *gy = ToBn(d.G.y), *one = BN_new();
  BN_one(one);
  EC_GROUP* group = EC_GROUP_new_curve_GFp(p, a, b, ctx);
  EC_POINT* g = EC_POINT_new(group);
  EC_POINT_set_affine_coordinates(group, g, gx, gy, ctx);
  EC_GROUP_set_generator(group, g, n, one);
  EC_POINT_free(g);
  for (BIGNUM* bn : {p, a, b, n, gx, gy, one}) BN_free(bn);
  BN_CTX_free(ctx);
  OpenSslMultiply(state, group, state.range(0) != 0);
}
BENCHMARK(BM_OpenSSL_EC_POINT_mul_our_curve)->ArgName("arbitrary_point")->Arg(0)->Arg(1);

}  // namespace
}  // namespace velmora
