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

TEST(CryptoTest, Pbkdf2HmacSha256MatchesKnownAnswers)
{
    SecretBytes key(64);
    ASSERT_EQ(derivePbkdf2HmacSha256(key, "passwd", "salt", 1), 0u);
    EXPECT_EQ(key.view().toByteArray().toHex(),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");

    // UTF-8 bytes as given, 310000 rounds, a 16-byte salt: what a backup uses.
    SecretBytes backupKey(32);
    const SecretBytes password = SecretBytes::utf8Of(QStringLiteral("pässwörd"));
    QByteArray salt;
    for (char byte = 0; byte < 16; ++byte)
        salt.append(byte);
    ASSERT_EQ(derivePbkdf2HmacSha256(backupKey, password.view(), salt, 310000), 0u);
    EXPECT_EQ(backupKey.view().toByteArray().toHex(),
              "15a70e8c9634d73a7b3217fb985ab30cf0cb70aa8790242c1f1cedfe9ddd5170");

    SecretBytes refused(32);
    EXPECT_NE(derivePbkdf2HmacSha256(refused, "passwd", "salt", 0), 0u);
}

namespace {

QByteArray countingBytes(int count)
{
    QByteArray bytes;
    for (int value = 0; value < count; ++value)
        bytes.append(char(value));
    return bytes;
}

} // namespace

TEST(CryptoTest, Aes256GcmSealsToKnownBytesAndOpensOnlyWhatItSealed)
{
    const QByteArray key = countingBytes(32);
    const QByteArray nonce = countingBytes(12);
    const QByteArray aad = "com.pellora.portable-backup.v1";
    QByteArray sealed = "prefix";
    ASSERT_TRUE(Aes256Gcm::seal(key, nonce, "Pellora backup payload", aad, &sealed));
    EXPECT_EQ(sealed.mid(6).toHex(),
              "1767ba77aa97a33bef20f4e0c499581de2afeb5b911f615474d43107cc01bbd4ddc0f82ea3f3");
    const QByteArray box = sealed.mid(6);
    EXPECT_EQ(Aes256Gcm::open(key, nonce, box, aad), QByteArray("Pellora backup payload"));

    QByteArray empty;
    ASSERT_TRUE(Aes256Gcm::seal(key, nonce, "", "", &empty));
    EXPECT_EQ(empty.toHex(), "f4c2db1dc38805a37b92171c5d0a81cc");
    EXPECT_EQ(Aes256Gcm::open(key, nonce, empty, ""), QByteArray(""));

    QByteArray flipped = box;
    flipped[3] = char(flipped[3] ^ 0x01);
    QByteArray otherKey = key;
    otherKey[0] = 'x';
    EXPECT_FALSE(Aes256Gcm::open(key, nonce, flipped, aad));
    EXPECT_FALSE(Aes256Gcm::open(otherKey, nonce, box, aad));
    EXPECT_FALSE(Aes256Gcm::open(key, nonce, box, "another constant"));
    EXPECT_FALSE(Aes256Gcm::open(key, nonce, box.first(15), aad));
    EXPECT_FALSE(Aes256Gcm::open(key.first(16), nonce, box, aad));
    QByteArray untouched = "x";
    EXPECT_FALSE(Aes256Gcm::seal(key.first(31), nonce, "a", aad, &untouched));
    EXPECT_EQ(untouched, "x");
}

TEST(CryptoTest, SecureRandomFillAndWiping)
{
    QByteArray bytes(64, '\0');
    EXPECT_EQ(fillWithSecureRandomBytes(bytes), 0u);
    EXPECT_NE(bytes, QByteArray(64, '\0'));

    wipeBytes(bytes);
    EXPECT_EQ(bytes, QByteArray(64, '\0'));
    // A buffer shared with another array is left as it is: wiping would copy it first.
    QByteArray secret = "secret";
    secret.detach();
    const QByteArray sharer = secret;
    wipeBytes(secret);
    EXPECT_EQ(sharer, "secret");

    SecretBytes moved = SecretBytes::utf8Of(QStringLiteral("pw"));
    SecretBytes target(std::move(moved));
    EXPECT_EQ(target.view(), "pw");
    EXPECT_TRUE(moved.isEmpty());
}

} // namespace pellora
