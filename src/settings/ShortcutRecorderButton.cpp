#include "settings/ShortcutRecorderButton.h"

#include "settings/SettingsEnvironment.h"
#include "settings/ShortcutSettingsPresentation.h"
#include "viewmodel/ViewModel.h"

#include <QApplication>
#include <QKeyEvent>

namespace pellora {

ShortcutRecorderButton::ShortcutRecorderButton(SettingsEnvironment &environment,
                                               QWidget *parent)
    : QPushButton(parent)
    , m_environment(environment)
    , m_recorder(environment.viewModel, environment.shortcutRecordingChanged)
{
    setObjectName(QStringLiteral("shortcutRecorderButton"));
    setAccessibleDescription(shortcutSettingsTexts::globalShortcut.toString());
    connect(this, &QPushButton::clicked, this, &ShortcutRecorderButton::startRecording);
    connect(&environment.viewModel, &ViewModel::globalShortcutChanged, this,
            &ShortcutRecorderButton::refreshTitle);
    refreshTitle();
}

ShortcutRecorderButton::~ShortcutRecorderButton()
{
    stopRecording();
}

void ShortcutRecorderButton::startRecording()
{
    // At most one listener: a press while recording starts afresh.
    stopRecording();
    m_recorder.start();
    qApp->installEventFilter(this);
    m_filterInstalled = true;
    refreshTitle();
}

void ShortcutRecorderButton::stopRecording()
{
    if (m_filterInstalled) {
        qApp->removeEventFilter(this);
        m_filterInstalled = false;
    }
    m_recorder.stop();
    refreshTitle();
}

void ShortcutRecorderButton::hideEvent(QHideEvent *event)
{
    QPushButton::hideEvent(event);
    stopRecording();
}

bool ShortcutRecorderButton::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Claimed, so that no shortcut of the window fires while a combination is recorded.
        event->accept();
        return true;
    case QEvent::KeyRelease:
        return true;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (!key->isAutoRepeat()) {
            const ShortcutRecorder::Outcome outcome = m_recorder.handleKeyPress(
                {key->key(), key->modifiers(), key->nativeVirtualKey()});
            if (!m_recorder.isRecording() || outcome == ShortcutRecorder::Outcome::stopped)
                stopRecording();
        }
        return true;
    }
    case QEvent::ApplicationDeactivate:
        // The user went elsewhere: the global shortcut is not left released.
        stopRecording();
        return false;
    default:
        return QPushButton::eventFilter(watched, event);
    }
}

void ShortcutRecorderButton::refreshTitle()
{
    setText(recorderTitle(m_recorder.isRecording(), m_environment.viewModel.globalShortcut()));
    setAccessibleName(text());
}

} // namespace pellora
