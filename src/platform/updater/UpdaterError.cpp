#include "platform/updater/Updater.h"

namespace pellora {

namespace {

struct ErrorEntry {
    UpdaterError::Kind kind;
    int code;
    const char *description;
};

// Every updater failure with its code and the text the user reads.
constexpr ErrorEntry errorTable[] = {
    {UpdaterError::Kind::noUpdateFound, UpdaterError::noUpdateFoundCode,
     "No newer version of Pellora is available."},
    {UpdaterError::Kind::feedDownloadFailed, UpdaterError::feedDownloadFailedCode,
     "The update information could not be downloaded."},
    {UpdaterError::Kind::signatureInvalid, UpdaterError::signatureInvalidCode,
     "The update information is not signed with Pellora's key."},
    {UpdaterError::Kind::feedInvalid, UpdaterError::feedInvalidCode,
     "The update information is not valid."},
    {UpdaterError::Kind::feedConfigurationInvalid, UpdaterError::feedConfigurationInvalidCode,
     "The update feed address or its public key is not valid."},
};

const ErrorEntry &entryFor(UpdaterError::Kind kind)
{
    for (const ErrorEntry &entry : errorTable) {
        if (entry.kind == kind)
            return entry;
    }
    return errorTable[0]; // unreachable: every kind has an entry
}

} // namespace

int UpdaterError::code() const
{
    return entryFor(m_kind).code;
}

QString UpdaterError::errorDescription() const
{
    return QString::fromUtf8(entryFor(m_kind).description);
}

} // namespace pellora
