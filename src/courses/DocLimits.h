// How large a course document may be, for the two places that read one: the import,
// which refuses a document beyond these bounds and says which one it passed, and the
// player's reading from the store (Doc::parseInfo, Doc::parseData), which reads such a
// document as empty, as it reads one that is not JSON.
//
// A real course has at most a few thousand items, descriptions of a few KiB and text pages
// of some tens of KiB; the bounds stand far above that. Without them a broken or hostile
// document costs the window gigabytes (a 50 MB description) or minutes (100,000 items).
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace Doc {

// Bytes of one document as text: course.json, or the stored info or data.
inline constexpr qint64 maxDocumentBytes = 32 * 1024 * 1024;
// Characters of one string, or of one key: a name, a description, a text page.
inline constexpr int maxTextLength = 512 * 1024;
// Elements of the data document: segments, lessons, texts and exams.
inline constexpr int maxItems = 20000;
// Values of a document at every level, chapters, questions and options included.
inline constexpr int maxValues = 500000;

// The first bound a parsed document passes.
struct Excess {
    enum Kind { None, Text, Items, Values };
    Kind kind = None;
    qint64 size = 0; // the text's length, the number of items or of values
    QString where;   // for Text: the string's place, as info.desc or data[12].items[3].name

    explicit operator bool() const { return kind != None; }
};

// Checks the info object and the data array (either may be empty) against the bounds.
Excess excess(const QJsonObject &info, const QJsonArray &data);

} // namespace Doc
