#pragma once

#include "automation/bus/ServingConnection.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <optional>

struct DBusMessage;

namespace pellora {

// Turns away, before anything is made of them, the calls to the automation object that no
// action accepts: an unknown method of its interface, arguments of other types, an argument
// longer than its limit. Each is refused with the error the action itself gives ("Query is too
// long: ...", "Text is too long: ..." for a text over the item cap); checking a call reads no
// more of an argument than its limit. Calls of the bus's standard interfaces (introspection,
// properties) are let in up to the largest call an action accepts. Immutable once made: it is
// asked on the connection's thread.
class AutomationCallDoor {
public:
    // The methods are the scriptable slots of the service's meta-object, their parameters
    // QString ("s") or bool ("b").
    explicit AutomationCallDoor(const QMetaObject &service);

    std::optional<CallRefusal> refusalOf(DBusMessage *call) const;
    // Whether the call names one of the actions, rather than introspection and the like.
    bool isAction(DBusMessage *call) const;

private:
    // How a string argument is bounded.
    struct Limit {
        enum class Unit { utf16, utf8Bytes };
        QString title; // the parameter's title in the refusal
        Unit unit = Unit::utf16;
        qsizetype maximum = 0;
    };
    struct Method {
        QByteArray signature;
        // One per argument, in order; none for a truth value.
        QList<std::optional<Limit>> limits;
    };

    static std::optional<Limit> limitOf(const QByteArray &parameterName);
    static std::optional<CallRefusal> refusalOf(const Limit &limit, const char *value);

    QHash<QByteArray, Method> m_methods;
};

} // namespace pellora
