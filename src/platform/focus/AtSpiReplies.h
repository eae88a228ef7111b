#pragma once

#include "platform/focus/FocusedElementSearch.h"

#include <QVariant>
#include <optional>
#include <vector>

namespace pellora::atspi {

// The elements of a GetChildren reply (an array of bus name and object path); none when the
// reply has another shape.
std::vector<AccessibleRef> referencesFromReply(const QVariant &value);
// The element of a reply or property that holds one (a bus name and an object path, also
// inside a variant); none when it has another shape.
std::optional<AccessibleRef> referenceFromReply(const QVariant &value);
// The state bits of a GetState reply (two 32-bit words, low first); none when it has none.
std::optional<quint64> statesFromReply(const QVariant &value);

} // namespace pellora::atspi
