// links: pellora_triggers pellora_viewmodel pellora_services pellora_keyboard pellora_permissions
// A snippet keyword typed in another application, from the key that ends it to the keys that
// replace it: the expander, the paster and the key-stroke poster as the program wires them, over
// a recording keyboard and the manual clock. The key that ended the word is still held, as a
// typist holds it for some 80 ms. Reports how long after that key the erasing begins and the
// paste is posted ("erase_after_ms", "paste_after_ms", on the scheduler's clock: the time a user
// typing on has to overtake the replacement), and what the main thread pays for it (the time).
#include "RealisticHistory.h"
#include "ViewModelUnderTest.h"
#include "app/triggers/KeywordExpander.h"
#include "platform/focus/FocusedElement.h"
#include "platform/keyboard/RecordingKeyboard.h"
#include "platform/keymonitor/KeyMonitor.h"
#include "platform/permissions/InMemoryPermissionProvider.h"
#include "services/KeyEventPaster.h"
#include "services/KeyStrokePoster.h"

#include <benchmark/benchmark.h>

namespace {

using namespace pellora;
using namespace pellora::benchhistory;

constexpr double triggerKeyHold = 0.080;

ClipboardItem addressSnippet()
{
    const QString text = QStringLiteral("Parcel 42 Wallaby Way, Sydney NSW 2000");
    ClipboardItem::Fields fields;
    fields.id = QUuid::createUuid();
    fields.createdAt = now;
    fields.lastCopiedAt = now;
    fields.title = text;
    fields.items = {
        ClipboardPayloadItem({ClipboardRepresentation(PasteboardType::string, text.toUtf8())})};
    return ClipboardItem(std::move(fields))
        .updatingSnippet(SnippetDefinition{.folder = std::nullopt,
                                           .keyword = QStringLiteral(";addr"),
                                           .templateText = text,
                                           .isExpansionEnabled = true});
}

RawInputEvent keyPress(const QString &text)
{
    RawInputEvent event;
    event.text = text;
    event.focusWindow = 0x400001;
    if (text == QStringLiteral(" "))
        event.keyCode = VirtualKeyCode::space;
    return event;
}

void keywordToReplacement(benchmark::State &state)
{
    QList<ClipboardItem> items = history(int(state.range(0)));
    items.prepend(addressSnippet());
    ViewModelUnderTest app(items);
    app.model.setSnippetExpansionEnabled(true);
    RunningApplication editor;
    editor.bundleIdentifier = QStringLiteral("org.gnome.TextEditor");
    editor.linuxNames = {editor.bundleIdentifier};
    editor.processIdentifier = 4242;
    app.runningApplications.bringToFront(editor);

    RecordingKeyboard keyboard(app.clock);
    InMemoryPermissionProvider permissions;
    KeyStrokePoster poster(keyboard, keyboard, permissions, app.clock);
    const std::unique_ptr<KeyEventPaster> paster = KeyEventPaster::withDefaultPosters(poster);
    InMemoryFocusedElementReader focus;
    focus.setFocusedElement(FocusedElementAttributes{QStringLiteral("text"), std::nullopt});
    KeywordExpander expander(app.model,
                             KeywordExpander::Services{app.clock, app.clock,
                                                       app.runningApplications, focus,
                                                       app.pasteboard, *paster, nullptr});

    double eraseAfter = 0;
    double pasteAfter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const QChar character : QStringLiteral(";addr"))
            expander.handleInputEvent(keyPress(QString(character)));
        const std::size_t posted = keyboard.actions().size();
        const double trigger = app.clock.monotonicSeconds();
        keyboard.holdOrdinaryKeyUntil(trigger + triggerKeyHold);
        const auto firstPosted = [&](quint32 key) -> const RecordingKeyboard::Action * {
            for (std::size_t i = posted; i < keyboard.actions().size(); ++i) {
                if (keyboard.actions()[i].key == key)
                    return &keyboard.actions()[i];
            }
            return nullptr;
        };
        state.ResumeTiming();
        expander.handleInputEvent(keyPress(QStringLiteral(" ")));
        // The scheduler's clock moves a millisecond at a time until the paste is posted.
        while (!firstPosted(VirtualKeyCode::v) && app.clock.monotonicSeconds() < trigger + 1)
            app.clock.advance(0.001);
        state.PauseTiming();
        if (const RecordingKeyboard::Action *erase = firstPosted(VirtualKeyCode::deleteKey))
            eraseAfter += erase->time - trigger;
        if (const RecordingKeyboard::Action *paste = firstPosted(VirtualKeyCode::v))
            pasteAfter += paste->time - trigger;
        app.clock.advance(1);
        state.ResumeTiming();
    }
    const double iterations = double(state.iterations());
    state.counters["erase_after_ms"] = eraseAfter / iterations * 1000.0;
    state.counters["paste_after_ms"] = pasteAfter / iterations * 1000.0;
}

} // namespace

BENCHMARK(keywordToReplacement)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
