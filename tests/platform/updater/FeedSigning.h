#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace pellora::test {

// A throw-away Ed25519 key pair that signs update feeds the way a release would.
class FeedSigningKey {
public:
    FeedSigningKey();
    ~FeedSigningKey();

    // The Base64 of the raw 32-byte public key, as the build configuration holds it.
    QString publicKeyBase64() const;
    QByteArray sign(const QByteArray &message) const;
    // The envelope of `document` with this key's signature.
    QByteArray envelope(const QByteArray &document) const;

private:
    struct Key;
    std::unique_ptr<Key> m_key;
};

// A feed document announcing `version`.
QByteArray feedDocument(const QString &version);
// An envelope of any document and signature bytes.
QByteArray envelopeOf(const QByteArray &document, const QByteArray &signature);

} // namespace pellora::test
