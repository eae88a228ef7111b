#pragma once

#include "platform/workspace/DesktopOpener.h"

namespace pellora {

// Remembers every address and file list it was handed; opens nothing.
class RecordingDesktopOpener final : public DesktopOpener {
public:
    QList<QUrl> openedUrls;
    QList<QList<QUrl>> revealedFiles;
    bool answer = true;

    bool openUrl(const QUrl &url) override
    {
        openedUrls.append(url);
        return answer;
    }

    bool revealFiles(const QList<QUrl> &fileUrls) override
    {
        revealedFiles.append(fileUrls);
        return answer;
    }
};

} // namespace pellora
