#pragma once

// OpenSSL BIGNUM values owned by std::unique_ptr, and one shared BN_CTX.

#include <openssl/bn.h>

#include <cstdint>
#include <memory>

namespace velmora::test {

struct BnFree {
  void operator()(BIGNUM* bn) const { BN_free(bn); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

struct BnCtxFree {
  void operator()(BN_CTX* ctx) const { BN_CTX_free(ctx); }
};

inline BN_CTX* Ctx() {
  static const std::unique_ptr<BN_CTX, BnCtxFree> ctx(BN_CTX_new());
  return ctx.get();
}

inline Bn NewBn() {
  return Bn(BN_new());
}

inline Bn BnFromWord(std::uint64_t w) {
  Bn r = NewBn();
  BN_set_word(r.get(), w);
  return r;
}

inline Bn BnFromHex(const char* hex) {
  BIGNUM* bn = nullptr;
  BN_hex2bn(&bn, hex);
  return Bn(bn);
}

// `count` bytes, least significant first.
inline Bn BnFromLittleEndian(const std::uint8_t* bytes, std::size_t count) {
  return Bn(BN_lebin2bn(bytes, static_cast<int>(count), nullptr));
}

}  // namespace velmora::test
