/*
 * Turns a JSON course outline into a package folder holding course.json, the pictures and the
 * packed media. Reading comes first: it validates the outline and fills the member lists with one
 * flat run of elements, the media jobs and the picture names, without writing anything. Building
 * then copies the pictures, packs each media job and writes size, duration and hashes back into
 * the element that the job points to by index. The course file is written last, from the finished
 * elements. The first problem stops the run, and its text is kept in m_error.
 */
#include "tools/corvanta-course/CourseBuilder.h"

#include "tools/corvanta-course/Packing.h"

#include "engine/MediaCheck.h"

#include "engine/MediaItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

// Accepts a bare name with no folder part. Picture names are joined both to the outline's folder
// and to the package's data folder, so a separator or ".." would put the copy somewhere else.
bool plainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// 24 hexadecimal digits stand for the 12 bytes that freshId also produces.
bool isHexId(const QString &text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{24}$"));
    return hex.match(text).hasMatch();
}

QByteArray freshId()
{
    // The buffer is left uninitialised because the next line overwrites all of it: three 32-bit
    // numbers make 12 bytes.
    QByteArray id(12, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(id.data()), 3);
    return id;
}

QString quoted(const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// A whole number inside the signed 32-bit range, as the player reads it.
bool wholeNumber(const QJsonValue &value, int low, int high, int *out)
{
    // A missing key arrives as an undefined value and fails here, so callers must test for
    // optional keys first. Numbers written as strings fail too.
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    // The round trip through an integer rejects fractions: 2.5 becomes 2 and no longer matches.
    // Both bounds are inclusive, and *out is left untouched on failure.
    if (d != double(qint64(d)) || d < low || d > high)
        return false;
    *out = int(d);
    return true;
}

} // namespace

// Returns false in every case, so a caller can record the message and leave in one statement. The
// where part names the place in the outline and may be empty.
bool CourseBuilder::fail(const QString &where, const QString &what)
{
    m_error = where.isEmpty() ? what : where + QStringLiteral(": ") + what;
    return false;
}

// Gives the item's own id or a fresh one, as raw bytes, and records it in m_ids. Segments, items
// and questions share that one set, so an id may not repeat between kinds either. On failure *ok
// is false and the result is empty.
QByteArray CourseBuilder::identifier(const QJsonObject &item, const QString &where, bool *ok)
{
    *ok = true;
    QByteArray id;
    if (item.contains(QStringLiteral("id"))) {
        // An id that is not a string reads as empty text and is refused by the check below.
        const QString text = item.value(QStringLiteral("id")).toString();
        if (!isHexId(text)) {
            *ok = fail(where, QStringLiteral("\"id\" must be 24 hexadecimal digits"));
            return {};
        }
        // Comparing bytes and not text makes "AB" and "ab" the same id when looking for
        // duplicates.
        id = QByteArray::fromHex(text.toLatin1());
    } else {
        do
            id = freshId();
        while (m_ids.contains(id));
    }
    if (m_ids.contains(id)) {
        *ok = fail(where, QStringLiteral("\"id\" %1 is used twice").arg(QString::fromLatin1(id.toHex())));
        return {};
    }
    m_ids.insert(id);
    return id;
}

// An absent or null picture is allowed and gives an empty name, but an empty string is an error. A
// name that passes is also queued for copying.
bool CourseBuilder::pictureName(const QJsonValue &value, const QString &where, const QString &key, QString *name)
{
    if (value.isUndefined() || value.isNull()) {
        name->clear();
        return true;
    }
    *name = value.toString();
    if (!value.isString() || !plainFileName(*name))
        return fail(where, quoted(key) + QStringLiteral(" must be a plain file name beside the outline"));
    if (!QFileInfo(QDir(m_base).filePath(*name)).isFile())
        return fail(where, QStringLiteral("picture %1 not found in %2").arg(quoted(*name), m_base));
    // A picture used by several items is queued once, so build copies it once.
    if (!m_pictures.contains(*name))
        m_pictures.append(*name);
    return true;
}

// Validates one item and appends exactly one element when it succeeds. Each type branch adds its
// own keys to the common ones and returns early on an error; an unknown type is refused in the
// last branch.
bool CourseBuilder::readItem(const QJsonObject &item, const QString &where)
{
    const QString type = item.value(QStringLiteral("type")).toString();
    const QString name = item.value(QStringLiteral("name")).toString();
    if (name.trimmed().isEmpty())
        return fail(where, QStringLiteral("\"name\" is missing"));
    bool ok = false;
    const QByteArray id = identifier(item, where, &ok);
    if (!ok)
        return false;

    QJsonObject element{{QStringLiteral("_id"), QString::fromLatin1(id.toHex())},
                        {QStringLiteral("name"), name},
                        {QStringLiteral("desc"), item.value(QStringLiteral("desc")).toString()},
                        {QStringLiteral("stat"), 1}};

    if (type == QLatin1String("video") || type == QLatin1String("audio")) {
        // Unlike a picture, a source may be a path with folders, taken relative to the outline.
        const QString source = item.value(QStringLiteral("source")).toString();
        if (source.isEmpty() || !QFileInfo(QDir(m_base).filePath(source)).isFile())
            return fail(where, QStringLiteral("source %1 not found").arg(quoted(source)));
        QString picture;
        if (!pictureName(item.value(QStringLiteral("picture")), where, QStringLiteral("picture"), &picture))
            return false;
        int mask = 0;
        const QJsonValue hosts = item.value(QStringLiteral("hosts"));
        if (hosts.isUndefined()) {
            // Without a host list, bit 0 alone is set, meaning download server 0.
            mask = 1;
        } else {
            if (!hosts.isArray() || hosts.toArray().isEmpty())
                return fail(where, QStringLiteral("\"hosts\" must list download server numbers 0 to 9"));
            for (const QJsonValue &host : hosts.toArray()) {
                int server = 0;
                if (!wholeNumber(host, 0, 9, &server))
                    return fail(where, QStringLiteral("\"hosts\" must list download server numbers 0 to 9"));
                // Each server number becomes one bit, so [0, 3] gives 1 + 8 = 9, and a repeated
                // number changes nothing.
                mask |= 1 << server;
            }
        }
        QJsonArray chapters;
        // Starting at -1 lets the first chapter begin at second 0 while later ones must strictly
        // increase: times 0, 30, 30 fail at the third chapter.
        int previous = -1;
        const QJsonValue chapterList = item.value(QStringLiteral("chapters"));
        if (!chapterList.isUndefined() && !chapterList.isArray())
            return fail(where, QStringLiteral("\"chapters\" must be a list"));
        for (const QJsonValue &value : chapterList.toArray()) {
            // An entry that is not an object becomes an empty one, and its missing name is then
            // reported as a chapter error.
            const QJsonObject chapter = value.toObject();
            int start = 0;
            const QString title = chapter.value(QStringLiteral("name")).toString();
            if (title.isEmpty() || !wholeNumber(chapter.value(QStringLiteral("time")), 0, INT_MAX, &start) || start <= previous)
                return fail(where, QStringLiteral("chapter %1 needs a \"name\" and a \"time\" in whole seconds after the chapter before it")
                                       .arg(chapters.size() + 1));
            previous = start;
            chapters.append(QJsonObject{{QStringLiteral("name"), title}, {QStringLiteral("time"), start}});
        }
        const bool low = item.value(QStringLiteral("low")).toBool();
        element.insert(QStringLiteral("type"), type == QLatin1String("video") ? QStringLiteral("vid") : QStringLiteral("aud"));
        element.insert(QStringLiteral("img"), picture);
        element.insert(QStringLiteral("items"), chapters);
        // The pair is normal quality, then low quality. A mask of 0 in second place means there is
        // no low version.
        element.insert(QStringLiteral("cdn"), QJsonArray{mask, low ? mask : 0});
        // Size and time are placeholders here; build replaces them once the packed files exist.
        element.insert(QStringLiteral("size"), QJsonArray{0, 0});
        element.insert(QStringLiteral("time"), 0);
        Media media;
        media.source = QDir(m_base).filePath(source);
        media.out = mediaFileName(id, false);
        if (low)
            media.lowOut = mediaFileName(id, true);
        // The element is appended at the end of this method, so the current size is the index it
        // will get. Appending anything to m_elements in between would make build update the wrong
        // element.
        media.dataIndex = m_elements.size();
        m_media.append(media);
    } else if (type == QLatin1String("text")) {
        const QString html = item.value(QStringLiteral("html")).toString();
        QFile file(QDir(m_base).filePath(html));
        if (html.isEmpty() || !file.open(QIODevice::ReadOnly))
            return fail(where, QStringLiteral("page %1 not found").arg(quoted(html)));
        // The page is stored inside course.json itself, so the HTML file is not copied into the
        // package.
        const QString text = QString::fromUtf8(file.readAll());
        QJsonArray imgs;
        for (const QJsonValue &value : item.value(QStringLiteral("pictures")).toArray()) {
            QString picture;
            if (!pictureName(value, where, QStringLiteral("pictures"), &picture))
                return false;
            imgs.append(picture);
        }
        // Every picture the page shows must travel with it.
        static const QRegularExpression reference(QStringLiteral("/img/([^\"'\\s>)]+)"));
        // The capture runs up to a quote, space, ">" or ")", so both src="/img/map.png" and
        // url(/img/map.png) give map.png. The name must match an entry in the list exactly.
        for (auto match = reference.globalMatch(text); match.hasNext();) {
            const QString picture = match.next().captured(1);
            if (!imgs.contains(picture))
                return fail(where, QStringLiteral("the page shows /img/%1, which \"pictures\" does not list").arg(picture));
        }
        int minutes = 0;
        // An explicit value is taken as given, and 0 is allowed; the estimate below is never less
        // than 1.
        if (item.contains(QStringLiteral("minutes"))) {
            if (!wholeNumber(item.value(QStringLiteral("minutes")), 0, 100000, &minutes))
                return fail(where, QStringLiteral("\"minutes\" must be a whole number"));
        } else {
            // About 200 words a minute of reading.
            const int words = QString(text).remove(QRegularExpression(QStringLiteral("<[^>]*>"))).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size();
            // Rounds up: 200 words give 1 minute and 201 give 2. An empty page still counts as 1.
            minutes = qMax(1, (words + 199) / 200);
        }
        element.insert(QStringLiteral("type"), QStringLiteral("txt"));
        element.insert(QStringLiteral("text"), text);
        element.insert(QStringLiteral("imgs"), imgs);
        element.insert(QStringLiteral("time"), minutes);
    } else if (type == QLatin1String("exam")) {
        int mark = 0, time = 0, wait = 0;
        // The pass mark is required, as a missing value is not a number. Time and wait are
        // optional and stay 0 when left out.
        if (!wholeNumber(item.value(QStringLiteral("mark")), 0, 100, &mark))
            return fail(where, QStringLiteral("\"mark\" must be a pass mark from 0 to 100"));
        if (item.contains(QStringLiteral("time")) && !wholeNumber(item.value(QStringLiteral("time")), 0, 100000, &time))
            return fail(where, QStringLiteral("\"time\" must be whole minutes"));
        if (item.contains(QStringLiteral("wait")) && !wholeNumber(item.value(QStringLiteral("wait")), 0, 1000000, &wait))
            return fail(where, QStringLiteral("\"wait\" must be whole minutes"));
        // The player reads flags as numbers only (true would read as 0).
        auto flag = [&item](const char *key) {
            const QJsonValue v = item.value(QLatin1String(key));
            return (v.isBool() ? v.toBool() : v.toDouble() != 0) ? 1 : 0;
        };
        const QJsonArray questionList = item.value(QStringLiteral("questions")).toArray();
        if (questionList.isEmpty())
            return fail(where, QStringLiteral("an exam needs at least one question"));
        QJsonArray questions;
        for (int q = 0; q < questionList.size(); ++q) {
            // Question numbers in messages start at 1 and extend the item's own location.
            const QString at = where + QStringLiteral(", question %1").arg(q + 1);
            const QJsonObject question = questionList[q].toObject();
            const QString text = question.value(QStringLiteral("text")).toString();
            const QJsonArray options = question.value(QStringLiteral("options")).toArray();
            if (text.trimmed().isEmpty())
                return fail(at, QStringLiteral("\"text\" is missing"));
            // The order of the options carries the answer, so they are stored as they came, with
            // the correct one first.
            if (options.isEmpty() || options.size() > 4)
                return fail(at, QStringLiteral("\"options\" must hold 1 to 4 texts, the first one correct"));
            for (const QJsonValue &option : options)
                if (!option.isString() || option.toString().trimmed().isEmpty())
                    return fail(at, QStringLiteral("every option must be a text"));
            QString picture;
            if (!pictureName(question.value(QStringLiteral("picture")), at, QStringLiteral("picture"), &picture))
                return false;
            bool idOk = false;
            const QByteArray qid = identifier(question, at, &idOk);
            if (!idOk)
                return false;
            questions.append(QJsonObject{{QStringLiteral("_id"), QString::fromLatin1(qid.toHex())}, {QStringLiteral("desc"), text},
                                         {QStringLiteral("img"), picture}, {QStringLiteral("opts"), options}});
        }
        element.insert(QStringLiteral("type"), QStringLiteral("exm"));
        element.insert(QStringLiteral("items"), questions);
        element.insert(QStringLiteral("exam"), QJsonObject{{QStringLiteral("mark"), mark}, {QStringLiteral("time"), time},
                                                           {QStringLiteral("wait"), wait}, {QStringLiteral("preq"), flag("preq")},
                                                           {QStringLiteral("online"), flag("online")}});
    } else {
        return fail(where, QStringLiteral("\"type\" must be video, audio, text or exam, not %1").arg(quoted(type)));
    }
    m_elements.append(element);
    return true;
}

// Fills the members from the outline and stops at the first error, in which case the lists may be
// partly filled. Both check and build start here.
bool CourseBuilder::readOutline(const QString &outlinePath)
{
    // Clearing everything lets one builder be used again; ids left from an earlier run would
    // otherwise show up as duplicates.
    m_error.clear();
    m_elements.clear();
    m_media.clear();
    m_pictures.clear();
    m_ids.clear();
    // File names in the outline are resolved against its own folder, not the current directory.
    m_base = QFileInfo(outlinePath).absolutePath();

    QFile file(outlinePath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(outlinePath, QStringLiteral("cannot read the outline: %1").arg(file.errorString()));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(outlinePath, QStringLiteral("not valid JSON at offset %1: %2").arg(parseError.offset).arg(parseError.errorString()));
    if (!doc.isObject())
        return fail(outlinePath, QStringLiteral("the outline must be a JSON object"));
    const QJsonObject outline = doc.object();

    for (const char *key : {"lid", "cid"}) {
        const QString value = outline.value(QLatin1String(key)).toString();
        // Testing for the key, not for its text, makes an empty or non-string value an error where
        // a missing one is fine.
        if (outline.contains(QLatin1String(key)) && !isHexId(value))
            return fail(QStringLiteral("course"), quoted(QLatin1String(key)) + QStringLiteral(" must be 24 hexadecimal digits"));
    }
    // Missing course ids are drawn anew on each read, so a course that should keep its identity
    // between builds has to state them in the outline.
    m_lid = outline.contains(QStringLiteral("lid")) ? QByteArray::fromHex(outline.value(QStringLiteral("lid")).toString().toLatin1()) : freshId();
    m_cid = outline.contains(QStringLiteral("cid")) ? QByteArray::fromHex(outline.value(QStringLiteral("cid")).toString().toLatin1()) : freshId();

    const QString name = outline.value(QStringLiteral("name")).toString();
    if (name.trimmed().isEmpty())
        return fail(QStringLiteral("course"), QStringLiteral("\"name\" is missing"));
    QString cover;
    if (!pictureName(outline.value(QStringLiteral("picture")), QStringLiteral("course"), QStringLiteral("picture"), &cover))
        return false;
    m_info = QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("desc"), outline.value(QStringLiteral("desc")).toString()},
                         {QStringLiteral("img"), cover}};

    // A missing or non-array value turns into an empty list, so it gets the same message as an
    // empty one.
    const QJsonArray segments = outline.value(QStringLiteral("segments")).toArray();
    if (segments.isEmpty())
        return fail(QStringLiteral("course"), QStringLiteral("\"segments\" must list at least one segment"));
    for (int s = 0; s < segments.size(); ++s) {
        const QJsonObject segment = segments[s].toObject();
        const QString segmentName = segment.value(QStringLiteral("name")).toString();
        const QString where = QStringLiteral("segment %1 %2").arg(s + 1).arg(quoted(segmentName));
        if (segmentName.trimmed().isEmpty())
            return fail(QStringLiteral("segment %1").arg(s + 1), QStringLiteral("\"name\" is missing"));
        bool ok = false;
        const QByteArray id = identifier(segment, where, &ok);
        if (!ok)
            return false;
        // The segment goes in ahead of its items. The list is flat and nothing in an item names
        // its segment, so this order is what ties them together.
        m_elements.append(QJsonObject{{QStringLiteral("_id"), QString::fromLatin1(id.toHex())}, {QStringLiteral("type"), QStringLiteral("seg")},
                                      {QStringLiteral("name"), segmentName}, {QStringLiteral("desc"), segment.value(QStringLiteral("desc")).toString()},
                                      {QStringLiteral("stat"), 1}});
        const QJsonArray items = segment.value(QStringLiteral("items")).toArray();
        if (items.isEmpty())
            return fail(where, QStringLiteral("\"items\" must list at least one item"));
        for (int i = 0; i < items.size(); ++i) {
            const QJsonObject item = items[i].toObject();
            const QString at = where + QStringLiteral(", item %1 %2").arg(i + 1).arg(quoted(item.value(QStringLiteral("name")).toString()));
            if (!readItem(item, at))
                return false;
        }
    }
    return true;
}

// Runs the same validation as build but leaves the disk untouched. Problems inside the media files
// themselves come to light only when they are packed.
bool CourseBuilder::check(const QString &outlinePath)
{
    return readOutline(outlinePath);
}

// Writes the package and returns false at the first failure, leaving files already written where
// they are. The progress callback may be empty.
bool CourseBuilder::build(const QString &outlinePath, const QString &outDir, const Progress &progress, Layout layout)
{
    if (!readOutline(outlinePath))
        return false;
    // The server layout puts the package where the download servers' addresses point:
    // <outDir>/<lid>/<cid>/, so a folder of such packages can be served as it is.
    QDir out(layout == Layout::Server ? QDir(outDir).filePath(QString::fromLatin1(m_lid.toHex()) + QLatin1Char('/')
                                                               + QString::fromLatin1(m_cid.toHex()))
                                      : outDir);
    // mkpath also creates the missing parent folders, including the two id levels of the server
    // layout.
    if (!out.mkpath(QStringLiteral("data")))
        return fail(outDir, QStringLiteral("cannot create the package folder"));

    for (const QString &picture : qAsConst(m_pictures)) {
        const QString target = out.filePath(QStringLiteral("data/") + picture);
        // QFile::copy refuses to overwrite, so without this a second build into the same folder
        // would fail.
        QFile::remove(target);
        if (!QFile::copy(QDir(m_base).filePath(picture), target))
            return fail(picture, QStringLiteral("cannot copy the picture into %1").arg(out.filePath(QStringLiteral("data"))));
    }

    for (int m = 0; m < m_media.size(); ++m) {
        const Media &media = m_media[m];
        // A reference into the list, so the inserts below change the element that is later written
        // out. The list must not grow inside this loop.
        QJsonObject &element = m_elements[media.dataIndex];
        const QString title = element.value(QStringLiteral("name")).toString();
        if (progress)
            progress(QStringLiteral("packing %1/%2: %3").arg(m + 1).arg(m_media.size()).arg(title));
        QString packError;
        QStringList notes;
        const bool packed = packMedia(media.source, out.filePath(media.out),
                                      media.lowOut.isEmpty() ? QString() : out.filePath(media.lowOut), &packError, &notes);
        // Notes are passed on before the result is tested, so they reach the user even when
        // packing failed.
        if (progress)
            for (const QString &note : notes)
                progress(QStringLiteral("  %1: %2").arg(title, note));
        if (!packed)
            return fail(quoted(title), packError);
        // The figures are measured on the packed output, not on the source, since those are the
        // files the package delivers.
        const qint64 size = QFileInfo(out.filePath(media.out)).size();
        const qint64 lowSize = media.lowOut.isEmpty() ? 0 : QFileInfo(out.filePath(media.lowOut)).size();
        // Sizes are stored as 32-bit integers, so the limit has to be tested before the casts
        // below.
        if (size >= INT_MAX || lowSize >= INT_MAX)
            return fail(quoted(title), QStringLiteral("a media file must stay below 2 GiB"));
        const qint64 duration = mediaDurationMs(out.filePath(media.out));
        if (duration <= 0)
            return fail(quoted(title), QStringLiteral("the packed file has no duration"));
        element.insert(QStringLiteral("size"), QJsonArray{int(size), int(lowSize)});
        // Milliseconds here, whereas text items hold minutes under the same key. Longer durations
        // are capped at INT_MAX.
        element.insert(QStringLiteral("time"), int(qMin<qint64>(duration, INT_MAX)));
        // The player checks each file it completes against these.
        const QByteArray sha = MediaCheck::sha256(out.filePath(media.out));
        const QByteArray lowSha = media.lowOut.isEmpty() ? QByteArray() : MediaCheck::sha256(out.filePath(media.lowOut));
        // An empty hash means the file could not be read. For the low version that counts only if
        // one was made; otherwise its entry stays an empty string.
        if (sha.isEmpty() || (!media.lowOut.isEmpty() && lowSha.isEmpty()))
            return fail(quoted(title), QStringLiteral("cannot read the packed file back"));
        element.insert(QStringLiteral("sha"), QJsonArray{QString::fromLatin1(sha.toHex()), QString::fromLatin1(lowSha.toHex())});
    }

    QJsonArray data;
    for (const QJsonObject &element : qAsConst(m_elements))
        data.append(element);
    const QJsonObject course{{QStringLiteral("lid"), QString::fromLatin1(m_lid.toHex())}, {QStringLiteral("cid"), QString::fromLatin1(m_cid.toHex())},
                             {QStringLiteral("info"), m_info}, {QStringLiteral("data"), data}};
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves an existing course.json as it was. Coming last, the new one appears only after its
    // pictures and media are ready.
    QSaveFile file(out.filePath(QStringLiteral("course.json")));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(course).toJson()) < 0 || !file.commit())
        return fail(out.filePath(QStringLiteral("course.json")), QStringLiteral("cannot write: %1").arg(file.errorString()));
    return true;
}
