#pragma once

#include "platform/foundation/ApplicationVersion.h"
#include "platform/updater/Updater.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <optional>
#include <vector>

namespace pellora {

// The update feed
// ---------------
// The feed is one HTTPS resource, a JSON envelope around a signed document:
//
//   {"document": "<Base64 of the document's exact bytes>",
//    "signature": "<Base64 of the 64-byte Ed25519 signature of those bytes>"}
//
// Nothing in the document is believed until its signature checks out against the public key
// built into Pellora (the Base64 of the raw 32-byte Ed25519 key). The document is a UTF-8 JSON
// object:
//
//   {"version": "2.1.0",
//    "downloadPage": "https://example.org/pellora/download",
//    "releaseNotes": "https://example.org/pellora/2.1.0"}      (optional)
//
// "version" is one or more decimal components joined by dots, compared component by
// component as numbers, missing components counting as 0 ("1.10" > "1.9", "2" == "2.0").
// Both addresses must be https. Members the updater does not know are ignored, so the
// document can grow. To publish: write the document, sign its exact bytes with the private
// key, Base64 both into the envelope. Signing the bytes rather than a re-encoding keeps the
// check independent of JSON formatting.

// Where the feed lives and the key that signs it. Both come from the build configuration
// (PELLORA_UPDATE_FEED_URL, PELLORA_UPDATE_PUBLIC_KEY); a build without them has no feed.
struct UpdateFeedConfiguration {
    QString feedAddress;
    QString publicKey;

    // The build's own feed.
    static UpdateFeedConfiguration fromBuild();

    // Both texts are set. A build option cannot tell an empty value from a missing one, so
    // an empty text counts as missing.
    bool isConfigured() const { return !feedAddress.isEmpty() && !publicKey.isEmpty(); }

    bool operator==(const UpdateFeedConfiguration &) const = default;
};

// A version's numeric components; none when the text is not one or more dot-separated runs of
// at most 18 decimal digits (at most 16 components).
std::optional<std::vector<std::uint64_t>> parseVersion(QStringView version);
// Negative, zero or positive as left is older than, equal to or newer than right. Both must
// parse.
int compareVersionComponents(const std::vector<std::uint64_t> &left,
                             const std::vector<std::uint64_t> &right);

// The verified contents of a feed.
struct UpdateFeedDocument {
    QString version;
    QUrl downloadPage;
    QUrl releaseNotes;
    bool operator==(const UpdateFeedDocument &) const = default;
};

// The feed's envelope checked against the Base64 public key, then its document read.
// Throws UpdaterError: feedConfigurationInvalid for a key that is not 32 bytes of Base64,
// signatureInvalid when the envelope is readable but the signature does not match, and
// feedInvalid for anything unreadable.
UpdateFeedDocument verifiedFeedDocument(QByteArrayView envelope, const QString &publicKey);

// True for the Base64 of exactly 32 bytes, the form of an Ed25519 public key.
bool isValidPublicKey(const QString &publicKey);

// The feed's envelope address; none unless it is an absolute https address with a host.
std::optional<QUrl> feedUrl(const QString &feedAddress);

} // namespace pellora
