#pragma once

#include <QString>
#include <QStringView>

#include <string>
#include <vector>

namespace pellora {

// A telephone number found in a text: where it starts (in UTF-16 code units) and how it is
// written there.
struct FoundPhoneNumber {
    qsizetype start = 0;
    QString written;

    friend bool operator==(const FoundPhoneNumber &, const FoundPhoneNumber &) = default;
};

// The valid telephone numbers in the text, read for the region (two letters; "ZZ" for none:
// then only numbers written with "+"), in text order, after at most maximumTries candidates.
// The matcher (libphonenumber, with protocol buffers and Abseil) lives in a module
// (libphonenumber/) loaded on the first call; should it not load, no number is found.
std::vector<FoundPhoneNumber> findPhoneNumbers(QStringView text, const std::string &region,
                                               int maximumTries);

// The signature of the module's entry point, pelloraFindPhoneNumbers.
using FindPhoneNumbers = std::vector<FoundPhoneNumber>(QStringView text, const std::string &region,
                                                       int maximumTries);

} // namespace pellora
