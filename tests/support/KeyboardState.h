#pragma once

#include <QString>

namespace pellora::test {

// Whether no key of the X server's core keyboard is down (empty display: the session's own).
// A paste posts its chord as key events; the chord is complete once every key is up again,
// and a key left down would turn the next test's keys into other combinations.
bool noKeyIsDown(const QString &display = {});

// Lets go of the keys a paste holds down for a moment (Ctrl, Shift, Alt, Super, V, Insert,
// BackSpace, Left). A program killed in the middle of a paste leaves them pressed on the server,
// and every key typed afterwards would carry them.
void releaseKeysOfAnInterruptedPaste();

} // namespace pellora::test
