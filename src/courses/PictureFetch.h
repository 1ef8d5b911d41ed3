// The pictures a course's documents name, fetched from the home server into the course's
// picture folder (the sub-folder "data" of its storage folder) when the course opens.
//
// A picture is fetched once and then served from the folder: a name whose file exists is
// ready at once and not requested. Each reply's body goes to a temporary file in the picture
// folder that is renamed into place only after the reply ended without a network error, so an
// interrupted fetch never leaves a half picture under the real name and the next open asks
// again. A name that is not a plain file name (empty, ".", "..", holding a separator or a
// drive colon) is skipped: never requested, written or read.
//
// User-interface thread only: requests go through the home server's web client and replies
// arrive as events of that thread.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class HomeServer;

class PictureFetch : public QObject {
    Q_OBJECT
public:
    // `server` must outlive this object.
    explicit PictureFetch(HomeServer *server, QObject *parent = nullptr);

    // The picture folder of a storage folder: its sub-folder "data".
    static QString pictureFolder(const QString &storageFolder);
    // True for a name that stays inside the folder it is joined to.
    static bool plainName(const QString &name);
    // The names the data document asks for, in fetch order: walking every object element,
    // first its "items" array (chapters, exam questions), then its "img", then the strings of
    // its "imgs". Nothing is de-duplicated; empty and unsafe names are kept, fetch skips them.
    static QStringList names(const QJsonArray &data);

    // Called once per name when the picture is there or its fetch has ended. `name` is the
    // name to show, or empty when there is none (empty or unsafe name); `ready` says whether
    // the file exists in the picture folder now.
    using Done = std::function<void(const QString &name, bool ready)>;

    // One picture into `folder` (a picture folder). `done` runs at once when nothing is
    // requested, otherwise when the reply ends; it is dropped if `context` goes first.
    void fetch(const QString &folder, const QString &name, QObject *context = nullptr, Done done = {});
    // Everything a course opening fetches, all requests at once: the info document's "img"
    // (its continuation `coursePicture` hands the course picture to the media area), then
    // the names of the data document.
    void fetchPictures(const QString &storageFolder, const QJsonObject &info, const QJsonArray &data,
                       QObject *context = nullptr, Done coursePicture = {});
    // The data document's pictures alone (the course controller's Images step).
    void fetchImages(const QString &storageFolder, const QJsonArray &data);

    // Requests that have not ended yet.
    int inFlight() const { return m_inFlight; }

signals:
    // A request for `name` in `folder` ended; `written` tells whether the picture was stored.
    void fetched(const QString &folder, const QString &name, bool written);
    // The last request in flight has ended.
    void idle();

private:
    static void walk(const QJsonArray &array, QStringList &names);
    static bool store(const QString &path, const QByteArray &body);

    // User-interface thread only; replies arrive there, so no guard is needed.
    HomeServer *m_server; // not owned
    int m_inFlight = 0;   // raised by fetch, lowered by each finished reply
};
