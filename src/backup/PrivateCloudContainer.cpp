#include "backup/PrivateCloudContainer.h"

#include <utility>

namespace pellora {

namespace {

// The container errors this program makes itself, in one place.
struct CloudContainerErrorTexts {
    QString zoneNotFound = QStringLiteral("Zone not found.");
    QString noResult = QStringLiteral("The cloud service answered the request with neither a "
                                      "result nor an error.");
};

const CloudContainerErrorTexts &texts()
{
    static const CloudContainerErrorTexts table;
    return table;
}

} // namespace

CloudContainerError::CloudContainerError(int code, QString description)
    : m_code(code)
    , m_description(std::move(description))
{
}

CloudContainerError CloudContainerError::zoneNotFound()
{
    return CloudContainerError(zoneNotFoundCode, texts().zoneNotFound);
}

CloudContainerError CloudContainerError::noResult()
{
    return CloudContainerError(noResultCode, texts().noResult);
}

} // namespace pellora
