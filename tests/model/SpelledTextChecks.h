#pragma once

#include "model/SpelledText.h"

#include <QList>
#include <QString>
#include <gtest/gtest.h>

namespace pellora::spelledtext {

// A record may hold any text: each of texts gives back exactly itself, from UTF-16 and from
// UTF-8, hashes as the same text read either way, and compares equal to no other of them.
template <typename Spelled> void expectEachTextGivesBackItself(const QList<QString> &texts)
{
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        const Spelled fromText(text);
        EXPECT_EQ(fromText.toString(), text);
        typename Spelled::TextBuffer buffer;
        EXPECT_EQ(fromText.text(buffer), text);
        EXPECT_EQ(fromText.isEmpty(), text.isEmpty());
        const QByteArray utf8 = text.toUtf8();
        const Spelled fromUtf8 =
            Spelled::fromUtf8(std::string_view(utf8.data(), std::size_t(utf8.size())));
        EXPECT_EQ(fromUtf8, fromText);
        EXPECT_EQ(qHash(fromUtf8, 7), qHash(fromText, 7));
        for (const QString &other : texts) {
            if (other != text) {
                EXPECT_NE(Spelled(other), fromText) << other.toStdString();
            }
        }
    }
}

} // namespace pellora::spelledtext
