#pragma once

#include "platform/updater/Updater.h"

namespace pellora {

// An updater whose answers a test sets and whose callbacks a test plays: it records the checks
// it is asked for and reaches the delegates it was made with.
class ScriptedUpdater final : public Updater {
public:
    ScriptedUpdater(UpdaterDelegate &delegate, UpdateUserDriverDelegate &userDriverDelegate)
        : delegate(delegate)
        , userDriverDelegate(userDriverDelegate)
    {
    }

    UpdaterDelegate &delegate;
    UpdateUserDriverDelegate &userDriverDelegate;

    // What canCheckForUpdates answers.
    bool canCheck = true;
    mutable int canCheckQueries = 0;
    int userChecks = 0;
    int silentChecks = 0;

    bool canCheckForUpdates() const override
    {
        ++canCheckQueries;
        return canCheck;
    }
    void checkForUpdates() override { ++userChecks; }
    void checkForUpdateInformation() override { ++silentChecks; }

    // The outcomes of a cycle as a real updater tells them.
    void finishWithUpdate(const AvailableUpdate &update)
    {
        delegate.updaterDidFindValidUpdate(update);
        delegate.updaterDidFinishUpdateCycle(std::nullopt);
    }
    void finishWithNoUpdate()
    {
        delegate.updaterDidNotFindUpdate();
        delegate.updaterDidFinishUpdateCycle(UpdaterError(UpdaterError::Kind::noUpdateFound));
    }
    void finishWithError(const UpdaterError &error) { delegate.updaterDidFinishUpdateCycle(error); }
};

} // namespace pellora
