#pragma once

#include "model/ClipboardCaptureWorker.h"

#include <QObject>

namespace pellora {

class Clock;
class Pasteboard;
class RunningApplications;
class ViewModel;

// Records each pasteboard change into the history through the view model's store, until the
// view model handles pasteboard changes itself: own writes, monitoring off, a pause, an
// ignore-next-copy window and excluded applications are passed over; the pasteboard is read
// off the main thread; the outcome is recorded, published and a new clip announced.
class InterimCaptureHandler final : public QObject {
    Q_OBJECT

public:
    // Everything given must outlive the handler.
    InterimCaptureHandler(ViewModel &viewModel, const Pasteboard &pasteboard,
                          RunningApplications &applications, const Clock &clock,
                          QObject *parent = nullptr);
    ~InterimCaptureHandler() override;

    void handlePasteboardChange();

Q_SIGNALS:
    // A new clip was stored (not a refreshed duplicate).
    void clipStored();

private:
    void record(const ClipboardItem &item);

    ViewModel &m_viewModel;
    const Pasteboard &m_pasteboard;
    RunningApplications &m_applications;
    const Clock &m_clock;
    ClipboardCaptureWorker m_worker;
};

} // namespace pellora
