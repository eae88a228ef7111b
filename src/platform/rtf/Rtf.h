#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace pellora::rtf {

// The plain text of an RTF document: what the document shows, with paragraph and line breaks
// as line feeds, tabs as tabs, table cells separated by tabs and rows ended by line feeds.
// Fonts, colours, style sheets, document information, pictures, objects, headers, footers and
// every "\*" destination are left out. "\'hh" escapes are read in the document's code page
// ("\ansicpg", Windows-1252 by default) and "\uN" in Unicode, skipping the "\ucN" fallback.
//
// Gives none when the bytes do not start with "{\rtf" (leading whitespace allowed). A document
// that starts like RTF but is damaged or truncated gives the text read up to that point. The
// reader is bounded for hostile input: nesting depth, output size and numeric parameters are
// limited and it runs in time linear in the input.
std::optional<QString> rtfPlainText(QByteArrayView bytes);

} // namespace pellora::rtf
