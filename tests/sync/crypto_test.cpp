// SHA-512 digests, base64 and the salted password digests against known values.
#include "client/services/crypto.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kiv::base64_decode;
using kiv::kiv_sha512;
using kiv::password_digests;
using kiv::PasswordSalts;

// The digest is compared as text, so hex digits in upper case would fail although they stand for
// the same bytes.
TEST(Sha512, KnownDigestsAsLowerCaseHex) {
  EXPECT_EQ(kiv_sha512("abc"),
            "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
            "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
  // An empty message still goes through one block, made of padding alone.
  EXPECT_EQ(kiv_sha512(""),
            "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
            "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e");
}

// Padding adds one marker byte and a 16-byte length. 111 bytes fill a block exactly (111 + 1 + 16
// = 128), and 112 need 129 and so spill into a second one. At 128 bytes the data fills the first
// block and the second holds only padding. The first text is also 112 bytes long, but with varied
// content, so mixed-up byte order would show.
TEST(Sha512, MessagesAroundTheBlockBoundaries) {
  // The padding takes a second block from 112 bytes of tail on.
  struct Case {
    std::string text;
    const char* digest;
  } cases[] = {
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrs"
       "mnopqrstnopqrstu",
       "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
       "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
      {std::string(111, 'a'),
       "fa9121c7b32b9e01733d034cfc78cbf67f926c7ed83e82200ef86818196921760"
       "b4beff48404df811b953828274461673c68d04e297b0eb7b2b4d60fc6b566a2"},
      {std::string(112, 'a'),
       "c01d080efd492776a1c43bd23dd99d0a2e626d481e16782e75d54c2503b5dc32"
       "bd05f0f1ba33e568b88fd2d970929b719ecbb152f58f130a407c8830604b70ca"},
      {std::string(128, 'a'),
       "b73d1929aa615934e61a871596b3f3b33359f42b8175602e89f7e06e5f658a24"
       "3667807ed300314b95cacdd579f3e33abdfbe351909519a846d465c59582f321"},
  };
  // The length is printed because the runs of "a" are hard to tell apart in a failure message.
  for (const Case& c : cases) EXPECT_EQ(kiv_sha512(c.text), c.digest) << c.text.size() << " bytes";
}

TEST(Sha512, EachCharacterIsOneByteOfItsCodeAnd255) {
  // The euro sign (code 8364) is hashed as the single byte 172, not as UTF-8.
  const std::string euro_as_172 =
      "578cd0e3377c8e4137fed153fc658eb976d0acb278b9eb52e3506d0a6e69646b"
      "c15f8776d8a78077740b2249d9b79feb667328dc9f8ba1aa534cd0e43ef0bacf";
  // 8364 is 32 * 256 + 172, so keeping the low eight bits leaves 172. The function has to decode
  // the text into characters first; hashing the bytes of the literal would give another digest.
  EXPECT_EQ(kiv_sha512("\u20ac"), euro_as_172);
  // Characters 172 and 8364 share their low byte.
  EXPECT_EQ(kiv_sha512("\u00ac"), euro_as_172);
}

// Padding may be left out altogether, as in "TWE", but when present it must be complete, so "TQ="
// is refused. A single character left over, as in "TWFuT" or "T===", holds only six bits and
// cannot form a byte. Empty text decodes to an empty string, which is a success and distinct from
// nullopt.
TEST(Base64, DecodesStandardFormsAndRefusesOthers) {
  struct Case {
    const char* text;
    std::optional<std::string> bytes;
  } cases[] = {
      {"TWFu", "Man"},
      {"TWE=", "Ma"},
      {"TQ==", "M"},
      {"TWE", "Ma"},
      {"", ""},
      {"TW!u", std::nullopt},
      {"TWFuT", std::nullopt},
      {"TQ=", std::nullopt},
      {"T===", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(base64_decode(c.text), c.bytes) << c.text;
}

TEST(Base64, DefaultSaltOneIs67Bytes) {
  PasswordSalts salts;
  // 92 characters are 23 groups of four, or 69 bytes at most; two padding characters bring that
  // down to the 67 checked below.
  EXPECT_EQ(salts.salt1.size(), 92u);
  EXPECT_EQ(salts.salt2.size(), 161u);
  std::optional<std::string> bytes = base64_decode(salts.salt1);
  // The checks below dereference the result, so a failed decode has to end the test here.
  ASSERT_TRUE(bytes);
  ASSERT_EQ(bytes->size(), 67u);
  // The cast matters where char is signed: 0x9f would otherwise compare as a negative number.
  EXPECT_EQ(static_cast<uint8_t>((*bytes)[0]), 0x4e);
  EXPECT_EQ(static_cast<uint8_t>((*bytes)[66]), 0x9f);
}

TEST(PasswordDigests, SaltedRecipesWithDefaultSalts) {
  std::optional<kiv::PasswordDigests> d = password_digests("tarvik", "secret1", PasswordSalts{});
  ASSERT_TRUE(d);
  EXPECT_EQ(d->h1,
            "3141c98d2a9e10770e91a59b25d56692cda2a1db1fcd9a904297d83943c17e51"
            "0ff449851665e5b42856cf864e15ba17795755149995e4bd07b6bdc8c6428cf3");
  EXPECT_EQ(d->h2,
            "9523e348326a5fead023a33f2816c21cf9714048e6c764d9302d5d601e940176"
            "32719c785356416dd4c5b6cd122eee1e74dec5db86972832c70a77ab14ff3d8e");
  // The length is that of the password "secret1", not of the name "tarvik", which has six
  // characters.
  EXPECT_EQ(d->length, 7);
}

TEST(PasswordDigests, NonLatinCharactersHashAsTheirLowByte) {
  // The euro sign stands in both the name and the password, because the name enters only h2 while
  // the password enters both digests.
  std::optional<kiv::PasswordDigests> d = password_digests("n\u20aco", "p\u20acss", PasswordSalts{});
  ASSERT_TRUE(d);
  EXPECT_EQ(d->h1,
            "557cb464ba69d6adba8b8c01c5fe4f72e207ffc56c0e9c6d79dfc9cbf52c659c"
            "b9ab9b9ede227fef275e27fc7e5a2512eb876c8ed73c3b9d94ca0f755e26a185");
  EXPECT_EQ(d->h2,
            "475af6247054bc57fbb80e0fb7a776240ee6ba75b9ff99739075474854e38881"
            "65aed8d8658b4a5e1750098b3a6b1c643cd0de43a7779be4f6bb15ceeef4ccd0");
  EXPECT_EQ(d->length, 4);  // characters, not bytes
}

TEST(PasswordDigests, LengthKeepsTheLowEightBits) {
  // 300 - 256 = 44. A password of 256 characters reports 0, so a length of 0 does not mean that
  // the password was empty.
  EXPECT_EQ(password_digests("u", std::string(300, 'a'), PasswordSalts{})->length, 44);
  EXPECT_EQ(password_digests("u", std::string(256, 'a'), PasswordSalts{})->length, 0);
}

TEST(PasswordDigests, SaltsAreSettings) {
  PasswordSalts other;
  other.salt1 = "TWFu";
  other.salt2 = "xyz";
  std::optional<kiv::PasswordDigests> d = password_digests("u", "pw", other);
  ASSERT_TRUE(d);
  // Short salts make the recipes readable. h1 hashes the password followed by the decoded salt1,
  // where "TWFu" becomes "Man". h2 hashes the password, the name and then salt2 as it stands,
  // without decoding.
  EXPECT_EQ(d->h1, kiv_sha512("pwMan"));
  EXPECT_EQ(d->h2, kiv_sha512("pwuxyz"));

  other.salt1 = "not base64!";
  // A salt1 that does not decode voids the whole result, including h2, which does not use it.
  EXPECT_FALSE(password_digests("u", "pw", other));
}

}  // namespace
