#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>

namespace pellora {

using Sha256Digest = std::array<std::uint8_t, 32>;

// A running SHA-256: feed the content in order, in as many slices as it comes, then finish.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void update(QByteArrayView bytes);
    Sha256Digest finish();

    static Sha256Digest digest(QByteArrayView bytes);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Each digest byte as two lower-case hexadecimal digits ("%02x"), one text per byte.
QStringList hexByteStrings(const Sha256Digest &digest);
// The 64-digit lower-case text of a digest: hexByteStrings joined without separator.
QString hexDigest(const Sha256Digest &digest);
// hexDigest of the SHA-256 of bytes.
QString sha256Hex(QByteArrayView bytes);

// Bytes from the operating system's secure random source. Throws std::runtime_error when the
// source fails, which callers treat as fatal for the operation at hand.
QByteArray secureRandomBytes(int count);

} // namespace pellora
