#include "model/ClipboardDataError.h"

#include <gtest/gtest.h>

namespace pellora {

TEST(ClipboardDataErrorTest, DescriptionsAreTheExactTexts)
{
    struct Case {
        ClipboardDataError error;
        QString text;
    };
    const Case cases[] = {
        {ClipboardDataError::missingReferencedFiles({"/home/ana/report.pdf"}),
         "The referenced file no longer exists: /home/ana/report.pdf"},
        {ClipboardDataError::missingReferencedFiles({"/tmp/a", "/tmp/b", "/tmp/c"}),
         "This clipboard transaction is unavailable because 3 referenced files are missing, "
         "including: /tmp/a"},
        {ClipboardDataError::missingReferencedFiles({}),
         "This clipboard transaction is unavailable because 0 referenced files are missing, "
         "including: Unknown file"},
        {ClipboardDataError::missingBackingFile("public.png"),
         "The stored PNG image representation is missing."},
        {ClipboardDataError::cannotRead("public.png", "No such file."),
         "The stored PNG image representation could not be read: No such file."},
        {ClipboardDataError::sizeMismatch("public.rtf", 12, 0),
         "The stored rich text representation has an unexpected size (expected 12 bytes, "
         "found 0)."},
        {ClipboardDataError::hashMismatch("public.html"),
         "The stored HTML representation is damaged and was not restored."},
        {ClipboardDataError::pasteboardWriteFailed(),
         "Linux rejected the restored clipboard transaction."},
        {ClipboardDataError::plainTextUnavailable(),
         "This clipboard transaction has no safe plain-text representation."},
        // Values are inserted once: placeholders inside them stay as they are.
        {ClipboardDataError::cannotRead("x-%2", "%1 and %3"),
         "The stored x-%2 content representation could not be read: %1 and %3"},
        // A type without a name of its own reads as the clipboard names it.
        {ClipboardDataError::missingBackingFile("application/x-sketch"),
         "The stored application/x-sketch content representation is missing."},
        {ClipboardDataError::missingReferencedFiles({"/tmp/%1"}),
         "The referenced file no longer exists: /tmp/%1"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.error.errorDescription(), c.text);
        EXPECT_STREQ(c.error.what(), c.text.toUtf8().constData());
    }
}

TEST(ClipboardDataErrorTest, EqualityComparesCaseAndValues)
{
    EXPECT_EQ(ClipboardDataError::sizeMismatch("t", 1, 2),
              ClipboardDataError::sizeMismatch("t", 1, 2));
    EXPECT_NE(ClipboardDataError::sizeMismatch("t", 1, 2),
              ClipboardDataError::sizeMismatch("t", 2, 1));
    EXPECT_NE(ClipboardDataError::missingBackingFile("t"), ClipboardDataError::hashMismatch("t"));
    EXPECT_NE(ClipboardDataError::cannotRead("t", "a"), ClipboardDataError::cannotRead("t", "b"));
    EXPECT_EQ(ClipboardDataError::missingReferencedFiles({"/a", "/b"}),
              ClipboardDataError::missingReferencedFiles({"/a", "/b"}));
    EXPECT_NE(ClipboardDataError::missingReferencedFiles({"/a", "/b"}),
              ClipboardDataError::missingReferencedFiles({"/b", "/a"}));
    EXPECT_EQ(ClipboardDataError::pasteboardWriteFailed(),
              ClipboardDataError::pasteboardWriteFailed());
    EXPECT_NE(ClipboardDataError::pasteboardWriteFailed(),
              ClipboardDataError::plainTextUnavailable());
}

} // namespace pellora
