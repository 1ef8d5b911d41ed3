// The media library's messages in the engine's log: levels as Qt types, quiet by default,
// a line written in pieces comes out whole, and threads never mix their pieces.
#include "engine/MediaLog.h"
#include "platform/Log.h"

#include "common/LogCapture.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
}

#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <vector>

namespace {

const char *probeName(void *) { return "probe"; }
AVClass makeProbeClass()
{
    AVClass c{};
    c.class_name = "probe";
    c.item_name = probeName;
    c.version = LIBAVUTIL_VERSION_INT;
    return c;
}
const AVClass probeClass = makeProbeClass();
struct Probe {
    const AVClass *cls = &probeClass;
};

QStringList texts(const QVector<LogCapture::Line> &lines)
{
    QStringList found;
    for (const LogCapture::Line &line : lines)
        found << line.text;
    return found;
}

} // namespace

class TestMediaLog : public QObject
{
    Q_OBJECT

private slots:
    void levels_data();
    void levels();
    void libraryLevel_data();
    void libraryLevel();
    void pieces_data();
    void pieces();
    void longLines();
    void threadsKeepTheirPieces();
    void threadsAtOnce();
    void libraryMessage();
};

// Row: the library's level, the rules, the type the line comes out as (-1: not at all).
void TestMediaLog::levels_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("rules");
    QTest::addColumn<int>("type");
    const QString debug = QStringLiteral("corvanta.engine.debug=true");
    const QString info = QStringLiteral("corvanta.engine.info=true");
    QTest::newRow("panic") << AV_LOG_PANIC << QString() << int(QtCriticalMsg);
    QTest::newRow("fatal") << AV_LOG_FATAL << QString() << int(QtCriticalMsg);
    QTest::newRow("error") << AV_LOG_ERROR << QString() << int(QtCriticalMsg);
    QTest::newRow("warning") << AV_LOG_WARNING << QString() << int(QtWarningMsg);
    QTest::newRow("info, quiet") << AV_LOG_INFO << QString() << -1;
    QTest::newRow("info, shown") << AV_LOG_INFO << info << int(QtInfoMsg);
    QTest::newRow("verbose, info rules") << AV_LOG_VERBOSE << info << -1;
    QTest::newRow("verbose, debug rules") << AV_LOG_VERBOSE << debug << int(QtDebugMsg);
    QTest::newRow("debug, quiet") << AV_LOG_DEBUG << QString() << -1;
    QTest::newRow("debug, shown") << AV_LOG_DEBUG << debug << int(QtDebugMsg);
    QTest::newRow("trace, never") << AV_LOG_TRACE << debug << -1;
    QTest::newRow("error, engine off") << AV_LOG_ERROR << QStringLiteral("corvanta.engine=false") << -1;
    QTest::newRow("warning, other category on") << AV_LOG_WARNING << QStringLiteral("corvanta.net.debug=true")
                                                << int(QtWarningMsg);
    // The colour bits some of the library's callers add do not change the level.
    QTest::newRow("coloured warning") << (AV_LOG_WARNING | (3 << 8)) << QString() << int(QtWarningMsg);
}

void TestMediaLog::levels()
{
    QFETCH(int, level);
    QFETCH(QString, rules);
    QFETCH(int, type);
    LogCapture capture(rules);
    MediaLog::install();
    av_log(nullptr, level, "message at %d\n", level & 0xff);
    const QVector<LogCapture::Line> lines = capture.lines();
    if (type < 0) {
        QVERIFY2(lines.isEmpty(), qPrintable(capture.all()));
        return;
    }
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].category, QStringLiteral("corvanta.engine"));
    QCOMPARE(int(lines[0].type), type);
    QCOMPARE(lines[0].text, QStringLiteral("message at %1").arg(level & 0xff));
}

// The library's own level follows the category, so it skips work for lines nobody sees.
void TestMediaLog::libraryLevel_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<int>("level");
    QTest::newRow("default") << QString() << AV_LOG_WARNING;
    QTest::newRow("info") << "corvanta.engine.info=true" << AV_LOG_INFO;
    QTest::newRow("debug") << "corvanta.*.debug=true" << AV_LOG_DEBUG;
    QTest::newRow("only critical") << "corvanta.engine.warning=false" << AV_LOG_ERROR;
    QTest::newRow("off") << "corvanta.engine=false" << AV_LOG_QUIET;
}

void TestMediaLog::libraryLevel()
{
    QFETCH(QString, rules);
    QFETCH(int, level);
    LogCapture capture(rules);
    MediaLog::install();
    QCOMPARE(av_log_get_level(), level);
}

// Pieces as the library sends them, "|" between calls; the lines that come out.
void TestMediaLog::pieces_data()
{
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("one call") << "a b c\n" << QStringList{"[probe @ %p] a b c"};
    QTest::newRow("three pieces") << "a |b |c\n" << QStringList{"[probe @ %p] a b c"};
    QTest::newRow("two lines") << "a\n|b |c\n" << QStringList{"[probe @ %p] a", "[probe @ %p] b c"};
    QTest::newRow("two lines in one call") << "a\nb\n" << QStringList{"[probe @ %p] a\nb"};
    QTest::newRow("carriage return") << "progress 50%\r\n" << QStringList{"[probe @ %p] progress 50%"};
    QTest::newRow("unfinished") << "a |b" << QStringList{};
}

void TestMediaLog::pieces()
{
    QFETCH(QString, sent);
    QFETCH(QStringList, lines);
    LogCapture capture;
    MediaLog::install();
    Probe probe;
    const QString prefix = QStringLiteral("[probe @ %1]").arg(QString::asprintf("%p", static_cast<void *>(&probe)));
    for (const QString &piece : sent.split(QLatin1Char('|')))
        av_log(&probe, AV_LOG_WARNING, "%s", piece.toUtf8().constData());
    QStringList expected;
    for (const QString &line : lines)
        expected << QString(line).replace(QStringLiteral("[probe @ %p]"), prefix);
    QCOMPARE(texts(capture.lines()), expected);
    // An unfinished line stays with this thread; the next newline ends it.
    av_log(&probe, AV_LOG_WARNING, "\n");
    capture.clear();
}

void TestMediaLog::longLines()
{
    LogCapture capture;
    MediaLog::install();
    // One call longer than the library's line: cut, as its own writer cuts it.
    const QByteArray longCall(3000, 'x');
    av_log(nullptr, AV_LOG_WARNING, "%s\n", longCall.constData());
    QCOMPARE(capture.lines().size(), 1);
    QCOMPARE(capture.lines()[0].text, QString(1023, QLatin1Char('x')));
    capture.clear();

    // Pieces that never end their line are written once they pass the limit.
    const QByteArray piece(1000, 'y');
    for (int i = 0; i < 10; ++i)
        av_log(nullptr, AV_LOG_WARNING, "%s", piece.constData());
    av_log(nullptr, AV_LOG_WARNING, "\n");
    const QVector<LogCapture::Line> lines = capture.lines();
    QVERIFY(lines.size() >= 2);
    int total = 0;
    for (const LogCapture::Line &line : lines) {
        QVERIFY(line.text.size() <= MediaLog::lineLimit + 1023);
        QCOMPARE(line.text, QString(line.text.size(), QLatin1Char('y')));
        total += line.text.size();
    }
    QCOMPARE(total, 10000);
}

// Two threads, each writing one line in pieces, their calls interleaved in a fixed order.
void TestMediaLog::threadsKeepTheirPieces()
{
    LogCapture capture;
    MediaLog::install();
    QSemaphore turnA(1), turnB(0);
    auto writer = [](const char *name, QSemaphore &mine, QSemaphore &other) {
        for (int piece = 0; piece < 3; ++piece) {
            mine.acquire();
            av_log(nullptr, AV_LOG_WARNING, piece < 2 ? "%s%d " : "%s%d\n", name, piece);
            other.release();
        }
    };
    QThread *a = QThread::create([&] { writer("a", turnA, turnB); });
    QThread *b = QThread::create([&] { writer("b", turnB, turnA); });
    a->start();
    b->start();
    QVERIFY(a->wait(10000));
    QVERIFY(b->wait(10000));
    delete a;
    delete b;
    QStringList found = texts(capture.lines());
    found.sort();
    QCOMPARE(found, (QStringList{"a0 a1 a2", "b0 b1 b2"}));
}

// Many threads at once, as the library's frame threads write: every line whole.
void TestMediaLog::threadsAtOnce()
{
    LogCapture capture;
    MediaLog::install();
    constexpr int threads = 8, linesEach = 200;
    std::vector<QThread *> running;
    for (int t = 0; t < threads; ++t) {
        running.push_back(QThread::create([t] {
            for (int n = 0; n < linesEach; ++n) {
                av_log(nullptr, AV_LOG_WARNING, "t%d ", t);
                av_log(nullptr, AV_LOG_WARNING, "n%d ", n);
                av_log(nullptr, AV_LOG_WARNING, "end\n");
            }
        }));
        running.back()->start();
    }
    for (QThread *thread : running) {
        QVERIFY(thread->wait(30000));
        delete thread;
    }
    const QStringList found = texts(capture.lines());
    QCOMPARE(found.size(), threads * linesEach);
    const QRegularExpression whole(QStringLiteral("^t(\\d) n(\\d+) end$"));
    QVector<int> next(threads, 0);
    for (const QString &line : found) {
        const QRegularExpressionMatch m = whole.match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));
        const int t = m.captured(1).toInt();
        // Each thread's lines in its own order.
        QCOMPARE(m.captured(2).toInt(), next[t]++);
    }
}

// A message of the library itself, with its own context's name.
void TestMediaLog::libraryMessage()
{
    LogCapture capture;
    MediaLog::install();
    QVERIFY(av_image_check_size(0, 0, 0, nullptr) < 0);
    const QVector<LogCapture::Line> lines = capture.of(QStringLiteral("corvanta.engine"));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].type, QtCriticalMsg);
    QVERIFY2(lines[0].text.contains(QLatin1String("Picture size 0x0 is invalid")), qPrintable(lines[0].text));
    QVERIFY2(lines[0].text.startsWith(QLatin1String("[IMGUTILS @ ")), qPrintable(lines[0].text));
}

QTEST_GUILESS_MAIN(TestMediaLog)
#include "tst_medialog.moc"
