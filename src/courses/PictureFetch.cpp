/*
 * Collects the picture names of a course's documents and stores each picture that is not yet in
 * the folder. A fetch ends at once for an unusable name or an existing file; otherwise it starts a
 * request, and the reply's end writes the file, lowers the count of open requests and then tells
 * the listeners. Bodies are written through a temporary file, so the existence of a file is enough
 * to know that its picture is complete.
 */
#include "courses/PictureFetch.h"

#include "store/HomeServer.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonValue>
#include <QNetworkReply>
#include <QSaveFile>

PictureFetch::PictureFetch(HomeServer *server, QObject *parent) : QObject(parent), m_server(server) {}

QString PictureFetch::pictureFolder(const QString &storageFolder)
{
    return QDir(storageFolder).filePath(QStringLiteral("data"));
}

bool PictureFetch::plainName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // ':' would name a drive or a stream on Windows; NUL ends the name at the system call.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() == 0)
            return false;
    }
    return true;
}

QStringList PictureFetch::names(const QJsonArray &data)
{
    QStringList names;
    walk(data, names);
    return names;
}

void PictureFetch::walk(const QJsonArray &array, QStringList &names)
{
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            continue;
        const QJsonObject object = element.toObject();
        const QJsonValue items = object.value(QLatin1String("items"));
        if (items.isArray())
            walk(items.toArray(), names);
        // A value that is not a string becomes an empty name here, which fetch skips.
        if (object.contains(QLatin1String("img")))
            names.append(object.value(QLatin1String("img")).toString());
        const QJsonValue imgs = object.value(QLatin1String("imgs"));
        if (imgs.isArray()) {
            for (const QJsonValue &name : imgs.toArray()) {
                if (name.isString())
                    names.append(name.toString());
            }
        }
    }
}

void PictureFetch::fetch(const QString &folder, const QString &name, QObject *context, Done done)
{
    // This check must come before the name is joined to the folder or put into an address, since
    // names come from the course document.
    if (!plainName(name)) {
        if (done)
            done(QString(), false);
        return;
    }
    const QString path = QDir(folder).filePath(name);
    // The file is looked for at the time of the call, so a name listed twice is requested twice
    // while its first reply is still out; the later one replaces the file.
    if (QFileInfo::exists(path)) {
        if (done)
            done(name, true);
        return;
    }

    QNetworkReply *reply = m_server->get(HomeServer::address(QStringLiteral("img/") + name), HomeServer::ReplyLimit::picture);
    ++m_inFlight;
    connect(reply, &QNetworkReply::finished, this, [this, reply, folder, name, path] {
        const bool written = HomeServer::accepted(reply) && store(path, reply->readAll());
        // Lowered before the signals go out: a listener of `fetched` that starts another request
        // raises the count again, and `idle` then waits for that one too.
        --m_inFlight;
        emit fetched(folder, name, written);
        if (m_inFlight == 0)
            emit idle();
    });
    if (done) {
        // A second connection, so that losing `context` drops the continuation and nothing else.
        connect(reply, &QNetworkReply::finished, context ? context : this,
                [done = std::move(done), name, path] { done(name, QFileInfo::exists(path)); });
    }
}

void PictureFetch::fetchPictures(const QString &storageFolder, const QJsonObject &info, const QJsonArray &data,
                                 QObject *context, Done coursePicture)
{
    const QString folder = pictureFolder(storageFolder);
    fetch(folder, info.value(QLatin1String("img")).toString(), context, std::move(coursePicture));
    fetchImages(storageFolder, data);
}

void PictureFetch::fetchImages(const QString &storageFolder, const QJsonArray &data)
{
    const QString folder = pictureFolder(storageFolder);
    const QStringList all = names(data);
    for (const QString &name : all)
        fetch(folder, name);
}

bool PictureFetch::store(const QString &path, const QByteArray &body)
{
    // QSaveFile writes next to `path` and renames over it on commit; a failure on the way
    // leaves no file under the real name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write, as on a full disk, must not be committed; after cancelWriting, commit
    // discards the temporary file.
    if (file.write(body) != body.size()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}
