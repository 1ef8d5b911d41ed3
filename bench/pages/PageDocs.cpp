/*
 * Builds course JSON from a seeded word generator and writes it out as packages. course() and
 * info() each start a Words from their own arguments and draw text from it while they fill the
 * objects; a draw moves the state on, so adding or dropping one changes the text that comes after.
 * key() and writePackage() draw no words: the ids of a package come from its index alone.
 */
#include "PageDocs.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStringList>

namespace {

const char *const words[] = {"piano", "scales", "chords", "rhythm", "harmony", "melody", "tempo", "practice",
                             "theory", "reading", "hands", "timing", "voicing", "pedal", "study", "etude",
                             "minor", "major", "arpeggio", "cadence", "interval", "phrase", "touch", "posture"};
constexpr int wordCount = int(sizeof(words) / sizeof(words[0]));

// A small generator of its own: the same documents on every machine and every run.
struct Words {
    quint32 state;
    QString next()
    {
        // The product wraps modulo 2^32, as unsigned arithmetic defines. The word is picked by the
        // upper half of the state because the low bits of such a generator repeat after a few
        // steps; the lowest one merely alternates.
        state = state * 1664525u + 1013904223u;
        return QString::fromLatin1(words[(state >> 16) % wordCount]);
    }
    QString phrase(int n)
    {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << next();
        return out.join(QLatin1Char(' '));
    }
};

// Makes a 24-digit id: three zero-padded groups of eight hex digits, the third mixed from the
// first two. Ids differ as long as the pair (a, b) does, so the callers give each kind of object
// its own high byte in `a`.
QString hex24(quint32 a, quint32 b)
{
    return QStringLiteral("%1%2%3").arg(a, 8, 16, QLatin1Char('0')).arg(b, 8, 16, QLatin1Char('0'))
        .arg(a ^ b ^ 0x5a5a5a5au, 8, 16, QLatin1Char('0'));
}

QString description(Words &w)
{
    return QStringLiteral("<p>A lesson on <b>%1</b> with %2. See <a href='https://example.com/%3'>notes</a>.</p>")
        .arg(w.phrase(2), w.phrase(6), w.next());
}

} // namespace

namespace PageDocs {

QJsonArray course(int items, bool flat)
{
    Words w{quint32(items) * 7919u + 17u};
    QJsonArray data;
    constexpr int perSegment = 25;
    for (int i = 0; i < items; ++i) {
        const int inSegment = i % perSegment;
        // A heading goes in before items 0, 25, 50 and so on: 60 items give three headings and an
        // array of 63 entries. A flat course leaves the headings out but keeps the same pattern of
        // item kinds.
        if (inSegment == 0 && !flat) {
            const int segment = i / perSegment;
            data.append(QJsonObject{{"_id", hex24(0xee000000u + segment, 1)},
                                    {"type", "seg"},
                                    {"stat", 1},
                                    {"name", QStringLiteral("Unit %1: %2").arg(segment + 1).arg(w.phrase(3))},
                                    {"desc", segment % 2 ? QString() : description(w)}});
        }
        QJsonObject item{{"_id", hex24(0xaa000000u + i, 2)},
                         {"stat", 1},
                         {"name", QStringLiteral("Lesson %1: %2").arg(i + 1).arg(w.phrase(4))},
                         {"desc", i % 3 == 2 ? QString() : description(w)}};
        // A short final segment ends in an exam too: with 60 items, counted from 0, the exams are
        // items 24, 49 and 59.
        const bool last = inSegment == perSegment - 1 || i == items - 1;
        if (last) {
            item.insert("type", "exm");
            QJsonArray questions;
            for (int q = 0; q < 3; ++q)
                questions.append(QJsonObject{{"_id", hex24(0xbb000000u + i, q)},
                                             {"desc", w.phrase(5) + QLatin1Char('?')},
                                             {"opts", QJsonArray{w.next(), w.next(), w.next()}}});
            item.insert("items", questions);
            item.insert("exam", QJsonObject{{"mark", 60}, {"time", 10}, {"wait", 5}, {"preq", 1}});
        } else if (inSegment % 6 == 4) {
            // Places 4, 10, 16 and 22 of a segment are texts and 5, 11, 17 and 23 audio, so a full
            // one has 4 texts, 4 audio, 16 videos and its exam.
            item.insert("type", "txt");
            item.insert("time", 5);
            item.insert("text", QStringLiteral("<h1>%1</h1><p>%2</p>").arg(w.phrase(3), w.phrase(40)));
        } else {
            item.insert("type", inSegment % 6 == 5 ? "aud" : "vid");
            item.insert("time", 60000 + int(w.state % 1800000u));
            item.insert("size", QJsonArray{20000000, 6000000});
            item.insert("cdn", QJsonArray{1, 1});
            item.insert("items", QJsonArray{QJsonObject{{"name", "Start"}, {"time", 0}},
                                            QJsonObject{{"name", w.phrase(2)}, {"time", 30}}});
        }
        data.append(item);
    }
    return data;
}

QJsonObject info(int index, int items)
{
    Words w{quint32(index) * 104729u + 3u};
    return QJsonObject{{"name", QStringLiteral("Course %1: %2").arg(index + 1).arg(w.phrase(3))},
                       {"desc", QStringLiteral("<p>%1 lessons about <b>%2</b>: %3.</p><p>%4.</p>")
                                    .arg(items).arg(w.phrase(2), w.phrase(12), w.phrase(9))},
                       {"img", ""}};
}

// Eight salt bytes, then the index with its high byte first: 258 ends in 00 00 01 02. Different
// salts keep the lid and the cid of one course apart.
QByteArray key(int index, char salt)
{
    QByteArray k(12, salt);
    for (int i = 0; i < 4; ++i)
        k[8 + i] = char((index >> (8 * (3 - i))) & 0xff);
    return k;
}

bool writePackage(const QString &folder, int index, const QJsonObject &info, const QJsonArray &data)
{
    if (!QDir().mkpath(folder))
        return false;
    const QJsonObject package{{"lid", QString::fromLatin1(key(index, 'l').toHex())},
                              {"cid", QString::fromLatin1(key(index, 'c').toHex())},
                              {"info", info},
                              {"data", data}};
    QFile file(QDir(folder).filePath(QStringLiteral("course.json")));
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(package).toJson(QJsonDocument::Compact)) > 0;
}

} // namespace PageDocs
