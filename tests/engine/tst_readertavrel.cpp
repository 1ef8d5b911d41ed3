// The stream reader under the real container reader: a tavrel file demuxed through the
// input context while the Downloader fills it must give exactly the packets of the
// complete file, and the playable time must follow the audio index.
#include "ReaderFixture.h"
#include "common/MediaFixtures.h"
#include "engine/MediaSource.h"
#include "engine/TavrelFormat.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <QCryptographicHash>
#include <QTest>

#include <memory>
#include <mutex>

using Fault = TestDownloadServer::Fault;
// QTest columns store their values in QVariant, so both types must be declared before addColumn
// and QFETCH use them.
Q_DECLARE_METATYPE(QVector<Fault>)
Q_DECLARE_METATYPE(Fault)

namespace {
// What two readings of a file are compared by. It holds a hash in place of the payload, so it
// stays valid after the AVPacket is unreferenced or reused.
struct Packet {
    int stream;
    int64_t pts;
    int size;
    QByteArray hash;
    bool operator==(const Packet &o) const { return stream == o.stream && pts == o.pts && size == o.size && hash == o.hash; }
};

Packet describe(const AVPacket *packet)
{
    // fromRawData wraps the payload without copying it; the hash is finished before this returns,
    // while the packet still owns the data.
    return {packet->stream_index, packet->pts, packet->size,
            QCryptographicHash::hash(QByteArray::fromRawData(reinterpret_cast<const char *>(packet->data), packet->size),
                                     QCryptographicHash::Sha1)};
}

struct FormatClose {
    // The call sets the pointer it is given to null, which here is only the deleter's own copy.
    void operator()(AVFormatContext *c) const { avformat_close_input(&c); }
};
struct IoFree {
    void operator()(AVIOContext *io) const
    {
        // avio_context_free leaves the buffer alone, so it is freed first, while io is still
        // valid. It is taken from io because libavformat may have replaced the one passed at
        // allocation.
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
struct PacketFree {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};

// Every packet of a complete file, read by path.
QVector<Packet> packetsOf(const QString &path, QString *error)
{
    AVFormatContext *raw = nullptr;
    const int opened = tavrelOpenFile(&raw, path.toUtf8().constData());
    if (opened < 0) {
        *error = QStringLiteral("open %1").arg(opened);
        return {};
    }
    std::unique_ptr<AVFormatContext, FormatClose> context(raw);
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    QVector<Packet> packets;
    while (av_read_frame(context.get(), packet.get()) >= 0) {
        packets.append(describe(packet.get()));
        av_packet_unref(packet.get());
    }
    return packets;
}

// What the test media look like on disk: a shared copy for the whole run.
struct Media {
    QTemporaryDir dir;
    QString path;
    QByteArray bytes;
    int seconds = 0;
    QString error;

    Media()
    {
        MediaFixtures::Media media;
        media.seconds = 12;
        media.width = 480;
        media.height = 360;
        media.keyInterval = 1; // every picture a keyframe: a file of a few MiB
        seconds = media.seconds;
        path = dir.filePath(QStringLiteral("source.tavrel"));
        error = MediaFixtures::makeTavrel(path, media);
        if (error.isEmpty())
            bytes = ReaderFixture::read(path);
    }
};
} // namespace

class TestReaderTavrel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void completeFileOpensWithoutRequest();
    void streamedPacketsMatch_data();
    void streamedPacketsMatch();

private:
    // Made in initTestCase rather than in a constructor, so that a failure to build the file is
    // reported as a test failure. The tests only read it and the reference afterwards.
    std::unique_ptr<Media> media;
    QVector<Packet> reference;
};

void TestReaderTavrel::initTestCase()
{
    media = std::make_unique<Media>();
    QVERIFY2(media->error.isEmpty(), qPrintable(media->error));
    // Large enough that reading catches up with the download more than once.
    QVERIFY2(media->bytes.size() > 2 * 1048576, qPrintable(QString::number(media->bytes.size())));
    QString error;
    reference = packetsOf(media->path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Guards the later comparisons: two empty or nearly empty lists would match without proving
    // anything.
    QVERIFY(reference.size() > 100);
}

namespace {
// One playback with everything it needs. Members are destroyed in reverse order, so the source
// goes before the flags, file and downloader it was given by reference. Call prepare() first, then
// startDownload() on the source, then play().
struct Opening {
    ReaderFixture fixture;
    std::unique_ptr<TestDownloadServer> server;
    std::unique_ptr<Downloader> downloader;
    QFile file;
    std::atomic<bool> stop{false};
    std::atomic<bool> seekPending{false};
    std::unique_ptr<MediaSource> source;
    QString name = QStringLiteral("0f0e0d0c0b0a090807060504");
    QVector<int> downloads;
    QVector<double> loads;
    std::mutex mutex;

    bool prepare(const QByteArray &bytes, int local)
    {
        // The file is opened only once serve() has succeeded. Unbuffered keeps QFile from holding
        // bytes in a buffer of its own, out of step with what is on disk.
        if (!fixture.serve(name, bytes, local, server, downloader, file)
            || !file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
            return false;
        source = std::make_unique<MediaSource>(*downloader, file, bytes.size(), stop, seekPending);
        source->setCacheMiB(1);
        // A direct connection runs the handler in whichever thread emits, hence the mutex. Queued
        // calls would not arrive in time, since play() runs no event loop before the lists are
        // checked.
        QObject::connect(source.get(), &MediaSource::Downloading, source.get(), [this](int s) {
            std::lock_guard<std::mutex> lock(mutex);
            downloads.append(s);
        }, Qt::DirectConnection);
        QObject::connect(source.get(), &MediaSource::Loading, source.get(), [this](double p) {
            std::lock_guard<std::mutex> lock(mutex);
            loads.append(p);
        }, Qt::DirectConnection);
        return true;
    }

    ~Opening()
    {
        // The flag goes up before the downloader is stopped, and both happen before any member is
        // destroyed. The downloader is still null if prepare() was not called or failed early.
        stop = true;
        if (downloader)
            downloader->stop();
    }

    // Opens the container through the input context, as the decoder does, and reads every
    // packet. Returns an empty string or what failed.
    QString play(QVector<Packet> *packets)
    {
        auto *buffer = static_cast<unsigned char *>(av_malloc(MediaSource::bufferSize));
        // The zero and the null write callback make the context read-only; source comes back to
        // both callbacks as their opaque pointer. If allocation fails the buffer is still ours to
        // free, otherwise IoFree takes it over.
        AVIOContext *rawIo = avio_alloc_context(buffer, MediaSource::bufferSize, 0, source.get(),
                                                &MediaSource::readPacket, nullptr, &MediaSource::seekPacket);
        if (!rawIo) {
            av_free(buffer);
            return QStringLiteral("no input context");
        }
        std::unique_ptr<AVIOContext, IoFree> io(rawIo);
        AVFormatContext *raw = avformat_alloc_context();
        const int opened = tavrelOpenInput(&raw, io.get());
        if (opened < 0)
            return QStringLiteral("open %1").arg(opened);
        // Declared after io and so destroyed before it: closing the input still finds a live
        // AVIOContext.
        std::unique_ptr<AVFormatContext, FormatClose> context(raw);
        // Stream 0 is taken as the sound. The duration is in microseconds and is cut to whole
        // seconds, 12000000 becoming 12. The index is set before availability() and the first
        // read, since playable time is worked out from it.
        source->setAudioIndex(context->streams[0], int(context->duration / AV_TIME_BASE));
        source->availability();
        std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
        for (;;) {
            const int result = av_read_frame(context.get(), packet.get());
            // EAGAIN is neither the end nor an error: nothing was appended, so asking again
            // neither loses nor doubles a packet.
            if (result == AVERROR(EAGAIN))
                continue;
            if (result < 0) {
                try {
                    // An exception cannot pass through the C library, so an error met in a
                    // callback is raised here instead. If there was none, the call returns and the
                    // result alone tells a normal end from a failed read.
                    source->rethrow();
                } catch (const MediaError &error) {
                    return QStringLiteral("error %1").arg(error.code);
                }
                return result == AVERROR_EOF ? QString() : QStringLiteral("read %1").arg(result);
            }
            packets->append(describe(packet.get()));
            av_packet_unref(packet.get());
        }
    }
};
} // namespace

void TestReaderTavrel::completeFileOpensWithoutRequest()
{
    Opening opening;
    // The local length equals the full size, so nothing remains to be fetched.
    QVERIFY(opening.prepare(media->bytes, media->bytes.size()));
    QVERIFY(opening.source->startDownload(opening.name, 0));
    QVector<Packet> packets;
    const QString error = opening.play(&packets);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(packets.size(), reference.size());
    QVERIFY(packets == reference);
    // Exactly one report, already the full 12 seconds: a complete file has no intermediate stages.
    QCOMPARE(opening.downloads, QVector<int>{media->seconds});
    QVERIFY(opening.loads.isEmpty());
    QCOMPARE(opening.server->requestCount(), 0);
}

void TestReaderTavrel::streamedPacketsMatch_data()
{
    // Bytes already on disk before the download starts; script then gives the faults for the first
    // attempts, and rest the behaviour once the script is used up.
    QTest::addColumn<int>("local");
    QTest::addColumn<QVector<Fault>>("script");
    QTest::addColumn<Fault>("rest");
    QTest::newRow("from nothing, trickling") << 0 << QVector<Fault>{} << Fault::trickle(64 * 1024, 15);
    QTest::newRow("from a part, with faults")
        << 700000
        << QVector<Fault>{Fault::cut(300000), Fault::status(404), Fault::stall(100000, 4000), Fault::status(500)}
        << Fault::trickle(128 * 1024, 15);
    // Bytes after the item's end are never taken for media: the last packets read are the
    // file's own.
    QTest::newRow("a body that runs on past the end") << 0 << QVector<Fault>{} << Fault::endless(64 * 1024, 15);
}

void TestReaderTavrel::streamedPacketsMatch()
{
    QFETCH(int, local);
    QFETCH(QVector<Fault>, script);
    QFETCH(Fault, rest);
    Opening opening;
    QVERIFY(opening.prepare(media->bytes, local));
    // Both are set before startDownload(), so that the very first request already meets the
    // script.
    opening.server->setScript(script, TestDownloadServer::ByAttempt);
    opening.server->setDefault(rest);
    // False means that reading cannot begin yet, so the test waits before opening the container.
    if (!opening.source->startDownload(opening.name, 0))
        opening.source->waitUntilReady();
    QVector<Packet> packets;
    const QString error = opening.play(&packets);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(packets.size(), reference.size());
    QVERIFY(packets == reference);
    // Matching packets are not enough: the file on disk must also have no gaps, wrong bytes or
    // surplus after its end.
    QCOMPARE(ReaderFixture::read(opening.fixture.localPath(opening.name)), media->bytes);

    std::lock_guard<std::mutex> lock(opening.mutex);
    QVERIFY(!opening.loads.isEmpty()); // reading caught up with the download
    QVERIFY(!opening.downloads.isEmpty());
    QCOMPARE(opening.downloads.last(), media->seconds);
    // Each report must be greater than the last: 3, 7, 12 passes, while 3, 3, 12 fails on the
    // repeat.
    for (int i = 1; i < opening.downloads.size(); ++i)
        QVERIFY(opening.downloads.at(i) > opening.downloads.at(i - 1));
}

QTEST_GUILESS_MAIN(TestReaderTavrel)
#include "tst_readertavrel.moc"
