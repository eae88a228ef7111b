#pragma once

#include "services/PasteChord.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

namespace pellora {

// An application a chosen item can be pasted into: the one that was in front when the picker
// opened. Destination choice works on anything with these three answers (test objects too).
class PasteDestinationRepresenting {
public:
    virtual ~PasteDestinationRepresenting() = default;

    virtual qint64 processIdentifier() const = 0;
    virtual std::optional<QString> bundleIdentifier() const = 0;
    virtual bool isTerminated() const = 0;
};

// A destination that can be brought back to the front: only these can receive a paste.
class ActivatablePasteDestination : public PasteDestinationRepresenting {
public:
    // Asks the desktop to activate the application's window; false when that cannot be sent.
    virtual bool activate() = 0;
    // Whether its window is the active one now.
    virtual bool isActiveAndFrontmost() = 0;
    // Whether its window is on another workspace, which activating it switches to.
    virtual bool isOnAnotherWorkspace() { return false; }
    // The keys that paste into it (a terminal emulator's window may take other keys, or none).
    virtual PasteChord pasteChord() const { return PasteChord::ctrlV; }
};

using PasteDestination = std::shared_ptr<PasteDestinationRepresenting>;

// Present, not quit, not this process and not this application (the bundle identifiers
// compared as optional texts: absent equals absent only).
bool isEligiblePasteDestination(const PasteDestinationRepresenting *candidate,
                                qint64 ownProcessIdentifier,
                                const std::optional<QString> &ownBundleIdentifier);

// The first eligible of: the frontmost application, the candidates in order, the destination
// remembered from the previous session; none otherwise.
PasteDestination resolvePasteDestination(const PasteDestination &frontmost,
                                         const QList<PasteDestination> &candidates,
                                         const PasteDestination &remembered,
                                         qint64 ownProcessIdentifier,
                                         const std::optional<QString> &ownBundleIdentifier);

// The picker session's memory: where a paste goes and whether a session is open.
struct PasteSessionState {
    PasteDestination destination;
    // Present exactly while a session is open; the number is never compared.
    std::optional<qint64> activeToken;
    qint64 nextToken = 0;

    bool isOpen() const { return activeToken.has_value(); }
    // Starts a session. The destination becomes resolved() unless the picker is already
    // presented, in which case it stays.
    template <typename Resolve> void begin(bool isPresented, Resolve resolved)
    {
        if (!isPresented)
            destination = resolved();
        activeToken = ++nextToken;
    }
    // Ends the open session; with reactivatePrevious the destination is taken out and
    // returned unless it has quit. Nothing happens without an open session.
    PasteDestination endPasteSession(bool reactivatePrevious);
    // Takes the destination out (a paste carries it itself).
    PasteDestination takeDestination();
};

} // namespace pellora
