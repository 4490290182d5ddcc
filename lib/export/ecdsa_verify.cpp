#include <cstdint>

#include "lib/export/caller_memory.h"
#include "lib/export/export_entry.h"
#include "lib/export/export_slots.h"
#include "lib/export/run_export.h"
#include "lib/field/fixed_field.h"
#include "lib/field/modular_arithmetic.h"
#include "lib/group/curve_point.h"
#include "lib/group/domain_parameters.h"
#include "lib/multiply/joint_multiply.h"
#include "lib/text/base64.h"
#include "lib/velmora.h"
#include "primitives/secure_wipe.h"

using namespace velmora;

namespace {

// What verification takes from its caller, copied into the export's frame
// before the lock.
struct VerifyCall {
  char publicKeyText[44];
  char signatureText[44];
  std::uint8_t digest[20];
};

// Decodes the 44 characters of a public key or signature text: from a table on
// 64-bit targets, and on 32-bit ones, whose Windows DLL's size is held down, by
// the decoder signing uses anyway.
std::int32_t DecodeTextVar(const char* text, std::uint8_t* output) {
#if VELMORA_SPEED_OVER_SIZE
  return Base64DecodeVar(text, 44, output);
#else
  return Base64DecodeCounted(text, 44, output);
#endif
}

// Whether Q lies on the curve: x^3 + a x + b = y^2 (mod p). Otherwise u2 Q would
// be computed on some other curve, where a small subgroup could leak or forge.
// Not inlined: its values would otherwise widen VerifyVar's frame, which lies above
// the whole multiplication.
__attribute__((noinline)) bool OnCurveVar(const CurvePoint& Q) {
  const DomainParameters& curve = kDomainParameters;
#if VELMORA_SPEED_OVER_SIZE
  using F = PrimeField;
  const F::Element x = F::ReduceOnce(F::Load(Q.x)), y = F::ReduceOnce(F::Load(Q.y));
  const F::Element rightSide =
      F::Add(F::Multiply(F::Add(F::Square(x), F::Load(curve.a)), x), F::Load(curve.b));
  return F::IsZero(F::Subtract(rightSide, F::Square(y)));
#else
  // 32-bit targets, whose Windows DLL's size is held down: the active-modulus
  // routines the library has anyway, rather than the fixed field inline.
  SelectFieldModulus();
  U128 rightSide, y2;
  ModMul(Q.x, Q.x, rightSide);
  ModAdd(rightSide, curve.a, rightSide);
  ModMul(rightSide, Q.x, rightSide);
  ModAdd(rightSide, curve.b, rightSide);
  ModMul(Q.y, Q.y, y2);
  return U128CompareVar(rightSide, y2) == 0;
#endif
}

// The checks and the computation, under the lock; every way out leads through
// EndLockedWork. Nothing here is secret: it all runs in variable time. Not
// inlined, like Sign.
__attribute__((noinline)) std::int32_t VerifyVar(const VerifyCall& call) {
  ExportSlots& w = exportSlots;
  const DomainParameters& curve = kDomainParameters;
  if (DecodeTextVar(call.publicKeyText, w.blob) != 32) return 0;
  CurvePoint& Q = w.publicPoint;
  U128FromBytes(w.blob, Q.x);
  U128FromBytes(w.blob + 16, Q.y);
  Q.flag = 1;

  if (!OnCurveVar(Q)) return 0;

  if (DecodeTextVar(call.signatureText, w.blob) != 32) return 0;
  U128FromBytes(w.blob, w.r);
  U128FromBytes(w.blob + 16, w.s);
  if (U128IsZero(w.r) || U128CompareVar(w.r, curve.n) >= 0) return 0;
  if (U128IsZero(w.s) || U128CompareVar(w.s, curve.n) >= 0) return 0;

  SelectOrderModulus();
  DigestToScalar(call.digest, w.e);

  // x(R) < p < n, so x(R) mod n = r is x(R) = r.
  static_assert(kDomainParameters.p.limb[3] == kDomainParameters.n.limb[3] &&
                kDomainParameters.p.limb[2] == kDomainParameters.n.limb[2] &&
                kDomainParameters.p.limb[1] < kDomainParameters.n.limb[1]);
  return SignatureMatchesVar(w.e, w.r, w.s, Q) ? 1 : 0;
}

}  // namespace

extern "C" VELMORA_REALIGNS_STACK std::int32_t VELMORA_CALL
ECDSA_Verify(const char* publicKeyText, const void* message, std::uint32_t messageLength,
             const char* signatureText) {
  VerifyCall call;
  // The texts first: a malformed one is refused without reading the message.
  const bool ready = publicKeyText != nullptr && signatureText != nullptr &&
                     (message != nullptr || messageLength == 0) &&
                     CopyTextIn(publicKeyText, call.publicKeyText, 44) &&
                     CopyTextIn(signatureText, call.signatureText, 44);
  if (ready) DigestMessage(message, messageLength, call.digest);
  return RunExport(ready, call, VerifyVar, [](std::int32_t) {});
}
