// The door of the automation object: which calls it turns away before anything is made of them,
// and with which errors, judged from the calls as libdbus holds them.
#include "automation/AutomationCallDoor.h"
#include "automation/PelloraAutomationService.h"
#include "viewmodel/IntentTextLimit.h"

#include <QDBusError>
#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace pellora::automationtest {
namespace {

using Message = std::unique_ptr<DBusMessage, decltype(&dbus_message_unref)>;

// A call of the automation interface (or of interface) with string and truth-value arguments.
struct Argument {
    std::string text;
    bool isTruth = false;
};

Message callOf(const char *member, const std::vector<Argument> &arguments,
               const char *interface = "qen.pellora.Automation")
{
    Message call(
        dbus_message_new_method_call("qen.pellora", "/qen/pellora/Automation", interface, member),
        &dbus_message_unref);
    DBusMessageIter iterator;
    dbus_message_iter_init_append(call.get(), &iterator);
    for (const Argument &argument : arguments) {
        if (argument.isTruth) {
            const dbus_bool_t value = false;
            dbus_message_iter_append_basic(&iterator, DBUS_TYPE_BOOLEAN, &value);
        } else {
            const char *value = argument.text.c_str();
            dbus_message_iter_append_basic(&iterator, DBUS_TYPE_STRING, &value);
        }
    }
    return call;
}

std::string repeated(const std::string &piece, std::size_t times)
{
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t index = 0; index < times; ++index)
        text += piece;
    return text;
}

QString tooLong(const QString &parameter, qsizetype maximum)
{
    return u"%1 is too long: at most %2 characters are accepted."_qs.arg(parameter).arg(maximum);
}

TEST(AutomationCallDoorTest, ArgumentsAreMeasuredAsTheActionsCountThem)
{
    const AutomationCallDoor door(PelloraAutomationService::staticMetaObject);
    const QString invalidArguments = QDBusError::errorString(QDBusError::InvalidArgs);
    const std::string e = "\xC3\xA9";            // é: two bytes, one UTF-16 unit
    const std::string face = "\xF0\x9F\x98\x80"; // 😀: four bytes, two units
    const Argument noTitle{""}, no{"", true};
    const struct {
        const char *what;
        Message call;
        std::optional<CallRefusal> refusal;
    } cases[] = {
        {"a query of 4096 two-byte characters",
         callOf("SearchClipboardHistory", {{repeated(e, 4096)}}), std::nullopt},
        {"one more", callOf("SearchClipboardHistory", {{repeated(e, 4097)}}),
         CallRefusal{invalidArguments, tooLong(u"Query"_qs, 4096)}},
        {"2048 characters outside the basic plane (4096 units)",
         callOf("SearchClipboardHistory", {{repeated(face, 2048)}}), std::nullopt},
        {"one more", callOf("SearchClipboardHistory", {{repeated(face, 2049)}}),
         CallRefusal{invalidArguments, tooLong(u"Query"_qs, 4096)}},
        {"a duration of 65 characters", callOf("PausePelloraMonitoring", {{std::string(65, 'x')}}),
         CallRefusal{invalidArguments, tooLong(u"Duration"_qs, 64)}},
        {"an item identifier of 65 characters",
         callOf("CopyOrPasteClipboardItem", {{std::string(65, 'x')}, {"copy"}}),
         CallRefusal{invalidArguments, tooLong(u"Clipboard Item"_qs, 64)}},
        {"a text of the largest size",
         callOf("CreatePinnedClipboardItem",
                {{std::string(maximumIntentTextBytes, 'x')}, noTitle, no, {""}, {""}}),
         std::nullopt},
        {"a text a byte larger",
         callOf("CreatePinnedClipboardItem",
                {{std::string(maximumIntentTextBytes + 1, 'x')}, noTitle, no, {""}, {""}}),
         CallRefusal{invalidArguments,
                     u"Text is too long: at most 26,214,400 bytes (25 MB) are accepted."_qs}},
        {"a keyword too long beside a text too large: the keyword is named",
         callOf("CreatePinnedClipboardItem", {{std::string(maximumIntentTextBytes + 1, 'x')},
                                              noTitle,
                                              no,
                                              {""},
                                              {std::string(4097, 'k')}}),
         CallRefusal{invalidArguments, tooLong(u"Expansion Keyword"_qs, 4096)}},
        {"a method the interface does not have", callOf("NoSuchMethod", {{"x"}}),
         CallRefusal{QDBusError::errorString(QDBusError::UnknownMethod),
                     u"No such method 'NoSuchMethod' in interface 'qen.pellora.Automation' at "
                     "object path '/qen/pellora/Automation' (signature 's')"_qs}},
        {"a method with arguments of other types", callOf("ResumePelloraMonitoring", {{"x"}}),
         CallRefusal{QDBusError::errorString(QDBusError::UnknownMethod),
                     u"No such method 'ResumePelloraMonitoring' in interface "
                     "'qen.pellora.Automation' at object path '/qen/pellora/Automation' "
                     "(signature 's')"_qs}},
        {"introspection, Qt's to answer",
         callOf("Introspect", {}, "org.freedesktop.DBus.Introspectable"), std::nullopt},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.what);
        const std::optional<CallRefusal> refusal = door.refusalOf(testCase.call.get());
        ASSERT_EQ(refusal.has_value(), testCase.refusal.has_value());
        if (refusal) {
            EXPECT_EQ(refusal->errorName, testCase.refusal->errorName);
            EXPECT_EQ(refusal->message, testCase.refusal->message);
        }
    }
}

} // namespace
} // namespace pellora::automationtest
