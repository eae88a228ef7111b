#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace pellora {

// The answer to one feed request: the body of a successful response, or why there is none.
struct FeedFetchResult {
    std::optional<QByteArray> body;
    // For the log only: what went wrong when there is no body.
    QString failure;

    static FeedFetchResult succeeded(QByteArray bytes) { return {std::move(bytes), {}}; }
    static FeedFetchResult failed(QString reason) { return {std::nullopt, std::move(reason)}; }
};

// Fetches the feed's envelope. The completion runs later on the caller's thread, never from
// inside fetch() itself.
class UpdateFeedTransport {
public:
    using Completion = std::function<void(FeedFetchResult)>;

    virtual ~UpdateFeedTransport() = default;
    virtual void fetch(const QUrl &address, Completion done) = 0;
};

} // namespace pellora
