// Turns a publisher's course outline into a course package: course.json beside the
// media files (normal and low-complexity tavrel files) and the picture folder "data".
//
// The outline (JSON, paths relative to the outline's folder):
//   {"lid"?, "cid"?, "name", "desc"?, "picture"?,
//    "segments": [{"name", "desc"?, "items": [
//       {"type": "video"|"audio", "name", "desc"?, "source", "id"?, "picture"?, "low"?: bool,
//        "hosts"?: [server numbers 0-9], "chapters"?: [{"name", "time": start second}]},
//       {"type": "text", "name", "desc"?, "html", "pictures"?: [file names], "minutes"?, "id"?},
//       {"type": "exam", "name", "desc"?, "mark", "time"?, "wait"?, "preq"?, "online"?, "id"?,
//        "questions": [{"text", "picture"?, "options": [1 to 4 texts, the first correct]}]}]}]}
// The whole outline is checked before anything is written; a fault names its entry.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QString>
#include <functional>

class CourseBuilder {
public:
    using Progress = std::function<void(const QString &)>;

    // Package: course.json, media and "data" straight in outDir. Server: the same under
    // outDir/<lid>/<cid>/, the download servers' address layout (docs/publishing.md).
    enum class Layout { Package, Server };

    // Builds the package into outDir (created if needed). False with a message naming the
    // faulty entry in error(); a package is complete only when this returns true. Every
    // media element gets "sha": the SHA-256 of its normal and its low file ("" = none).
    bool build(const QString &outlinePath, const QString &outDir, const Progress &progress = {},
               Layout layout = Layout::Package);
    QString error() const { return m_error; }

    // Only checks the outline: true when build() would accept it.
    bool check(const QString &outlinePath);

private:
    struct Media {
        QString source, out, lowOut;
        int dataIndex = -1; // element of data that receives size, cdn and time
    };

    bool fail(const QString &where, const QString &what);
    bool readOutline(const QString &outlinePath);
    bool readItem(const QJsonObject &item, const QString &where);
    bool pictureName(const QJsonValue &value, const QString &where, const QString &key, QString *name);
    QByteArray identifier(const QJsonObject &item, const QString &where, bool *ok);

    QString m_error;
    QString m_base;                 // folder of the outline
    QByteArray m_lid, m_cid;
    QJsonObject m_info;
    QList<QJsonObject> m_elements;  // data elements in order
    QList<Media> m_media;
    QStringList m_pictures;         // file names to copy into "data"
    QSet<QByteArray> m_ids;
};
