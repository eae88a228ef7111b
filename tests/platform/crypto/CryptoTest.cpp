#include "platform/crypto/Crypto.h"

#include <gtest/gtest.h>

namespace pellora {

TEST(CryptoTest, HexDigestIsLowerCaseAndZeroPadded)
{
    EXPECT_EQ(sha256Hex(QByteArray()),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    const QStringList pieces = hexByteStrings(Sha256::digest("abc"));
    ASSERT_EQ(pieces.size(), 32);
    EXPECT_EQ(pieces.first(), "ba");
    EXPECT_EQ(pieces.join(QString()),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // A byte below 0x10 keeps its leading zero.
    EXPECT_EQ(hexByteStrings(Sha256Digest{0x0a}).first(), "0a");
}

TEST(CryptoTest, SlicesHashLikeOneBuffer)
{
    Sha256 running;
    running.update("ab");
    running.update("");
    running.update("c");
    EXPECT_EQ(hexDigest(running.finish()), sha256Hex("abc"));
}

TEST(CryptoTest, RandomBytesHaveTheAskedLengthAndDiffer)
{
    EXPECT_EQ(secureRandomBytes(0).size(), 0);
    const QByteArray a = secureRandomBytes(32);
    EXPECT_EQ(a.size(), 32);
    EXPECT_NE(a, secureRandomBytes(32));
}

} // namespace pellora
