/*
 * Computes SHA-1 digests in a state record, either the static sha1State or one the caller
 * supplies. Whole 64-byte blocks are compressed straight from the input, and only the padded final
 * one or two blocks are built in the record's blockArea. Digest drives every entry point: it seeds
 * the chaining value, compresses with the SHA extensions when Sha1UsesExtensions allows and with
 * the unrolled portable Compress otherwise, then pads and runs its loop once more over blockArea.
 * Sha1FirstBlock and Sha1DigestAfterBlock split a digest after its first block, so a shared
 * 64-byte prefix is compressed only once.
 */
#include "primitives/sha1.h"

#include <cstring>

#include "primitives/secure_wipe.h"
#include "primitives/sha1_extensions.h"

namespace velmora {

// Starts zero and is shared by the one-argument Sha1Digest, Sha1FirstBlock and
// Sha1DigestAfterBlock, so calls on it must not overlap.
Sha1State sha1State;

namespace {

// SHA-1's initial chaining value H0..H4 from FIPS 180-4; it is copied into each state and never
// modified.
constexpr std::uint32_t kInitialHash[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u,
                                           0xC3D2E1F0u};

// n must be in 1..31, since n = 0 would shift by 32, which is undefined; the callers use 1, 5 and
// 30.
constexpr std::uint32_t Rotl(std::uint32_t x, int n) {
  return (x << n) | (x >> (32 - n));
}

// Bytes 01 02 03 04 give 0x01020304; reads byte by byte, so `p` needs no alignment.
std::uint32_t LoadBigEndian(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

void StoreBigEndian(std::uint8_t* p, std::uint32_t x) {
  p[0] = static_cast<std::uint8_t>(x >> 24);
  p[1] = static_cast<std::uint8_t>(x >> 16);
  p[2] = static_cast<std::uint8_t>(x >> 8);
  p[3] = static_cast<std::uint8_t>(x);
}

// The schedule window: word t lives in slot t mod 16. On the stack of
// Compress, which wipes it before it returns: a stack-relative address is
// shorter than a static one and needs no pointer to a state.
using Window = std::uint32_t[16];

// Each bit of x picks the bit of y (1) or of z (0); this equals (x & y) | (~x & z) with one
// operation fewer.
constexpr std::uint32_t Choose(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  return z ^ (x & (y ^ z));
}
constexpr std::uint32_t Parity(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  return x ^ y ^ z;
}
// A bit is set when at least two of x, y, z have it, the same as (x & y) | (x & z) | (y & z).
constexpr std::uint32_t Majority(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  return (x & y) | (z & (x | y));
}

// One step. The five working words keep their registers; the caller passes them
// in rotated roles, so the pattern repeats every five steps.
template <int t, typename F>
inline void Step(std::uint32_t a, std::uint32_t& b, std::uint32_t c, std::uint32_t d,
                 std::uint32_t& e, F f, std::uint32_t k, Window& window,
                 const std::uint8_t* block) {
  std::uint32_t w;
  // Words 0..15 are the block itself, read as big-endian words.
  if constexpr (t < 16) {
    w = LoadBigEndian(block + 4 * t);
  } else {
    // W[t] = rotl1(W[t-3] ^ W[t-8] ^ W[t-14] ^ W[t-16]); slot t & 15 still holds W[t-16] here,
    // because it is overwritten only below. For t = 16 the slots read are 13, 8, 2 and 0.
    w = Rotl(window[(t - 3) & 15] ^ window[(t - 8) & 15] ^ window[(t - 14) & 15] ^ window[t & 15],
             1);
  }
  window[t & 15] = w;
  // The sum T lands in e, which the next step passes as its `a`; rotating b in place makes it the
  // new c, so no working word is moved.
  e += Rotl(a, 5) + f(b, c, d) + k + w;
  b = Rotl(b, 30);
}

// Compresses one 64-byte block into h by adding the working words back in; the steps are fully
// unrolled with no branch on the data.
void Compress(std::uint32_t h[5], const std::uint8_t* block) {
  Window window;
  std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
  // Step numbers stay aligned so the five-step rotation of roles reads down the page.
  // clang-format off
  Step< 0>(a, b, c, d, e, Choose, 0x5A827999u, window, block);
  // e now holds this block's new A, so every argument shifts one role to the right; after five
  // steps each variable is back in its first role.
  Step< 1>(e, a, b, c, d, Choose, 0x5A827999u, window, block);
  Step< 2>(d, e, a, b, c, Choose, 0x5A827999u, window, block);
  Step< 3>(c, d, e, a, b, Choose, 0x5A827999u, window, block);
  Step< 4>(b, c, d, e, a, Choose, 0x5A827999u, window, block);
  Step< 5>(a, b, c, d, e, Choose, 0x5A827999u, window, block);
  Step< 6>(e, a, b, c, d, Choose, 0x5A827999u, window, block);
  Step< 7>(d, e, a, b, c, Choose, 0x5A827999u, window, block);
  Step< 8>(c, d, e, a, b, Choose, 0x5A827999u, window, block);
  Step< 9>(b, c, d, e, a, Choose, 0x5A827999u, window, block);
  Step<10>(a, b, c, d, e, Choose, 0x5A827999u, window, block);
  Step<11>(e, a, b, c, d, Choose, 0x5A827999u, window, block);
  Step<12>(d, e, a, b, c, Choose, 0x5A827999u, window, block);
  Step<13>(c, d, e, a, b, Choose, 0x5A827999u, window, block);
  Step<14>(b, c, d, e, a, Choose, 0x5A827999u, window, block);
  Step<15>(a, b, c, d, e, Choose, 0x5A827999u, window, block);
  Step<16>(e, a, b, c, d, Choose, 0x5A827999u, window, block);
  Step<17>(d, e, a, b, c, Choose, 0x5A827999u, window, block);
  Step<18>(c, d, e, a, b, Choose, 0x5A827999u, window, block);
  Step<19>(b, c, d, e, a, Choose, 0x5A827999u, window, block);
  // Steps 20..39 use Parity with the second round constant, steps 40..59 Majority, and steps
  // 60..79 Parity with the fourth constant.
  Step<20>(a, b, c, d, e, Parity, 0x6ED9EBA1u, window, block);
  Step<21>(e, a, b, c, d, Parity, 0x6ED9EBA1u, window, block);
  Step<22>(d, e, a, b, c, Parity, 0x6ED9EBA1u, window, block);
  Step<23>(c, d, e, a, b, Parity, 0x6ED9EBA1u, window, block);
  Step<24>(b, c, d, e, a, Parity, 0x6ED9EBA1u, window, block);
  Step<25>(a, b, c, d, e, Parity, 0x6ED9EBA1u, window, block);
  Step<26>(e, a, b, c, d, Parity, 0x6ED9EBA1u, window, block);
  Step<27>(d, e, a, b, c, Parity, 0x6ED9EBA1u, window, block);
  Step<28>(c, d, e, a, b, Parity, 0x6ED9EBA1u, window, block);
  Step<29>(b, c, d, e, a, Parity, 0x6ED9EBA1u, window, block);
  Step<30>(a, b, c, d, e, Parity, 0x6ED9EBA1u, window, block);
  Step<31>(e, a, b, c, d, Parity, 0x6ED9EBA1u, window, block);
  Step<32>(d, e, a, b, c, Parity, 0x6ED9EBA1u, window, block);
  Step<33>(c, d, e, a, b, Parity, 0x6ED9EBA1u, window, block);
  Step<34>(b, c, d, e, a, Parity, 0x6ED9EBA1u, window, block);
  Step<35>(a, b, c, d, e, Parity, 0x6ED9EBA1u, window, block);
  Step<36>(e, a, b, c, d, Parity, 0x6ED9EBA1u, window, block);
  Step<37>(d, e, a, b, c, Parity, 0x6ED9EBA1u, window, block);
  Step<38>(c, d, e, a, b, Parity, 0x6ED9EBA1u, window, block);
  Step<39>(b, c, d, e, a, Parity, 0x6ED9EBA1u, window, block);
  Step<40>(a, b, c, d, e, Majority, 0x8F1BBCDCu, window, block);
  Step<41>(e, a, b, c, d, Majority, 0x8F1BBCDCu, window, block);
  Step<42>(d, e, a, b, c, Majority, 0x8F1BBCDCu, window, block);
  Step<43>(c, d, e, a, b, Majority, 0x8F1BBCDCu, window, block);
  Step<44>(b, c, d, e, a, Majority, 0x8F1BBCDCu, window, block);
  Step<45>(a, b, c, d, e, Majority, 0x8F1BBCDCu, window, block);
  Step<46>(e, a, b, c, d, Majority, 0x8F1BBCDCu, window, block);
  Step<47>(d, e, a, b, c, Majority, 0x8F1BBCDCu, window, block);
  Step<48>(c, d, e, a, b, Majority, 0x8F1BBCDCu, window, block);
  Step<49>(b, c, d, e, a, Majority, 0x8F1BBCDCu, window, block);
  Step<50>(a, b, c, d, e, Majority, 0x8F1BBCDCu, window, block);
  Step<51>(e, a, b, c, d, Majority, 0x8F1BBCDCu, window, block);
  Step<52>(d, e, a, b, c, Majority, 0x8F1BBCDCu, window, block);
  Step<53>(c, d, e, a, b, Majority, 0x8F1BBCDCu, window, block);
  Step<54>(b, c, d, e, a, Majority, 0x8F1BBCDCu, window, block);
  Step<55>(a, b, c, d, e, Majority, 0x8F1BBCDCu, window, block);
  Step<56>(e, a, b, c, d, Majority, 0x8F1BBCDCu, window, block);
  Step<57>(d, e, a, b, c, Majority, 0x8F1BBCDCu, window, block);
  Step<58>(c, d, e, a, b, Majority, 0x8F1BBCDCu, window, block);
  Step<59>(b, c, d, e, a, Majority, 0x8F1BBCDCu, window, block);
  Step<60>(a, b, c, d, e, Parity, 0xCA62C1D6u, window, block);
  Step<61>(e, a, b, c, d, Parity, 0xCA62C1D6u, window, block);
  Step<62>(d, e, a, b, c, Parity, 0xCA62C1D6u, window, block);
  Step<63>(c, d, e, a, b, Parity, 0xCA62C1D6u, window, block);
  Step<64>(b, c, d, e, a, Parity, 0xCA62C1D6u, window, block);
  Step<65>(a, b, c, d, e, Parity, 0xCA62C1D6u, window, block);
  Step<66>(e, a, b, c, d, Parity, 0xCA62C1D6u, window, block);
  Step<67>(d, e, a, b, c, Parity, 0xCA62C1D6u, window, block);
  Step<68>(c, d, e, a, b, Parity, 0xCA62C1D6u, window, block);
  Step<69>(b, c, d, e, a, Parity, 0xCA62C1D6u, window, block);
  Step<70>(a, b, c, d, e, Parity, 0xCA62C1D6u, window, block);
  Step<71>(e, a, b, c, d, Parity, 0xCA62C1D6u, window, block);
  Step<72>(d, e, a, b, c, Parity, 0xCA62C1D6u, window, block);
  Step<73>(c, d, e, a, b, Parity, 0xCA62C1D6u, window, block);
  Step<74>(b, c, d, e, a, Parity, 0xCA62C1D6u, window, block);
  Step<75>(a, b, c, d, e, Parity, 0xCA62C1D6u, window, block);
  Step<76>(e, a, b, c, d, Parity, 0xCA62C1D6u, window, block);
  Step<77>(d, e, a, b, c, Parity, 0xCA62C1D6u, window, block);
  Step<78>(c, d, e, a, b, Parity, 0xCA62C1D6u, window, block);
  // Step 79 closes the sixteenth five-step cycle, so a..e again hold A..E in their own roles and
  // the additions below need no reordering.
  Step<79>(b, c, d, e, a, Parity, 0xCA62C1D6u, window, block);
  // clang-format on
  h[0] += a;
  h[1] += b;
  h[2] += c;
  h[3] += d;
  h[4] += e;
  // The window holds schedule words derived from the message.
  SecureWipe(window);
}

// The digest of `prefixLength` bytes already compressed into `start` (0 or 64),
// followed by the `length` bytes at `input`.
void Digest(Sha1State& st, const std::uint32_t start[5], std::uint32_t prefixLength,
            std::uint8_t* output, std::uint32_t length, const void* input) {
  // `start` is kInitialHash for a fresh digest, or a chaining value saved after the first block.
  std::memcpy(st.chainingValue, start, sizeof st.chainingValue);
  // The padding's bit count covers the prefix too, so it is added here.
  st.totalLength = prefixLength + length;
  st.remaining = length;
  // All ones for the first pass over the input; the second pass, over the padded block(s), finds
  // it zero and stops.
  st.tailPending = ~std::uint32_t{0};
  const std::uint8_t* position = static_cast<const std::uint8_t*>(input);
#if VELMORA_SHA1_EXTENSIONS
  const bool extensions = Sha1UsesExtensions();
#endif

  for (;;) {
#if VELMORA_SHA1_EXTENSIONS
    // The same blocks as the loop below, all of them in one call, so the chaining
    // value stays in vector registers; the loop then finds nothing left to do.
    if (extensions && st.remaining >= 64) {
      // Takes every whole block in one call, so the while loop below gets none of them; on the
      // second pass the 64 or 128 padded bytes also go through here.
      const std::uint32_t blocks = st.remaining / 64;
      Sha1CompressWithExtensions(st.chainingValue, position, blocks);
      position += std::size_t{64} * blocks;
      st.remaining -= 64 * blocks;
    }
#endif
    while (st.remaining >= 64) {
      Compress(st.chainingValue, position);
      position += 64;
      st.remaining -= 64;
    }
    // Reached twice: after the input's whole blocks, and after the padded block(s).
    if (!st.tailPending) break;

    // Final block(s): tail, 0x80, zeros, 64-bit big-endian bit count.
    st.tailPending = 0;
    const std::uint32_t r = st.remaining;
    if (r != 0) std::memcpy(st.blockArea, position, r);
    st.blockArea[r] = 0x80;
    // The 0x80 byte and the 8-byte count fit after r bytes only when r + 9 <= 64. For r = 55 the
    // count sits at 56 and the memset length is 0; for r = 56 the output grows to two blocks, with
    // zeros at 57..119 and the count at 120.
    const std::uint32_t end = r <= 55 ? 64 : 128;
    std::memset(st.blockArea + r + 1, 0, end - 8 - (r + 1));
    // The 64-bit bit count is totalLength * 8, stored as a high word of totalLength >> 29 and a
    // low word of totalLength << 3. For 0x20000001 bytes these are 1 and 8.
    StoreBigEndian(st.blockArea + end - 8, st.totalLength >> 29);
    StoreBigEndian(st.blockArea + end - 4, st.totalLength << 3);
    // Rewinds the loop onto blockArea, so the padded block(s) go through the same compression
    // path.
    st.remaining = end;
    position = st.blockArea;
  }

  for (int i = 0; i < 5; ++i) StoreBigEndian(output + 4 * i, st.chainingValue[i]);
  // Wipes the whole record, including the tail copied into blockArea and the chaining value.
  SecureWipe(st);
}

}  // namespace

void Sha1Digest(std::uint8_t* output, std::uint32_t length, const void* input) {
  Digest(sha1State, kInitialHash, 0, output, length, input);
}

void Sha1Digest(Sha1State& state, std::uint8_t* output, std::uint32_t length, const void* input) {
  Digest(state, kInitialHash, 0, output, length, input);
}

// Uses sha1State only as scratch, and picks the same compression Digest would.
void Sha1FirstBlock(const std::uint8_t* block, std::uint32_t chainingValue[5]) {
  Sha1State& st = sha1State;
  std::memcpy(st.chainingValue, kInitialHash, sizeof kInitialHash);
#if VELMORA_SHA1_EXTENSIONS
  if (Sha1UsesExtensions()) {
    Sha1CompressWithExtensions(st.chainingValue, block, 1);
  } else {
    Compress(st.chainingValue, block);
  }
#else
  Compress(st.chainingValue, block);
#endif
  // Copies the result out before the wipe clears it.
  std::memcpy(chainingValue, st.chainingValue, sizeof st.chainingValue);
  SecureWipe(st);
}

void Sha1DigestAfterBlock(const std::uint32_t chainingValue[5], std::uint8_t* output,
                          std::uint32_t length, const void* input) {
  // prefixLength 64 counts the already-compressed first block in the padding's bit count.
  Digest(sha1State, chainingValue, 64, output, length, input);
}

}  // namespace velmora
