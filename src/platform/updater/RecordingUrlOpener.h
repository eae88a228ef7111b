#pragma once

#include "platform/updater/UrlOpener.h"

#include <vector>

namespace pellora {

// Remembers every address it was asked to open; opens nothing.
class RecordingUrlOpener final : public UrlOpener {
public:
    std::vector<QUrl> openedUrls;
    bool answer = true;

    bool openUrl(const QUrl &url) override
    {
        openedUrls.push_back(url);
        return answer;
    }
};

} // namespace pellora
