// The picture fetch against a loopback HTTPS home server whose certificate is made here and
// trusted by this process alone.
#include "courses/PictureFetch.h"
#include "store/HomeServer.h"
#include "store/HomeTestServer.h"

#include "resources/BuildSettings.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

// Runs PictureFetch against a local HTTPS server whose default reply names the requested picture,
// then checks which requests arrived and which files were written. initTestCase makes the
// certificate and points the process at the server through the environment, and init gives each
// test a new storage folder, HomeServer and PictureFetch while the server itself is shared. A
// typical test starts a fetch, waits for the fetched or idle signal, and compares the
// continuation's arguments, requestedNames() and entries(). Tests that need another answer replace
// the replier after init has run, and the next init puts the default back. The tests of names and
// plainName need no network.
QJsonArray array(const char *json) { return QJsonDocument::fromJson(json).array(); }

// A file that cannot be opened reads as "<missing>", so a failed comparison tells an absent file
// from one that is there but empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// m_dir and m_server last as long as the test object, while the three pointers are renewed for
// each test. Members are destroyed in reverse order, so m_fetch goes before the m_home it was
// given, and m_storage before the m_dir that contains it.
class TestPictures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void names_data();
    void names();
    void plainNames_data();
    void plainNames();

    void presentNotRequested();
    void fetchWrites();
    void failedFetchWritesNothing_data();
    void failedFetchWritesNothing();
    void unsafeNames();
    void allAtOnce();
    void missingFolder();
    void continuationDroppedWithContext();

private:
    // Worked out at each call, because m_storage changes with each test; it may be used only
    // between init and cleanup.
    QString pictures() const { return PictureFetch::pictureFolder(m_storage->path()); }
    QStringList requestedNames() const;
    // The picture folder's entries, hidden ones too, so a left-over temporary file shows.
    QStringList entries() const;

    QTemporaryDir m_dir;
    QString m_cert, m_key;
    HomeTestServer m_server;
    QSet<QString> m_failing; // names the server answers with 404
    std::unique_ptr<QTemporaryDir> m_storage;
    std::unique_ptr<HomeServer> m_home;
    std::unique_ptr<PictureFetch> m_fetch;
};

// The steps depend on each other: the certificate must exist before its path goes into the
// environment, and the host is asked of the server once it has started. An empty string from
// trustExtraAuthorities is the result that counts as success.
void TestPictures::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString error;
    QVERIFY2(HomeTestServer::makeCertificate(m_dir.path(), "home", &m_cert, &m_key, &error), qPrintable(error));
    qputenv("CORVANTA_CA_CERTS", m_cert.toLocal8Bit());
    QCOMPARE(HomeServer::trustExtraAuthorities(), QString());
    QVERIFY(m_server.start(m_cert, m_key));
    qputenv("CORVANTA_HOME_HOST", m_server.host().toLatin1());
}

void TestPictures::init()
{
    // A test that stopped the server and ended early leaves it down. Starting it again on its old
    // port keeps the host that initTestCase put in the environment valid.
    if (!m_server.listening())
        QVERIFY(m_server.start(m_cert, m_key, m_server.port()));
    m_failing.clear();
    m_server.clearRequests();
    // The replier looks in m_failing when a request comes in, so a test can add a name after init
    // and still get a 404 for it.
    m_server.setReplier([this](const HomeTestServer::Request &request) {
        HomeTestServer::Reply reply;
        // The target is still percent-encoded and carries the query: "/img/b%20c.png?p=1" gives
        // the path "/img/b c.png", the name "b c.png" and the body "picture b c.png".
        const QString path = QUrl::fromPercentEncoding(request.target.left(request.target.indexOf('?')));
        const QString name = path.mid(QStringLiteral("/img/").size());
        reply.status = m_failing.contains(name) ? 404 : 200;
        reply.body = "picture " + name.toUtf8();
        return reply;
    });
    // The storage folder lies inside m_dir, so a name that climbs two levels from the picture
    // folder still ends in a folder the tests own and can look into.
    m_storage.reset(new QTemporaryDir(m_dir.filePath("course-XXXXXX")));
    QVERIFY(m_storage->isValid());
    // The picture folder has to be made here, since a fetch does not create it; missingFolder
    // checks just that.
    QVERIFY(QDir(m_storage->path()).mkdir("data"));
    m_home.reset(new HomeServer);
    m_fetch.reset(new PictureFetch(m_home.get()));
}

// PictureFetch was given a bare pointer to the HomeServer, so it goes first. The storage folder is
// removed last, when the fetch that writes into it is gone.
void TestPictures::cleanup()
{
    m_fetch.reset();
    m_home.reset();
    m_storage.reset();
}

// The list is sorted because parallel requests arrive in no fixed order. A request with a wrong
// method or query is kept as a "<bad request ...>" entry, so the comparison fails and shows the
// target.
QStringList TestPictures::requestedNames() const
{
    QStringList names;
    for (const auto &request : m_server.requests()) {
        const QByteArray target = request.target;
        // Without a '?', indexOf gives -1 and mid(0) returns the whole target, which cannot equal
        // the expected query, so such a request is listed as bad.
        const QByteArray query = target.mid(target.indexOf('?') + 1);
        // Every picture address keeps the home address's query.
        if (request.method != "GET" || query != "p=1&v=33&u=" + QByteArray(Build::publisherId))
            names.append(QStringLiteral("<bad request %1>").arg(QString::fromLatin1(target)));
        else
            names.append(QUrl::fromPercentEncoding(target.left(target.indexOf('?'))));
    }
    names.sort();
    return names;
}

QStringList TestPictures::entries() const
{
    // A folder that does not exist also gives an empty list, so an empty result alone does not
    // prove that the folder is there.
    return QDir(pictures()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The rows fix the order of the walk: for an element, the names of its items come first, at any
// depth, then its own img, then its imgs.
void TestPictures::names_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("empty") << QByteArray("[]") << QStringList();
    QTest::newRow("media picture") << QByteArray(R"([{"type":"aud","img":"a.png"}])") << QStringList{"a.png"};
    QTest::newRow("items first, then img, then imgs")
        << QByteArray(R"([{"img":"own.png","imgs":["i1.png","i2.png"],"items":[{"img":"q1.png"},{"img":"q2.png"}]}])")
        << QStringList{"q1.png", "q2.png", "own.png", "i1.png", "i2.png"};
    QTest::newRow("nested items")
        << QByteArray(R"([{"items":[{"items":[{"img":"deep.png"}],"img":"mid.png"}],"img":"top.png"},{"img":"next.png"}])")
        << QStringList{"deep.png", "mid.png", "top.png", "next.png"};
    QTest::newRow("duplicates kept") << QByteArray(R"([{"img":"a.png"},{"imgs":["a.png","a.png"]}])")
                                     << QStringList{"a.png", "a.png", "a.png"};
    // A nested array is not entered, so inner.png is missing from the result. In imgs only strings
    // count, and an items value that is not an array is passed over.
    QTest::newRow("non-objects and non-strings skipped")
        << QByteArray(R"([1,"x.png",[{"img":"inner.png"}],{"imgs":["s.png",3,null,{"img":"o.png"}]},{"items":"nope"}])")
        << QStringList{"s.png"};
    // An img key gives an entry whatever its type: 5 and "" both yield an empty name, which
    // plainName refuses.
    QTest::newRow("img present but not a string reads empty")
        << QByteArray(R"([{"img":5},{"img":""},{"img":"b.png"}])") << QStringList{"", "", "b.png"};
    QTest::newRow("text page pictures") << QByteArray(R"([{"type":"txt","imgs":["t1.jpg","t2.webp"]}])")
                                        << QStringList{"t1.jpg", "t2.webp"};
}

void TestPictures::names()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, expected);
    const QJsonDocument document = QJsonDocument::fromJson(data);
    // A mistyped row would parse to a null document with an empty array, and could then pass where
    // an empty list is expected.
    QVERIFY(document.isArray());
    QCOMPARE(PictureFetch::names(document.array()), expected);
}

// A plain name is one that can only mean a file directly in the folder. Dots are refused only when
// they are the whole name or part of a path, so "..x" passes and "../x" does not.
void TestPictures::plainNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("plain") << "a.png" << true;
    QTest::newRow("space") << "a b.png" << true;
    QTest::newRow("dots inside") << "..x" << true;
    QTest::newRow("dots at end") << "x.." << true;
    QTest::newRow("question mark") << "x?y.png" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("parent") << "../x" << false;
    QTest::newRow("sub folder") << "a/b" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("backslash parent") << "..\\x" << false;
    QTest::newRow("drive") << "C:x.png" << false;
    // The length is given because the literal would otherwise end at the zero character and leave
    // "a", which is plain.
    QTest::newRow("nul") << QString::fromLatin1("a\0b", 3) << false;
}

void TestPictures::plainNames()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(PictureFetch::plainName(name), plain);
}

void TestPictures::presentNotRequested()
{
    QFile present(QDir(pictures()).filePath("a.png"));
    QVERIFY(present.open(QIODevice::WriteOnly));
    present.write("old");
    present.close();

    int calls = 0;
    QString doneName;
    bool doneReady = false;
    m_fetch->fetch(pictures(), "a.png", nullptr, [&](const QString &name, bool ready) {
        ++calls;
        doneName = name;
        doneReady = ready;
    });
    // Ready at once: the continuation has already run and nothing is in flight.
    QCOMPARE(calls, 1);
    QCOMPARE(doneName, QStringLiteral("a.png"));
    QVERIFY(doneReady);
    QCOMPARE(m_fetch->inFlight(), 0);

    // A later request must be the only one the server sees.
    QSignalSpy idle(m_fetch.get(), &PictureFetch::idle);
    // That a.png is not requested cannot be waited for. Fetching b.png gives an event to wait on,
    // and a request for a.png would stand beside it in the list.
    m_fetch->fetch(pictures(), "b.png");
    QVERIFY(idle.wait(10000));
    QCOMPARE(requestedNames(), QStringList{"/img/b.png"});
    QCOMPARE(readFile(present.fileName()), QByteArray("old"));
}

void TestPictures::fetchWrites()
{
    QSignalSpy fetched(m_fetch.get(), &PictureFetch::fetched);
    int calls = 0;
    bool doneReady = false;
    m_fetch->fetch(pictures(), "b c.png", nullptr, [&](const QString &name, bool ready) {
        // A failed comparison here leaves only the lambda, before calls is raised, so the wait for
        // calls further down fails too.
        QCOMPARE(name, QStringLiteral("b c.png"));
        ++calls;
        doneReady = ready;
    });
    // The answer needs the event loop, which has not run since fetch was called, so the
    // continuation must still be waiting.
    QCOMPARE(calls, 0);
    QCOMPARE(m_fetch->inFlight(), 1);
    QVERIFY(fetched.wait(10000));
    QCOMPARE(fetched.first().at(1).toString(), QStringLiteral("b c.png"));
    QVERIFY(fetched.first().at(2).toBool());
    // The spy may see the signal before the continuation has run, so the continuation gets a wait
    // of its own.
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 5000);
    QVERIFY(doneReady);
    QCOMPARE(requestedNames(), QStringList{"/img/b c.png"});
    QCOMPARE(readFile(QDir(pictures()).filePath("b c.png")), QByteArray("picture b c.png"));
    QCOMPARE(entries(), QStringList{"b c.png"});
}

void TestPictures::failedFetchWritesNothing_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("404") << "404";
    QTest::newRow("302") << "302";
    QTest::newRow("server down") << "down";
    QTest::newRow("reply cut short") << "truncated";
    QTest::newRow("reply that never ends") << "endless";
    QTest::newRow("one byte over the limit") << "over";
}

void TestPictures::failedFetchWritesNothing()
{
    QFETCH(QString, failure);
    if (failure == "404")
        m_failing.insert("p.png");
    else if (failure == "down")
        m_server.stop();
    else if (failure == "302")
        m_server.setReplier([](const HomeTestServer::Request &) {
            HomeTestServer::Reply reply;
            // The redirect has a body, so a fetch that overlooked the status would have something
            // to write and leave a file.
            reply.status = 302;
            reply.headers.append(qMakePair(QByteArray("Location"), QByteArray("/login")));
            reply.body = "<html>moved</html>";
            return reply;
        });
    else if (failure == "endless")
        m_server.setReplier([](const HomeTestServer::Request &) {
            HomeTestServer::Reply reply;
            reply.body = "\x89PNG";
            // 2 << 30 is 2147483648, one more than a 32-bit int holds, hence the qint64.
            reply.endless = qint64(2) << 30;
            return reply;
        });
    else if (failure == "over")
        m_server.setReplier([](const HomeTestServer::Request &) {
            HomeTestServer::Reply reply;
            reply.body = QByteArray(int(HomeServer::ReplyLimit::picture) + 1, 'p');
            return reply;
        });
    else
        m_server.setReplier([](const HomeTestServer::Request &) {
            HomeTestServer::Reply reply;
            reply.body = "half a pic";
            reply.truncated = true;
            return reply;
        });

    QSignalSpy fetched(m_fetch.get(), &PictureFetch::fetched);
    // doneReady starts as true, the opposite of what is expected, so the check below cannot pass
    // on its starting value.
    bool called = false, doneReady = true;
    m_fetch->fetch(pictures(), "p.png", nullptr, [&](const QString &, bool ready) {
        called = true;
        doneReady = ready;
    });
    QVERIFY(fetched.wait(10000));
    QVERIFY(!fetched.first().at(2).toBool());
    QTRY_VERIFY_WITH_TIMEOUT(called, 5000);
    QVERIFY(!doneReady);
    QCOMPARE(entries(), QStringList());
    // An answer past the limit was abandoned while it arrived.
    QVERIFY2(m_server.endlessSent() < 64 * 1024 * 1024, qPrintable(QString::number(m_server.endlessSent())));

    // The next opening asks again, and this time the picture arrives.
    if (!m_server.listening())
        QVERIFY(m_server.start(m_cert, m_key, m_server.port()));
    m_failing.clear();
    // init puts the default replier back and clears the request log, so the list below holds only
    // the second request. It also replaces the folder and the PictureFetch, which is why a new spy
    // is made after it.
    init();
    QSignalSpy again(m_fetch.get(), &PictureFetch::fetched);
    m_fetch->fetch(pictures(), "p.png");
    QVERIFY(again.wait(10000));
    QVERIFY(again.first().at(2).toBool());
    QCOMPARE(requestedNames(), QStringList{"/img/p.png"});
    QCOMPARE(readFile(QDir(pictures()).filePath("p.png")), QByteArray("picture p.png"));
}

void TestPictures::unsafeNames()
{
    // Files an escaping name would reach: they must be neither read nor overwritten.
    const QString outside = QDir(m_storage->path()).filePath("x");
    // From the picture folder, "../x" leads to this file in the storage folder. Its content shows
    // whether anything wrote over it.
    QFile bait(outside);
    QVERIFY(bait.open(QIODevice::WriteOnly));
    bait.write("keep");
    bait.close();
    // With the folder "a" in place, "a/b" could really be written, so its absence later comes from
    // refusing the name.
    QVERIFY(QDir(pictures()).mkdir("a"));

    const QJsonObject info{{"img", "../x"}};
    // ok.png stands after the refused names and before the nested one, so refusing a name must not
    // end the walk.
    const QJsonArray data = array(R"([{"imgs":["../x","a/b","/abs.png","..","a\\b",""]},{"img":"ok.png"},
                                      {"items":[{"img":"../../y"}]}])");
    QSignalSpy idle(m_fetch.get(), &PictureFetch::idle);
    int calls = 0;
    QString doneName = "unset";
    bool doneReady = true;
    m_fetch->fetchPictures(m_storage->path(), info, data, nullptr, [&](const QString &name, bool ready) {
        ++calls;
        doneName = name;
        doneReady = ready;
    });
    // The course picture's continuation runs at once with nothing to show.
    QCOMPARE(calls, 1);
    QCOMPARE(doneName, QString());
    QVERIFY(!doneReady);
    QCOMPARE(m_fetch->inFlight(), 1);
    QVERIFY(idle.wait(10000));
    QCOMPARE(requestedNames(), QStringList{"/img/ok.png"});
    QCOMPARE(readFile(outside), QByteArray("keep"));
    QCOMPARE(entries(), (QStringList{"a", "ok.png"}));
    QVERIFY(QDir(QDir(pictures()).filePath("a")).isEmpty());
    QVERIFY(!QFile::exists("/abs.png"));
    // "../../y" climbs from the picture folder past the storage folder into m_dir.
    QVERIFY(!QFile::exists(QDir(m_dir.path()).filePath("y")));
}

void TestPictures::allAtOnce()
{
    // The file is left empty: being there is enough for have.png not to be requested.
    QFile present(QDir(pictures()).filePath("have.png"));
    QVERIFY(present.open(QIODevice::WriteOnly));
    present.close();
    // Replies wait until every request is in: none of them may wait for another's reply.
    m_server.setReplier([](const HomeTestServer::Request &request) {
        HomeTestServer::Reply reply;
        // The body repeats the requested path, so a file's content shows which request filled it.
        reply.body = request.target.left(request.target.indexOf('?'));
        return reply;
    });
    m_server.hold();
    const QJsonObject info{{"img", "course.png"}};
    const QJsonArray data = array(R"([{"type":"seg"},{"type":"vid","img":"v.png","items":[{"name":"c","time":3}]},
                                      {"type":"exm","items":[{"img":"q.png"},{"img":"have.png"}]},
                                      {"type":"txt","imgs":["t1.png","t2.png"]}])");
    QSignalSpy fetched(m_fetch.get(), &PictureFetch::fetched);
    QSignalSpy idle(m_fetch.get(), &PictureFetch::idle);
    QStringList continuation;
    m_fetch->fetchPictures(m_storage->path(), info, data, nullptr, [&](const QString &name, bool ready) {
        continuation << name << (ready ? "ready" : "missing");
    });
    // The five are course.png, v.png, q.png, t1.png and t2.png. have.png is on disk, and the
    // chapter has no img.
    QCOMPARE(m_fetch->inFlight(), 5);
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requests().size(), 5, 10000);
    QCOMPARE(fetched.count(), 0);
    m_server.release();
    QVERIFY(idle.wait(10000));
    QCOMPARE(fetched.count(), 5);
    QCOMPARE(requestedNames(), (QStringList{"/img/course.png", "/img/q.png", "/img/t1.png", "/img/t2.png", "/img/v.png"}));
    // The lambda adds two strings per call, so a call for any other picture would lengthen the
    // list.
    QCOMPARE(continuation, (QStringList{"course.png", "ready"}));
    QCOMPARE(readFile(QDir(pictures()).filePath("t2.png")), QByteArray("/img/t2.png"));
    QCOMPARE(entries(), (QStringList{"course.png", "have.png", "q.png", "t1.png", "t2.png", "v.png"}));
}

// A fetch into a folder that is gone must report failure and must not bring the folder back, nor
// leave a file beside it.
void TestPictures::missingFolder()
{
    QVERIFY(QDir(pictures()).removeRecursively());
    QSignalSpy fetched(m_fetch.get(), &PictureFetch::fetched);
    m_fetch->fetchImages(m_storage->path(), array(R"([{"img":"a.png"}])"));
    QVERIFY(fetched.wait(10000));
    QVERIFY(!fetched.first().at(2).toBool());
    QVERIFY(!QFileInfo::exists(pictures()));
    QCOMPARE(QDir(m_storage->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestPictures::continuationDroppedWithContext()
{
    int calls = 0;
    auto *context = new QObject;
    QSignalSpy fetched(m_fetch.get(), &PictureFetch::fetched);
    m_fetch->fetch(pictures(), "c.png", context, [&](const QString &, bool) { ++calls; });
    delete context;
    QVERIFY(fetched.wait(10000));
    // One more turn of the loop gives a continuation queued behind the signal the chance to run,
    // so the zero below is not just read too early.
    QCoreApplication::processEvents();
    QCOMPARE(calls, 0);
    // Only the continuation is tied to the context; the picture is still written.
    QCOMPARE(readFile(QDir(pictures()).filePath("c.png")), QByteArray("picture c.png"));
}

// Network and signals need only an event loop, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestPictures)
#include "tst_pictures.moc"
