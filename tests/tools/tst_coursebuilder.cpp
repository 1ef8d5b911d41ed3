/*
 * Builds course packages from a JSON outline and checks them with the document and media helpers
 * the player uses to read them. The media sources are generated once, beside the outline that
 * refers to them by plain file name. A complete, valid outline is the common base: the two layout
 * tests build it as it is, while the failure rows each spoil one thing in it and expect a message
 * naming the place. Each build writes to its own folder under one temporary directory, except that
 * all refused outlines share one, which must never come into being.
 */
#include "common/MediaFixtures.h"
#include "courses/CourseDoc.h"
#include "engine/MediaCheck.h"
#include "engine/MediaItem.h"
#include "tools/corvanta-course/CourseBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A valid outline with one item of each kind in the first segment and a second segment that uses
// the clip again. Items and segments carry no identifiers, and neither does the course a cid, so
// the builder has to make them. The tests below depend on these names, positions and numbers:
// "Clip" has a low version, hosts and chapters, while "Talk" and "More" go without.
QJsonObject goodOutline()
{
    return QJsonObject{
        {"lid", "00112233445566778899aabb"}, {"name", "Tour"}, {"desc", "<p>About</p>"}, {"picture", "cover.png"},
        {"segments", QJsonArray{
            QJsonObject{{"name", "First"}, {"items", QJsonArray{
                QJsonObject{{"type", "video"}, {"name", "Clip"}, {"source", "clip.mp4"}, {"low", true}, {"hosts", QJsonArray{1, 3}},
                            {"chapters", QJsonArray{QJsonObject{{"name", "Start"}, {"time", 0}}, QJsonObject{{"name", "Later"}, {"time", 1}}}}},
                QJsonObject{{"type", "audio"}, {"name", "Talk"}, {"source", "talk.m4a"}, {"picture", "talk.png"}},
                QJsonObject{{"type", "text"}, {"name", "Notes"}, {"html", "page.html"}, {"pictures", QJsonArray{"fig.png"}}},
                QJsonObject{{"type", "exam"}, {"name", "Quiz"}, {"mark", 50}, {"time", 2}, {"preq", true},
                            {"questions", QJsonArray{QJsonObject{{"text", "Right?"}, {"options", QJsonArray{"yes", "no"}}}}}}}}},
            QJsonObject{{"name", "Second"}, {"items", QJsonArray{
                QJsonObject{{"type", "video"}, {"name", "More"}, {"source", "clip.mp4"}}}}}}}};
}

// The file is flushed and closed when it goes out of scope, so the bytes are on disk by the time
// the caller uses them.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// The slots share one directory and its sources, but none needs the output of another, so each can
// be run alone.
class TestCourseBuilder : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    // Overwrites the same outline.json on each call and puts it next to the sources. Use the
    // returned path before writing the next outline.
    QString writeOutline(const QJsonObject &outline)
    {
        const QString path = m_dir.filePath(QStringLiteral("outline.json"));
        writeFile(path, QJsonDocument(outline).toJson());
        return path;
    }

private slots:
    // Generating media takes time, so it is done once for all tests. A failure here ends the run
    // before any test starts.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        MediaFixtures::Media video;
        video.seconds = 2;
        // The error is a text, and empty means success.
        QString error = MediaFixtures::makeSource(m_dir.filePath(QStringLiteral("clip.mp4")), video);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        MediaFixtures::Media audio;
        // Leaves an audio track alone, as the source of the "audio" item.
        audio.video = false;
        audio.seconds = 1;
        error = MediaFixtures::makeSource(m_dir.filePath(QStringLiteral("talk.m4a")), audio);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The pictures are a few bytes of text and not real images, so these tests hold only as
        // long as the builder copies pictures without decoding them.
        for (const char *picture : {"cover.png", "talk.png", "fig.png"})
            writeFile(m_dir.filePath(QLatin1String(picture)), QByteArray("picture ") + picture);
        // The address /img/fig.png must match the name in the item's "pictures"; one of the
        // refused outlines breaks just that link.
        writeFile(m_dir.filePath(QStringLiteral("page.html")), "<p>See <img src=\"/img/fig.png\"></p>");
    }

    void buildsAPackageThePlayerReads()
    {
        CourseBuilder builder;
        const QString out = m_dir.filePath(QStringLiteral("package"));
        QVERIFY2(builder.build(writeOutline(goodOutline()), out), qPrintable(builder.error()));

        QFile file(out + QStringLiteral("/course.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject course = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(course.value("lid").toString(), QStringLiteral("00112233445566778899aabb"));
        // The outline gives no cid, so this one was made by the builder: 12 bytes, the same length
        // as the lid.
        QCOMPARE(Doc::idBytes(course.value("cid").toString()).size(), 12);
        const QJsonObject info = Doc::toObject(course.value("info"));
        QCOMPARE(Doc::stringAt(info, "name"), QStringLiteral("Tour"));
        QCOMPARE(Doc::stringAt(info, "img"), QStringLiteral("cover.png"));

        const QJsonArray data = Doc::toArray(course.value("data"));
        const QVector<Doc::Listed> listed = Doc::listElements(data);
        QStringList shape;
        // Type, number and segment in one string, so a single comparison covers the order of the
        // whole course. Segments count as number 0, and items are numbered on across segments:
        // "More", the first item of the second segment, is vid:5:1.
        for (const Doc::Listed &entry : listed)
            shape << QStringLiteral("%1:%2:%3").arg(entry.type).arg(entry.number).arg(entry.segment);
        QCOMPARE(shape, (QStringList{"seg:0:0", "vid:1:0", "aud:2:0", "txt:3:0", "exm:4:0", "seg:0:1", "vid:5:1"}));

        // Media: sizes and durations are those of the files written.
        const QJsonObject clip = listed[1].element;
        const QByteArray clipId = Doc::idBytes(Doc::stringAt(clip, "_id"));
        // Two entries: the full file at index 0 and the low version at index 1. The sha array
        // below has the same order.
        const QJsonArray size = Doc::arrayAt(clip, "size");
        QCOMPARE(qint64(Doc::intAt(size, 0)), QFileInfo(Doc::mediaFilePath(out, clipId, false)).size());
        QCOMPARE(qint64(Doc::intAt(size, 1)), QFileInfo(Doc::mediaFilePath(out, clipId, true)).size());
        QVERIFY(Doc::intAt(size, 1) > 0);
        // The hosts become a bit mask, one bit for each server number: 1 and 3 give 2 + 8 = 10.
        QCOMPARE(Doc::intAt(Doc::arrayAt(clip, "cdn"), 0), 0b1010);
        // Durations are in milliseconds. The clip was made 2 seconds long, and encoding may shift
        // its end a little, so 200 ms of difference is allowed.
        QVERIFY2(qAbs(Doc::intAt(clip, "time") - 2000) < 200, qPrintable(QString::number(Doc::intAt(clip, "time"))));
        // The two chapters of the outline.
        QCOMPARE(Doc::arrayAt(clip, "items").size(), 2);
        // Each file's SHA-256, as the player reads it back.
        const QJsonArray shas = Doc::arrayAt(clip, "sha");
        QCOMPARE(Doc::shaAt(shas, 0), MediaCheck::sha256(Doc::mediaFilePath(out, clipId, false)));
        QCOMPARE(Doc::shaAt(shas, 1), MediaCheck::sha256(Doc::mediaFilePath(out, clipId, true)));
        // 32 bytes is a full SHA-256; without this check two empty values would also compare equal
        // above.
        QCOMPARE(Doc::shaAt(shas, 0).size(), 32);

        const QJsonObject talk = listed[2].element;
        const QByteArray talkId = Doc::idBytes(Doc::stringAt(talk, "_id"));
        // No low version was asked for, so its size is 0, no file exists and its hash is empty.
        // The entry at index 1 is read in the same way as for the clip.
        QCOMPARE(Doc::intAt(Doc::arrayAt(talk, "size"), 1), 0);
        QVERIFY(!QFileInfo::exists(Doc::mediaFilePath(out, talkId, true)));
        // Without "hosts" the mask is 1, which is server 0 alone.
        QCOMPARE(Doc::intAt(Doc::arrayAt(talk, "cdn"), 0), 1);
        QCOMPARE(Doc::shaAt(Doc::arrayAt(talk, "sha"), 0).size(), 32);
        QVERIFY(Doc::shaAt(Doc::arrayAt(talk, "sha"), 1).isEmpty());

        // Text and exam: pictures travel with the package, flags are numbers.
        QCOMPARE(Doc::arrayAt(listed[3].element, "imgs"), QJsonArray{"fig.png"});
        // A text has no duration of its own, yet even this one-line page must get a time of at
        // least 1.
        QVERIFY(Doc::intAt(listed[3].element, "time") >= 1);
        const QJsonObject exam = Doc::objectAt(listed[4].element, "exam");
        // The outline says true; the package must hold the number 1.
        QCOMPARE(Doc::intAt(exam, "preq"), 1);
        QCOMPARE(Doc::intAt(exam, "mark"), 50);
        QCOMPARE(Doc::intAt(exam, "time"), 2);
        for (const char *picture : {"cover.png", "talk.png", "fig.png"})
            QVERIFY2(QFileInfo::exists(Doc::pictureFolder(out) + QLatin1Char('/') + QLatin1String(picture)), picture);

        // Every identifier is distinct.
        QSet<QString> ids;
        // A set drops repeats, so its size falls short of the array's if two elements share an
        // identifier, or if two have none.
        for (const QJsonValue &element : data)
            ids.insert(Doc::stringAt(element.toObject(), "_id"));
        QCOMPARE(ids.size(), data.size());
    }

    // Here the package lies at lid/cid below the output folder instead of directly in it, so that
    // the folder can be served as it is.
    void serverLayout()
    {
        CourseBuilder builder;
        const QString out = m_dir.filePath(QStringLiteral("served"));
        QVERIFY2(builder.build(writeOutline(goodOutline()), out, {}, CourseBuilder::Layout::Server), qPrintable(builder.error()));
        // Never opened; it only carries the path of the course's folder.
        QFile file(out + QStringLiteral("/00112233445566778899aabb"));
        // The builder makes up the cid, so its folder has to be found by listing.
        const QStringList cids = QDir(file.fileName()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(cids.size(), 1);
        const QString package = file.fileName() + QLatin1Char('/') + cids.first();
        QFile json(package + QStringLiteral("/course.json"));
        QVERIFY(json.open(QIODevice::ReadOnly));
        const QJsonObject course = QJsonDocument::fromJson(json.readAll()).object();
        // The folder's name and the cid in the document must agree, since the download address is
        // built from the latter.
        QCOMPARE(course.value("cid").toString(), cids.first());
        // Every media file sits where its download address points.
        int media = 0;
        for (const Doc::Listed &entry : Doc::listElements(Doc::toArray(course.value("data")))) {
            // Segments, texts and exams have no media file.
            if (Doc::kindOf(entry.type) != RowKind::Media)
                continue;
            const QByteArray id = Doc::idBytes(Doc::stringAt(entry.element, "_id"));
            // The address is appended to the output folder as it stands, just as a server with
            // that folder as its root would resolve it.
            const QString served = out + remoteMediaBase(Doc::idBytes(course.value("lid").toString()),
                                                         Doc::idBytes(cids.first())) + mediaFileName(id, false);
            // A missing file reports size 0, which doesn't match the recorded size of a real one.
            QCOMPARE(QFileInfo(served).size(), qint64(Doc::intAt(Doc::arrayAt(entry.element, "size"), 0)));
            ++media;
        }
        // Clip, Talk and More. Without the count, a loop that found no media would pass.
        QCOMPARE(media, 3);
        QVERIFY(!QFileInfo::exists(out + QStringLiteral("/course.json")));
    }

    // Each row starts from the valid outline and breaks one thing, so the message can only come
    // from that change. The expected text is a part of the message, including the place where the
    // fault lies.
    void badOutlines_data()
    {
        QTest::addColumn<QJsonObject>("outline");
        QTest::addColumn<QString>("message");
        // Works on a fresh copy each time, so no change leaks into the next row.
        auto edit = [](const std::function<void(QJsonObject &)> &change) {
            QJsonObject outline = goodOutline();
            change(outline);
            return outline;
        };
        // Replaces one field of one item. Positions count from 0 here but from 1 in the messages:
        // editItem(0, 1, ...) concerns "segment 1, item 2".
        auto editItem = [&edit](int segment, int item, const char *key, const QJsonValue &value) {
            return edit([=](QJsonObject &o) {
                // Qt's JSON classes hand out copies, so each level is taken out, changed and put
                // back from the inside outwards. Leaving out one of the assignments at the end
                // would lose the change without an error.
                QJsonArray segments = o["segments"].toArray();
                QJsonObject s = segments[segment].toObject();
                QJsonArray items = s["items"].toArray();
                QJsonObject i = items[item].toObject();
                if (value.isUndefined())
                    i.remove(QLatin1String(key));
                else
                    i[QLatin1String(key)] = value;
                items[item] = i;
                s["items"] = items;
                segments[segment] = s;
                o["segments"] = segments;
            });
        };
        QTest::newRow("no course name") << edit([](QJsonObject &o) { o.remove("name"); }) << "course: \"name\" is missing";
        QTest::newRow("bad lid") << edit([](QJsonObject &o) { o["lid"] = "xyz"; }) << "course: \"lid\" must be 24 hexadecimal digits";
        QTest::newRow("unknown type") << editItem(0, 1, "type", "pdf") << "segment 1 \"First\", item 2 \"Talk\": \"type\" must be";
        // Taken from the second segment, so the row also shows that the segment number in the
        // message is right.
        QTest::newRow("missing source") << editItem(1, 0, "source", "gone.mp4") << "segment 2 \"Second\", item 1 \"More\": source \"gone.mp4\" not found";
        QTest::newRow("picture outside") << editItem(0, 1, "picture", "../talk.png") << "item 2 \"Talk\": \"picture\" must be a plain file name";
        QTest::newRow("server 10") << editItem(0, 0, "hosts", QJsonArray{10}) << "item 1 \"Clip\": \"hosts\" must list";
        // Both chapters start at 5: equal times are refused, not just decreasing ones.
        QTest::newRow("chapters backwards") << editItem(0, 0, "chapters", QJsonArray{QJsonObject{{"name", "a"}, {"time", 5}}, QJsonObject{{"name", "b"}, {"time", 5}}})
                                            << "item 1 \"Clip\": chapter 2 needs";
        // page.html still shows fig.png while the list is now empty, so the package would lack a
        // picture the page needs.
        QTest::newRow("unlisted page picture") << editItem(0, 2, "pictures", QJsonArray{}) << "item 3 \"Notes\": the page shows /img/fig.png";
        QTest::newRow("five options") << editItem(0, 3, "questions", QJsonArray{QJsonObject{{"text", "?"}, {"options", QJsonArray{"a", "b", "c", "d", "e"}}}})
                                      << "item 4 \"Quiz\", question 1: \"options\" must hold 1 to 4";
        QTest::newRow("mark over 100") << editItem(0, 3, "mark", 150) << "item 4 \"Quiz\": \"mark\" must be";
        // The two identifiers differ only in case and still count as the same; the message gives
        // them in lower case.
        QTest::newRow("same id twice") << edit([](QJsonObject &o) {
            QJsonArray segments = o["segments"].toArray();
            QJsonObject first = segments[0].toObject(), second = segments[1].toObject();
            first["id"] = "aaaaaaaaaaaaaaaaaaaaaaaa";
            second["id"] = "AAAAAAAAAAAAAAAAAAAAAAAA";
            segments[0] = first;
            segments[1] = second;
            o["segments"] = segments;
        }) << "segment 2 \"Second\": \"id\" aaaaaaaaaaaaaaaaaaaaaaaa is used twice";
    }
    void badOutlines()
    {
        QFETCH(QJsonObject, outline);
        QFETCH(QString, message);
        CourseBuilder builder;
        const QString out = m_dir.filePath(QStringLiteral("refused"));
        // The same folder name serves all rows. If one of them wrote it, the check at the end
        // would fail for that row and for those after it.
        QVERIFY(!builder.build(writeOutline(outline), out));
        QVERIFY2(builder.error().contains(message), qPrintable(builder.error()));
        // Nothing is written for a refused outline.
        QVERIFY(!QFileInfo::exists(out));
    }

    // Uses check(), which takes the outline alone and needs no output folder. The text breaks off
    // after the colon, so parsing fails before a field can be looked at.
    void notJson()
    {
        const QString path = m_dir.filePath(QStringLiteral("broken.json"));
        writeFile(path, "{\"name\": ");
        CourseBuilder builder;
        QVERIFY(!builder.check(path));
        QVERIFY2(builder.error().contains(QStringLiteral("not valid JSON")), qPrintable(builder.error()));
    }
};

// Building and reading packages needs no window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestCourseBuilder)
#include "tst_coursebuilder.moc"
