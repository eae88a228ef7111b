// The Shortcuts pane: the recorder's answers to key presses, the delay label, and the pane
// offscreen.
#include "SettingsFixture.h"
#include "model/GlobalShortcut.h"
#include "platform/keyboard/KeyEvents.h"
#include "settings/LabeledRow.h"
#include "settings/SettingsControls.h"
#include "settings/ShortcutRecorder.h"
#include "settings/ShortcutRecorderButton.h"
#include "settings/ShortcutSettingsPresentation.h"
#include "settings/ShortcutSettingsView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellora {
namespace {

using Outcome = ShortcutRecorder::Outcome;
using settingstest::SettingsTest;

TEST(ShortcutKeyEventTest, QtKeysMapToTheStoredEncoding)
{
    const struct {
        RecordedKeyPress press;
        quint32 keyCode;
        QString characters;
        quint64 flags;
    } cases[] = {
        {{Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, 0}, 40, u"k"_qs,
         EventFlag::command | EventFlag::option},
        {{Qt::Key_V, Qt::ShiftModifier, 0}, 9, u"v"_qs, EventFlag::shift},
        {{Qt::Key_V, Qt::MetaModifier, 0}, 9, u"v"_qs, EventFlag::control},
        // The desktop's keysym wins over Qt's key (a layout where they differ).
        {{Qt::Key_Z, Qt::ControlModifier, 0x79 /* y */}, 16, u"y"_qs, EventFlag::command},
        {{Qt::Key_Return, Qt::ControlModifier, 0}, VirtualKeyCode::returnKey, QString(),
         EventFlag::command},
        {{Qt::Key_Space, Qt::AltModifier, 0}, VirtualKeyCode::space, QString(),
         EventFlag::option},
    };
    for (const auto &c : cases) {
        const std::optional<ShortcutKeyEvent> event = shortcutKeyEvent(c.press);
        ASSERT_TRUE(event.has_value()) << c.press.key;
        EXPECT_EQ(event->keyCode, c.keyCode) << c.press.key;
        EXPECT_EQ(event->charactersIgnoringModifiers, c.characters) << c.press.key;
        EXPECT_EQ(event->modifierFlags, c.flags) << c.press.key;
    }
    // A key without a virtual key code is no key at all (never key code 0, which is A).
    EXPECT_FALSE(shortcutKeyEvent({Qt::Key_LaunchMail, Qt::ControlModifier, 0}).has_value());
    for (int key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta, Qt::Key_Super_L})
        EXPECT_TRUE(isModifierOnlyKey(key)) << key;
    EXPECT_FALSE(isModifierOnlyKey(Qt::Key_A));
}

TEST(ShortcutSettingsPresentationTest, DelayLabelsAndSteps)
{
    const QLocale english(QLocale::English);
    EXPECT_EQ(holdDelayLabel(0.2, english), u"0.20s"_qs);
    EXPECT_EQ(holdDelayLabel(0.35, english), u"0.35s"_qs);
    EXPECT_EQ(holdDelayLabel(2.0, english), u"2.00s"_qs);
    EXPECT_EQ(holdDelayLabel(1.0, QLocale(QLocale::German)), u"1,00s"_qs);
    EXPECT_EQ(holdDelay::sliderPosition(0.2), holdDelay::minimumPosition);
    EXPECT_EQ(holdDelay::sliderPosition(2.0), holdDelay::maximumPosition);
    EXPECT_EQ(holdDelay::sliderPosition(5.0), holdDelay::maximumPosition);
    EXPECT_DOUBLE_EQ(holdDelay::seconds(holdDelay::sliderPosition(0.35)), 0.35);
    EXPECT_DOUBLE_EQ(holdDelay::seconds(5), 0.25);

    EXPECT_EQ(recorderTitle(true, {9, HotKeyModifier::control, u"v"_qs}), u"Press Shortcut…"_qs);
    EXPECT_EQ(recorderTitle(false, {9, HotKeyModifier::command | HotKeyModifier::shift, u"v"_qs}),
              u"Ctrl+Shift+V"_qs);
    EXPECT_EQ(visibleMenuItemsLabel(20), u"Visible Menu Items: 20"_qs);
    QStringList titles;
    for (const HoldTriggerChoice &choice : holdTriggerChoices)
        titles << choice.title.toString();
    EXPECT_EQ(titles, QStringList({u"Ctrl (Either Side)"_qs, u"Alt (Either Side)"_qs,
                                   u"Super (Either Side)"_qs, u"Right Alt"_qs, u"Right Super"_qs,
                                   u"Right Ctrl"_qs}));
}

class ShortcutRecorderTest : public SettingsTest {
protected:
    std::unique_ptr<ShortcutRecorder> recorder() { 
        return std::make_unique<ShortcutRecorder>(*viewModel, environment().shortcutRecordingChanged);
    }
};

TEST_F(ShortcutRecorderTest, AnswersEachKindOfPress)
{
    const GlobalShortcut before = viewModel->globalShortcut();
    const QString missing = ShortcutValidationText::missingModifier.toString();
    const struct {
        const char *name;
        RecordedKeyPress press;
        Outcome outcome;
        std::optional<QString> error;
        std::optional<QString> requested; // the requested shortcut, as shown
    } cases[] = {
        {"a bare key", {Qt::Key_K, Qt::NoModifier, 0}, Outcome::keptRecording, missing, {}},
        {"a modifier alone", {Qt::Key_Control, Qt::ControlModifier, 0}, Outcome::ignored, {}, {}},
        {"Escape", {Qt::Key_Escape, Qt::NoModifier, 0}, Outcome::stopped, {}, {}},
        {"Ctrl+Escape", {Qt::Key_Escape, Qt::ControlModifier, 0}, Outcome::stopped, {}, {}},
        {"Ctrl+Alt+K", {Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, 0},
         Outcome::requested, {}, u"Ctrl+Alt+K"_qs},
        {"Shift+V", {Qt::Key_V, Qt::ShiftModifier, 0}, Outcome::requested, {}, u"Shift+V"_qs},
        {"Alt+Tab", {Qt::Key_Tab, Qt::AltModifier, 0}, Outcome::requested,
         ShortcutValidationText::windowSwitcherReserved.toString(), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        viewModel->setGlobalShortcutError(std::nullopt);
        viewModel->setRequestedGlobalShortcut(std::nullopt);
        auto listening = recorder();
        listening->start();
        EXPECT_EQ(listening->handleKeyPress(c.press), c.outcome);
        const bool keepsRecording =
            c.outcome == Outcome::keptRecording || c.outcome == Outcome::ignored;
        EXPECT_EQ(listening->isRecording(), keepsRecording);
        EXPECT_EQ(viewModel->globalShortcutError(), c.error);
        const auto &requested = viewModel->requestedGlobalShortcut();
        EXPECT_EQ(requested ? std::optional(requested->displayString()) : std::nullopt,
                  c.requested);
        EXPECT_EQ(viewModel->globalShortcut(), before);
    }
}

TEST_F(ShortcutRecorderTest, EscapeLeavesTheErrorAndTheShellGetsItsShortcutBack)
{
    viewModel->setGlobalShortcutError(u"earlier failure"_qs);
    auto listening = recorder();
    listening->start();
    listening->start(); // a second press of the button starts afresh
    EXPECT_EQ(recordingHandOffs, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(listening->handleKeyPress({Qt::Key_Escape, Qt::NoModifier, 0}), Outcome::stopped);
    EXPECT_EQ(viewModel->globalShortcutError(), u"earlier failure"_qs);
    EXPECT_EQ(recordingHandOffs.back(), false);
    // Given back before the request, so the swap starts from the shortcut in force.
    listening->start();
    bool shellHadItBack = false;
    QObject::connect(viewModel.get(), &ViewModel::requestedGlobalShortcutChanged, viewModel.get(),
            [&] { shellHadItBack = recordingHandOffs.back() == false; });
    listening->handleKeyPress({Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, 0});
    EXPECT_TRUE(shellHadItBack);
    // Gone while recording: given back too.
    listening->start();
    listening.reset();
    EXPECT_EQ(recordingHandOffs.back(), false);
}

class ShortcutSettingsViewTest : public SettingsTest {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        pane = new ShortcutSettingsView(environment(), window.get());
        field = new QLineEdit(window.get());
        layout->addWidget(pane);
        layout->addWidget(field);
        window->resize(520, 460);
        window->show();
        QApplication::setActiveWindow(window.get());
    }
    std::unique_ptr<QWidget> window;
    ShortcutSettingsView *pane = nullptr;
    QLineEdit *field = nullptr;
};

TEST_F(ShortcutSettingsViewTest, RecordingTakesTheKeysAndShowsTheOutcome)
{
    auto *button = named<ShortcutRecorderButton>(pane, u"shortcutRecorderButton"_qs);
    EXPECT_EQ(button->text(), viewModel->globalShortcut().displayString());
    auto *error = named<QLabel>(pane, u"globalShortcutError"_qs);
    EXPECT_FALSE(error->isVisible());

    button->click();
    EXPECT_EQ(button->text(), u"Press Shortcut…"_qs);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_K);
    EXPECT_TRUE(field->text().isEmpty()) << "a key reached another control while recording";
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), ShortcutValidationText::missingModifier.toString());
    EXPECT_EQ(button->text(), u"Press Shortcut…"_qs);

    QTest::keyClick(field, Qt::Key_Tab, Qt::AltModifier);
    EXPECT_FALSE(button->isRecording());
    EXPECT_EQ(error->text(), ShortcutValidationText::windowSwitcherReserved.toString());
    EXPECT_EQ(button->text(), viewModel->globalShortcut().displayString());

    // Not recording: keys go where they always go.
    QTest::keyClick(field, Qt::Key_K);
    EXPECT_EQ(field->text(), u"k"_qs);

    // A requested shortcut the shell then stores.
    button->click();
    QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(viewModel->requestedGlobalShortcut().has_value());
    viewModel->saveGlobalShortcut(*viewModel->requestedGlobalShortcut());
    EXPECT_EQ(button->text(), u"Ctrl+Alt+K"_qs);
    EXPECT_FALSE(error->isVisible());

    // Another section: recording ends with the pane.
    button->click();
    delete pane;
    pane = nullptr;
    EXPECT_EQ(recordingHandOffs.back(), false);
    QTest::keyClick(field, Qt::Key_Z);
    EXPECT_EQ(field->text(), u"kz"_qs);
}

TEST_F(ShortcutSettingsViewTest, HoldControlsAndStepperFollowTheViewModel)
{
    takeEvents();
    auto *toggle = named<QCheckBox>(pane, u"holdToOpenToggle"_qs);
    auto *trigger = named<QComboBox>(pane, u"holdTriggerPicker"_qs);
    auto *slider = named<QSlider>(pane, u"holdDelaySlider"_qs);
    auto *delay = named<QLabel>(pane, u"holdDelayValue"_qs);
    EXPECT_TRUE(takeEvents().empty()) << "showing the pane sent an event";

    viewModel->setIsHoldToOpenEnabled(true);
    viewModel->setHoldTriggerKey(HoldTriggerKey::rightOption);
    EXPECT_TRUE(trigger->isEnabled());
    EXPECT_EQ(trigger->currentText(), u"Right Alt"_qs);
    toggle->click();
    EXPECT_FALSE(viewModel->isHoldToOpenEnabled());
    EXPECT_FALSE(trigger->isEnabled());
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_EQ(viewModel->holdTriggerKey(), HoldTriggerKey::rightOption);

    viewModel->setCommandHoldDelay(0.2);
    EXPECT_EQ(delay->text(), holdDelayLabel(0.2));
    slider->setValue(holdDelay::maximumPosition);
    EXPECT_DOUBLE_EQ(viewModel->commandHoldDelay(), 2.0);
    EXPECT_EQ(delay->text(), holdDelayLabel(2.0));

    auto *stepper = named<SettingsStepper>(pane, u"visibleMenuItemsStepper"_qs);
    viewModel->setVisibleMenuItemCount(4);
    stepper->decrementButton()->click();
    EXPECT_EQ(viewModel->visibleMenuItemCount(), 3);
    EXPECT_FALSE(stepper->decrementButton()->isEnabled());
    EXPECT_EQ(stepper->label(), u"Visible Menu Items: 3"_qs);
    viewModel->setVisibleMenuItemCount(100);
    EXPECT_FALSE(stepper->incrementButton()->isEnabled());
    stepper->incrementButton()->click();
    EXPECT_EQ(viewModel->visibleMenuItemCount(), 100);
}

} // namespace
} // namespace pellora
