// The history manifest and its journal lines as they may be found on disk: truncated, edited
// or damaged. What reads must write and read back unchanged.

#include "FuzzSupport.h"

#include "platform/json/Json.h"
#include "storage/ManifestJournal.h"
#include "storage/StoredManifest.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace pellora;
    const QByteArrayView bytes = fuzz::bytesOf(data, size);
    fuzz::expectingOwnErrors([&] {
        const StoredManifest manifest = StoredManifest::decode(bytes);
        const StoredManifest again = StoredManifest::decode(manifest.encoded());
        if (!(again == manifest) || again.generation != manifest.generation)
            std::abort();
    });
    fuzz::expectingOwnErrors([&] {
        const ManifestChange change = ManifestChange::decode(bytes);
        if (!(ManifestChange::decode(change.encodedLine()) == change))
            std::abort();
    });
    // A whole journal reads up to its first damaged line, whatever follows, and never throws.
    const ManifestJournal journal = ManifestJournal::read(bytes);
    if (journal.intactBytes > bytes.size() || journal.unreadLines < 0)
        std::abort();
    return 0;
}
