#include "platform/json/Json.h"

#include <gtest/gtest.h>

namespace pellora::json {
namespace {

QByteArray written(const QString &text, WriteOptions options, bool asView)
{
    QByteArray output;
    JsonStreamWriter writer(&output, options);
    if (asView)
        writer.value(QStringView(text));
    else
        writer.value(text);
    return output;
}

// The view overload skips the intermediate UTF-8 copy; its bytes must be the same.
TEST(JsonStringViewWriter, WritesTheSameBytesAsTheStringOverload)
{
    const QString texts[] = {
        QString(),
        QStringLiteral("plain ascii"),
        QStringLiteral("Blobs/ID/0-0.blob \"quoted\" back\\slash\ttab\nline\r\b\f"),
        QStringLiteral("\u0001\u001f control"),
        QStringLiteral("Héllo ＷＯＲＬＤ 👩‍👩‍👧 ok"),
        QStringLiteral("lone ") + QChar(0xD800) + QStringLiteral(" surrogate ") + QChar(0xDC00),
        QStringLiteral("é/é"),
    };
    for (const QString &text : texts) {
        for (const WriteOptions options : {storedFormWriteOptions, WriteOptions{}}) {
            EXPECT_EQ(written(text, options, true), written(text, options, false))
                << text.toStdString();
        }
    }
}

} // namespace
} // namespace pellora::json
