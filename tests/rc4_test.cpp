// RC4 checked against RFC 6229's keystreams and against OpenSSL: the EVP cipher
// from the legacy provider for whole streams, and the low-level RC4_KEY, whose
// counters can be set back to 0, for the restart on every Rc4Crypt call.
#define OPENSSL_SUPPRESS_DEPRECATED  // RC4_KEY and RC4() are the only way to restart a stream

#include "primitives/rc4.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rc4.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/hex.h"
#include "tests/test_seed.h"

namespace velmora {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Our keystream: one Rc4Crypt over zeros right after keying.
Bytes Keystream(const Bytes& key, std::size_t length) {
  Rc4SetKey(key.data(), static_cast<std::uint32_t>(key.size()));
  Bytes stream(length, 0);
  Rc4Crypt(stream.data(), static_cast<std::uint32_t>(length));
  return stream;
}

Bytes State() {
  return Bytes(rc4State.s, rc4State.s + 256);
}

Bytes Permutation(const RC4_KEY& key) {
  return Bytes(key.data, key.data + 256);
}

// OpenSSL's low-level RC4 continuing from `key` with i = j = 0, as Rc4Crypt does.
Bytes RestartedRun(RC4_KEY& key, std::size_t length) {
  key.x = 0;
  key.y = 0;
  Bytes zeros(length, 0);
  Bytes out(length);
  RC4(&key, length, zeros.data(), out.data());
  return out;
}

using test::TestSeed;

TEST(Rc4, MatchesRfc6229Keystreams) {
  std::ifstream file(VELMORA_TESTDATA_DIR "/rc4/rfc6229.txt");
  ASSERT_TRUE(file) << "missing testdata/rc4/rfc6229.txt";
  std::string line;
  std::string keyHex;
  std::size_t offset = 0;
  int vectors = 0;
  Bytes stream;
  while (std::getline(file, line)) {
    const auto field = [&](const char* name) {
      const std::string prefix = std::string(name) + " = ";
      return line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : std::string();
    };
    if (auto key = field("KEY"); !key.empty()) {
      if (key != keyHex)
        stream = Keystream(test::BytesFromHex(key), 4096 + 16);  // one call, whole stream
      keyHex = key;
    } else if (auto value = field("OFFSET"); !value.empty()) {
      offset = std::stoul(value);
    } else if (auto expected = field("CIPHERTEXT"); !expected.empty()) {
      ASSERT_LE(offset + 16, stream.size());
      EXPECT_EQ(Bytes(stream.begin() + offset, stream.begin() + offset + 16),
                test::BytesFromHex(expected))
          << "key " << keyHex << " offset " << offset;
      ++vectors;
    }
  }
  EXPECT_EQ(vectors, 288);  // 16 keys, 18 offsets each: the file was read whole
}

class Rc4AgainstOpenSsl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    legacy_ = OSSL_PROVIDER_load(nullptr, "legacy");
    ASSERT_NE(legacy_, nullptr) << "OpenSSL legacy provider not available";
    cipher_ = EVP_CIPHER_fetch(nullptr, "RC4", nullptr);
    ASSERT_NE(cipher_, nullptr);
  }
  static void TearDownTestSuite() {
    EVP_CIPHER_free(cipher_);
    OSSL_PROVIDER_unload(legacy_);
  }

  static Bytes Encrypt(const Bytes& key, const Bytes& message) {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    Bytes out(message.size());
    int written = 0;
    const bool ok = EVP_EncryptInit_ex2(context, cipher_, nullptr, nullptr, nullptr) == 1 &&
                    EVP_CIPHER_CTX_set_key_length(context, static_cast<int>(key.size())) == 1 &&
                    EVP_EncryptInit_ex2(context, nullptr, key.data(), nullptr, nullptr) == 1 &&
                    EVP_EncryptUpdate(context, out.data(), &written, message.data(),
                                      static_cast<int>(message.size())) == 1;
    EVP_CIPHER_CTX_free(context);
    EXPECT_TRUE(ok);
    EXPECT_EQ(static_cast<std::size_t>(written), message.size());
    return out;
  }

  static inline OSSL_PROVIDER* legacy_ = nullptr;
  static inline EVP_CIPHER* cipher_ = nullptr;
};

// Every key length 1..300 (a 1-byte key adds the same byte at every schedule step;
// past 256 only the first 256 bytes can matter) with random keys and messages.
TEST_F(Rc4AgainstOpenSsl, RandomKeysOfEveryLength) {
  std::mt19937_64 random(TestSeed());
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<std::size_t> messageLength(1, 1500);
  for (std::size_t keyLength = 1; keyLength <= 300; ++keyLength) {
    Bytes key(keyLength);
    Bytes message(messageLength(random));
    for (auto& b : key) b = static_cast<std::uint8_t>(byte(random));
    for (auto& b : message) b = static_cast<std::uint8_t>(byte(random));

    Bytes ours = message;
    Rc4SetKey(key.data(), static_cast<std::uint32_t>(key.size()));
    Rc4Crypt(ours.data(), static_cast<std::uint32_t>(ours.size()));
    ASSERT_EQ(ours, Encrypt(key, message)) << "key length " << keyLength;
  }
}

// Both schedules: Rc4SetKey (in assembly on x86-64) and the portable loop.
TEST(Rc4, KeyScheduleLeavesOpenSslsPermutation) {
  std::mt19937_64 random(TestSeed());
  std::uniform_int_distribution<int> byte(0, 255);
  for (const auto setKey : {Rc4SetKey, Rc4SetKeyPortable}) {
    for (std::size_t keyLength : {1u, 2u, 5u, 16u, 20u, 255u, 256u, 257u, 300u}) {
      Bytes key(keyLength);
      for (std::size_t i = 0; i < keyLength; ++i) key[i] = static_cast<std::uint8_t>(7 * i + 3);
      for (int keyCase = 0; keyCase < 64; ++keyCase) {
        RC4_KEY reference;
        RC4_set_key(&reference, static_cast<int>(keyLength), key.data());
        setKey(key.data(), static_cast<std::uint32_t>(keyLength));
        ASSERT_EQ(State(), Permutation(reference))
            << (setKey == Rc4SetKey ? "Rc4SetKey" : "Rc4SetKeyPortable") << ", key length "
            << keyLength << ", key case " << keyCase;
        for (auto& b : key) b = static_cast<std::uint8_t>(byte(random));
      }
    }
  }
}

TEST(Rc4, KeyOver256BytesUsesItsFirst256) {
  Bytes key(300);
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 37 + 11);
  Rc4SetKey(key.data(), 256);
  const Bytes first256 = State();
  Rc4SetKey(key.data(), 300);
  EXPECT_EQ(State(), first256);
}

// Every call starts at i = j = 0 over the permutation the previous call left: two
// calls of 512 share only their first half with one call of 1024.
TEST(Rc4, EveryCallRestartsTheCounters) {
  const Bytes key = test::BytesFromHex("0102030405060708090a0b0c0d0e0f10");
  const Bytes whole = Keystream(key, 1024);
  EXPECT_EQ(Bytes(whole.begin(), whole.begin() + 16),
            test::BytesFromHex("9ac7cc9a609d1ef7b2932899cde41b97"));

  RC4_KEY reference;
  RC4_set_key(&reference, 16, key.data());
  const Bytes referenceFirst = RestartedRun(reference, 512);
  const Bytes referenceSecond = RestartedRun(reference, 512);

  Rc4SetKey(key.data(), 16);
  Bytes first(512, 0);
  Bytes second(512, 0);
  Rc4Crypt(first.data(), 512);
  Rc4Crypt(second.data(), 512);

  EXPECT_EQ(first, Bytes(whole.begin(), whole.begin() + 512));
  EXPECT_NE(second, Bytes(whole.begin() + 512, whole.end()));
  EXPECT_EQ(first, referenceFirst);
  EXPECT_EQ(second, referenceSecond);
  EXPECT_EQ(State(), Permutation(reference));
}

// On x86-64 Rc4Crypt runs eight steps at a time in assembly and the last
// length % 8 in the portable loop; elsewhere it is that loop alone. Both must
// give OpenSSL's bytes and leave its permutation, run after run, as the pool's
// discard runs carry the permutation over. The lengths take every remainder mod 8
// and cross the wrap of i; over these keys the steps where j lands on the next i
// (the case the assembly corrects with a cmov, one step in 256) come up several
// hundred times, at every position of an eight-step round.
TEST(Rc4, AssemblyAndPortableLoopsAgreeWithOpenSsl) {
  std::mt19937_64 random(TestSeed());
  std::uniform_int_distribution<int> byte(0, 255);
  const std::uint32_t lengths[] = {1, 7, 8, 9, 15, 16, 80, 255, 256, 257, 263, 511, 1000, 4096};
  const auto setState = [](const Bytes& state) {
    std::copy(state.begin(), state.end(), rc4State.s);
  };
  for (int keyCase = 0; keyCase < 32; ++keyCase) {
    Bytes key(keyCase % 2 == 0 ? 20 : 16);
    for (auto& b : key) b = static_cast<std::uint8_t>(byte(random));
    RC4_KEY reference;
    RC4_set_key(&reference, static_cast<int>(key.size()), key.data());
    Rc4SetKey(key.data(), static_cast<std::uint32_t>(key.size()));
    Bytes fastState = State();
    Bytes portableState = State();
    for (std::uint32_t length : lengths) {
      Bytes message(length);
      for (auto& b : message) b = static_cast<std::uint8_t>(byte(random));
      Bytes expected = RestartedRun(reference, length);
      for (std::size_t n = 0; n < length; ++n) expected[n] ^= message[n];

      Bytes fast = message;
      setState(fastState);
      Rc4Crypt(fast.data(), length);
      fastState = State();
      Bytes portable = message;
      setState(portableState);
      Rc4CryptPortable(portable.data(), length);
      portableState = State();

      ASSERT_EQ(fast, expected) << "key case " << keyCase << " length " << length;
      ASSERT_EQ(portable, expected) << "key case " << keyCase << " length " << length;
      ASSERT_EQ(fastState, Permutation(reference))
          << "key case " << keyCase << " length " << length;
      ASSERT_EQ(portableState, Permutation(reference))
          << "key case " << keyCase << " length " << length;
    }
  }
}

TEST(Rc4, ZeroLengthsDoNothing) {
  const Bytes key = test::BytesFromHex("0102030405");
  Rc4SetKey(key.data(), 5);
  Bytes buffer(64, 0);
  Rc4Crypt(buffer.data(), 64);
  const Bytes keyed = State();

  Rc4SetKey(nullptr, 0);  // keeps the keyed state; does not reset to the identity
  EXPECT_EQ(State(), keyed);

  Bytes untouched = {1, 2, 3};
  Rc4Crypt(untouched.data(), 0);
  Rc4Crypt(nullptr, 0);
  EXPECT_EQ(untouched, (Bytes{1, 2, 3}));
  EXPECT_EQ(State(), keyed);
}

TEST(Rc4, WipeZeroesTheStateAndCryptThenChangesNothing) {
  const Bytes key = test::BytesFromHex("0102030405060708090a0b0c0d0e0f10");
  Rc4SetKey(key.data(), 16);
  Rc4Wipe();
  EXPECT_EQ(State(), Bytes(256, 0));  // all zero, not the identity

  Bytes buffer(300);
  for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<std::uint8_t>(i);
  const Bytes before = buffer;
  Rc4Crypt(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
  EXPECT_EQ(buffer, before);
}

TEST(Rc4, RekeyingAndCryptingAgainRestoresTheBuffer) {
  const Bytes key =
      test::BytesFromHex("1ada31d5cf688221c109163908ebe51debb46227c6cc8b37641910833222772a");
  Bytes buffer(1000);
  for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<std::uint8_t>(i * i);
  const Bytes plain = buffer;

  Rc4SetKey(key.data(), 32);
  Rc4Crypt(buffer.data(), 1000);
  EXPECT_NE(buffer, plain);
  Rc4SetKey(key.data(), 32);
  Rc4Crypt(buffer.data(), 1000);
  EXPECT_EQ(buffer, plain);
}

}  // namespace
}  // namespace velmora
