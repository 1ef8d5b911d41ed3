// The playback thread on its own: queue limits, whole-period writes paced by the device,
// pictures after their audio, pause, resync and device failures.
#include "engine/Player.h"
#include "engine/audio/CaptureSoundDevice.h"
#include "engine/audio/NullSoundDevice.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <QElapsedTimer>
#include <QtTest>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>


namespace {

// Packed s16 audio whose samples count up from `first`, so order and loss show in the bytes.
AVFrame *audioFrame(int samples, int channels, int &next)
{
    AVFrame *f = av_frame_alloc();
    f->format = 1; // AV_SAMPLE_FMT_S16
    f->nb_samples = samples;
    av_channel_layout_default(&f->ch_layout, channels);
    if (av_frame_get_buffer(f, 0) < 0)
        qFatal("no frame buffer");
    auto *p = reinterpret_cast<qint16 *>(f->data[0]);
    for (int i = 0; i < samples * channels; ++i)
        p[i] = qint16(next++ & 0x7fff);
    return f;
}

AVFrame *videoFrame(int pts)
{
    AVFrame *f = av_frame_alloc();
    f->width = 16;
    f->height = 8;
    f->pts = pts;
    return f;
}

QByteArray bytesOf(int first, int count)
{
    QByteArray b(count * 2, Qt::Uninitialized);
    auto *p = reinterpret_cast<qint16 *>(b.data());
    for (int i = 0; i < count; ++i)
        p[i] = qint16((first + i) & 0x7fff);
    return b;
}

struct Rig {
    std::atomic<bool> stop{false};
    CaptureSoundDevice *sound;
    std::mutex paintMutex;
    QVector<qint64> paintedPts;      // guarded by paintMutex
    QVector<qint64> writtenAtPaint;  // device bytes when each picture came
    QVector<qint64> takenAtPaint;    // audio bytes the player had taken by then
    QList<QList<int>> errors;        // main thread only
    QList<QList<int>> silences;      // Silent reports {on, error}; main thread only
    // Receives the queued reports: reports still posted when the rig goes are dropped with
    // it, not delivered into the next row's rig. Then the player, which goes first.
    QObject reports;
    Player player;

    Rig() : sound(new CaptureSoundDevice), player(std::unique_ptr<SoundDevice>(sound), &stop)
    {
        QObject::connect(&player, &Player::Paint, [this](AVFrame *f) {
            std::lock_guard<std::mutex> lock(paintMutex);
            paintedPts.append(f->pts);
            writtenAtPaint.append(sound->bytesWritten());
            takenAtPaint.append(player.audioBytesTaken());
            av_frame_free(&f);
        });
        QObject::connect(&player, &Player::Error, &reports, [this](int code, int detail, const QString &) {
            errors.append({code, detail});
        }, Qt::QueuedConnection);
        QObject::connect(&player, &Player::Silent, &reports, [this](bool on, int error) {
            silences.append({int(on), error});
        }, Qt::QueuedConnection);
    }
    int painted()
    {
        std::lock_guard<std::mutex> lock(paintMutex);
        return paintedPts.size();
    }
};

// Holds the player's thread inside its Paint receiver until opened, so that a test can act
// while a picture has left the queue and is not yet handed on.
class PaintGate
{
public:
    explicit PaintGate(Player &player)
    {
        QObject::connect(&player, &Player::Paint, [this](AVFrame *) {
            std::unique_lock<std::mutex> lock(mutex);
            ++entered;
            cv.notify_all();
            cv.wait(lock, [this] { return opened; });
        });
    }
    ~PaintGate() { open(); }
    bool waitEntered(int count, int ms)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return entered >= count; });
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        opened = true;
        cv.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable cv;
    int entered = 0;
    bool opened = false;
};

} // namespace

class TestPlayer : public QObject
{
    Q_OBJECT
private slots:
    void passThrough_data();
    void passThrough();
    void pictureAfterItsAudio();
    void pauseBlocksTheQueue();
    void pictureBudget_data();
    void pictureBudget();
    void resyncWhilePaused();
    void stalePictureKeepsResync_data();
    void stalePictureKeepsResync();
    void picturesKeepTheirSpacing();
    void unpacedDeviceHoldsNoPicture();
    void settlesWhenFullOrASecondPlayed();
    void drainWaitsForThePictureInHand();
    void drainWaitsForTheSoundInHand();
    void deviceErrors_data();
    void deviceErrors();
    void openFailure_data();
    void openFailure();
    void stopFreesEverything();
};

void TestPlayer::passThrough_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("samples");
    QTest::newRow("stereo 44.1k, aac-sized frames") << 44100 << 2 << 12 << 1024;
    QTest::newRow("mono 8k, odd frames") << 8000 << 1 << 20 << 333;
    QTest::newRow("stereo 48k, tiny frames") << 48000 << 2 << 60 << 100;
}

void TestPlayer::passThrough()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, frames);
    QFETCH(int, samples);
    Rig rig;
    const QAudioFormat format = pcmFormat(rate, channels);
    rig.player.startPlayback({"default", "Default Output Device"}, format);
    int next = 0;
    for (int i = 0; i < frames; ++i)
        rig.player.append(audioFrame(samples, channels, next));
    const int period = rate / 50 * format.bytesPerFrame();
    const qint64 total = qint64(next) * 2;
    const qint64 whole = total / period * period;
    QTRY_COMPARE_WITH_TIMEOUT(rig.sound->bytesWritten(), whole, 10000);
    rig.player.stopPlayer();
    rig.player.waitForRun();

    QCOMPARE(rig.sound->openedFormat(), format);
    QCOMPARE(rig.sound->requestedBuffer(), rate * format.bytesPerFrame() / 10);
    QCOMPARE(rig.player.period(), period);
    QCOMPARE(rig.sound->captured(), bytesOf(0, int(whole / 2)));
    QVERIFY(rig.errors.isEmpty());
}

void TestPlayer::pictureAfterItsAudio()
{
    Rig rig;
    rig.player.startPlayback({"default", "Default Output Device"}, pcmFormat(8000, 1));
    int next = 0;
    QVector<qint64> audioBefore;
    qint64 appended = 0;
    for (int i = 0; i < 40; ++i) {
        if (i % 4 == 3) {
            audioBefore.append(appended);
            rig.player.append(videoFrame(i));
        } else {
            rig.player.append(audioFrame(160, 1, next));
            appended += 320;
        }
    }
    QTRY_COMPARE_WITH_TIMEOUT(rig.painted(), audioBefore.size(), 10000);
    rig.player.stopPlayer();
    rig.player.waitForRun();
    const int period = rig.player.period();
    for (int k = 0; k < audioBefore.size(); ++k) {
        QCOMPARE(rig.paintedPts.at(k), qint64(4 * k + 3));
        QCOMPARE(rig.takenAtPaint.at(k), audioBefore.at(k));
        // All but the FIFO's remainder of less than one period is on the device.
        QVERIFY2(audioBefore.at(k) - rig.writtenAtPaint.at(k) < period,
                 qPrintable(QStringLiteral("picture %1: %2 of %3 bytes written").arg(k)
                                .arg(rig.writtenAtPaint.at(k)).arg(audioBefore.at(k))));
        QVERIFY(rig.writtenAtPaint.at(k) <= audioBefore.at(k));
    }
}

void TestPlayer::pauseBlocksTheQueue()
{
    Rig rig;
    rig.player.startPlayback({"default", "Default Output Device"}, pcmFormat(8000, 1));
    rig.player.setPlaying(false);
    std::atomic<int> fed{0};
    std::thread feeder([&] {
        int next = 0;
        for (int i = 0; i < 40; ++i) {
            rig.player.append(audioFrame(160, 1, next));
            ++fed;
        }
    });
    QTRY_COMPARE(rig.player.count(), Player::queueLimit + 1);
    QTest::qWait(100);
    QCOMPARE(rig.player.count(), Player::queueLimit + 1);
    QCOMPARE(fed.load(), Player::queueLimit + 1);
    QCOMPARE(rig.sound->bytesWritten(), qint64(0));

    rig.player.setPlaying(true);
    QTRY_COMPARE_WITH_TIMEOUT(fed.load(), 40, 10000);
    feeder.join();
    QTRY_COMPARE_WITH_TIMEOUT(rig.sound->bytesWritten(), qint64(40 * 320), 10000);
    QCOMPARE(rig.sound->captured(), bytesOf(0, 40 * 160));
}

void TestPlayer::pictureBudget_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("held"); // pictures queued when the feeder has to wait
    const qint64 full = 1920 * 1080 * 3 / 2;
    QTest::newRow("full HD: the byte budget") << QSize(1920, 1080) << int(Player::pictureBudget / full + 1);
    QTest::newRow("4K: never fewer than the minimum") << QSize(3840, 2160) << Player::minPictures;
    QTest::newRow("small: the frame limit") << QSize(320, 180) << Player::queueLimit + 1;
}

void TestPlayer::pictureBudget()
{
    QFETCH(QSize, size);
    QFETCH(int, held);
    Rig rig;
    rig.player.startPlayback({"default", "Default Output Device"}, pcmFormat(8000, 1));
    rig.player.setPlaying(false);
    std::atomic<int> fed{0};
    std::thread feeder([&] {
        for (int i = 0; i < 40; ++i) {
            AVFrame *f = av_frame_alloc();
            f->width = size.width();
            f->height = size.height();
            f->format = 0; // AV_PIX_FMT_YUV420P
            f->pts = i;
            if (av_frame_get_buffer(f, 0) < 0)
                qFatal("no picture buffer");
            rig.player.append(f);
            ++fed;
        }
    });
    QTRY_COMPARE(rig.player.count(), held);
    QTest::qWait(100);
    QCOMPARE(rig.player.count(), held);
    QCOMPARE(fed.load(), held);
    rig.player.stopPlayer();
    feeder.join();
}

void TestPlayer::resyncWhilePaused()
{
    Rig rig;
    rig.player.startPlayback({"default", "Default Output Device"}, pcmFormat(8000, 1));
    rig.player.setPlaying(false);
    int next = 0;
    for (int i = 0; i < 3; ++i)
        rig.player.append(audioFrame(160, 1, next));
    rig.player.append(videoFrame(7));
    rig.player.append(audioFrame(160, 1, next));
    rig.player.setResync();
    QTRY_COMPARE(rig.painted(), 1);
    QTRY_VERIFY(!rig.player.isResyncing());
    QTest::qWait(100);
    // The audio before the picture was discarded; the audio after it waits for play.
    QCOMPARE(rig.player.count(), 1);
    QCOMPARE(rig.sound->bytesWritten(), qint64(0));
    QCOMPARE(rig.player.audioBytesTaken(), qint64(0));
    QVERIFY(!rig.player.isPlaying());
    QCOMPARE(rig.paintedPts.at(0), qint64(7));
}

void TestPlayer::stalePictureKeepsResync_data()
{
    QTest::addColumn<bool>("paused");
    QTest::newRow("seek while playing") << false;
    QTest::newRow("seek while paused") << true;
}

void TestPlayer::stalePictureKeepsResync()
{
    // The loop has taken a picture of the old position when a seek clears the queue and
    // asks for a resync: that picture must not end the resync, the seek's own picture does.
    QFETCH(bool, paused);
    Rig rig;
    rig.player.startPlayback({"default", "Default Output Device"}, pcmFormat(8000, 1));
    PaintGate gate(rig.player);
    rig.player.append(videoFrame(1));
    QVERIFY(gate.waitEntered(1, 5000));

    if (paused)
        rig.player.setPlaying(false);
    rig.player.clear();
    rig.player.setResync();
    int next = 0;
    for (int i = 0; i < 3; ++i)
        rig.player.append(audioFrame(160, 1, next)); // ahead of the seek's picture: dropped
    rig.player.append(videoFrame(2));
    rig.player.append(audioFrame(160, 1, next)); // after it: played, or waits for play
    gate.open();

    QTRY_COMPARE_WITH_TIMEOUT(rig.painted(), 2, 5000);
    QTRY_VERIFY(!rig.player.isResyncing());
    if (paused) {
        QTest::qWait(100);
        QCOMPARE(rig.player.count(), 1);
        QCOMPARE(rig.player.audioBytesTaken(), qint64(0));
    } else {
        QTRY_COMPARE(rig.player.audioBytesTaken(), qint64(320));
    }
    std::lock_guard<std::mutex> lock(rig.paintMutex);
    QCOMPARE(rig.paintedPts, (QVector<qint64>{1, 2}));
    QCOMPARE(rig.takenAtPaint.at(1), qint64(0));
}

void TestPlayer::picturesKeepTheirSpacing()
{
    // The device takes its sound in blocks of 60 ms, and a picture follows every 40 ms of
    // sound: pictures become due two at a time, but go out 40 ms apart.
    Rig rig;
    rig.sound->setDrainStepMs(60);
    rig.player.startPlayback({"default", "Default Output Device"}, pcmFormat(8000, 1));
    QElapsedTimer clock;
    clock.start();
    std::mutex timesMutex;
    QVector<qint64> times;
    QObject::connect(&rig.player, &Player::Paint, [&](AVFrame *) {
        std::lock_guard<std::mutex> lock(timesMutex);
        times.append(clock.nsecsElapsed() / 1000000);
    });
    std::thread feeder([&] {
        int next = 0;
        for (int i = 0; i < 20; ++i) {
            rig.player.append(audioFrame(160, 1, next));
            rig.player.append(audioFrame(160, 1, next));
            rig.player.append(videoFrame(i));
        }
    });
    QTRY_COMPARE_WITH_TIMEOUT(rig.painted(), 20, 10000);
    feeder.join();
    std::lock_guard<std::mutex> lock(timesMutex);
    // A player thread that the machine let run late may catch up by less than the spacing
    // (holding a picture never lets the device run dry), so a few short gaps are the
    // scheduler's; pictures released in pairs make half of them short.
    QVector<qint64> gaps;
    QStringList shortGaps;
    for (int i = 2; i < times.size(); ++i) {
        gaps.append(times[i] - times[i - 1]);
        if (gaps.last() < 30)
            shortGaps << QStringLiteral("picture %1 came %2 ms after the one before").arg(i).arg(gaps.last());
    }
    QVERIFY2(shortGaps.size() <= 3, qPrintable(shortGaps.join(QStringLiteral("; "))));
    std::sort(gaps.begin(), gaps.end());
    QVERIFY2(gaps.at(gaps.size() / 2) >= 35, qPrintable(QStringLiteral("median gap %1 ms").arg(gaps.at(gaps.size() / 2))));
    // And never ahead of the sound before it.
    for (int k = 0; k < rig.paintedPts.size(); ++k)
        QCOMPARE(rig.takenAtPaint.at(k), qint64(640) * (k + 1));
}

void TestPlayer::unpacedDeviceHoldsNoPicture()
{
    // A device without a clock (the benchmark's) keeps no sound to play: a picture is never
    // held for the sound before it, or 50 pictures a 40 ms of sound apart would take 2 s.
    std::atomic<bool> stop{false};
    Player player(std::make_unique<NullSoundDevice>(), &stop);
    std::atomic<int> painted{0};
    QObject::connect(&player, &Player::Paint, [&](AVFrame *f) {
        av_frame_free(&f);
        ++painted;
    });
    player.startPlayback({"default", "Default Output Device"}, pcmFormat(8000, 1));
    QElapsedTimer clock;
    clock.start();
    std::thread feeder([&] {
        int next = 0;
        for (int i = 0; i < 50; ++i) {
            player.append(audioFrame(160, 1, next));
            player.append(audioFrame(160, 1, next));
            player.append(videoFrame(i));
        }
    });
    QTRY_COMPARE_WITH_TIMEOUT(painted.load(), 50, 10000);
    const qint64 ms = clock.elapsed();
    feeder.join();
    player.stopPlayer();
    player.waitForRun();
    QVERIFY2(ms < 1000, qPrintable(QString::number(ms)));
}

void TestPlayer::settlesWhenFullOrASecondPlayed()
{
    Rig rig;
    rig.player.startPlayback({"default", "Default Output Device"}, pcmFormat(8000, 1));
    rig.player.setPlaying(false);
    QVERIFY(!rig.player.isSettled());
    int next = 0;
    for (int i = 0; i < Player::queueLimit; ++i)
        rig.player.append(audioFrame(160, 1, next));
    QVERIFY(!rig.player.isSettled()); // one short of full
    rig.player.append(audioFrame(160, 1, next));
    QVERIFY(rig.player.isSettled());
    // A clear (a seek) starts over.
    rig.player.clear();
    QVERIFY(!rig.player.isSettled());
    // A second of sound on the device settles it too, with the queue never full.
    rig.player.setPlaying(true);
    for (int i = 0; i < 49; ++i) {
        rig.player.append(audioFrame(160, 1, next));
        QTRY_VERIFY(rig.player.count() < 5);
    }
    QTRY_COMPARE(rig.sound->bytesWritten(), qint64(49 * 320)); // the cleared sound never went out
    QVERIFY(!rig.player.isSettled()); // 0.98 s since the clear
    rig.player.append(audioFrame(160, 1, next));
    QTRY_VERIFY(rig.player.isSettled());
}

void TestPlayer::drainWaitsForThePictureInHand()
{
    Rig rig;
    rig.player.startPlayback({"default", "Default Output Device"}, pcmFormat(8000, 1));
    PaintGate gate(rig.player);
    rig.player.append(videoFrame(5));
    QVERIFY(gate.waitEntered(1, 5000));
    QCOMPARE(rig.player.count(), 0);

    std::atomic<bool> drained{false};
    std::thread waiter([&] {
        rig.player.drainWait();
        drained = true;
    });
    QTest::qWait(200);
    const bool early = drained;
    gate.open();
    QTRY_VERIFY(drained.load());
    waiter.join();
    QVERIFY2(!early, "the drain ended while the last picture was still on its way");
}

void TestPlayer::drainWaitsForTheSoundInHand()
{
    // One frame of half a second against a device that holds a tenth: its sound goes out
    // over several hundred milliseconds after it left the queue.
    Rig rig;
    rig.player.startPlayback({"default", "Default Output Device"}, pcmFormat(8000, 1));
    int next = 0;
    rig.player.append(audioFrame(4000, 1, next));
    QTRY_COMPARE(rig.player.count(), 0);
    rig.player.drainWait();
    const qint64 written = rig.sound->bytesWritten();
    QCOMPARE(written, qint64(8000) / rig.player.period() * rig.player.period());
}

void TestPlayer::deviceErrors_data()
{
    QTest::addColumn<QAudio::Error>("error");
    QTest::addColumn<bool>("stall");
    QTest::addColumn<int>("detail"); // the silent run's error; 0 = stays on the device
    QTest::newRow("input/output") << QAudio::IOError << false << 2;
    QTest::newRow("fatal") << QAudio::FatalError << false << 4;
    QTest::newRow("takes nothing more") << QAudio::NoError << true << 2;
    QTest::newRow("underrun") << QAudio::UnderrunError << false << 0;
}

void TestPlayer::deviceErrors()
{
    QFETCH(QAudio::Error, error);
    QFETCH(bool, stall);
    QFETCH(int, detail);
    Rig rig;
    if (stall)
        rig.sound->stallAfter(640);
    else
        rig.sound->failAfter(640, error);
    // 30 frames of 20 ms at 8 kHz: 0.6 s, 9600 bytes, in whole periods of 320 bytes.
    const qint64 total = 30 * 320;
    QElapsedTimer clock;
    clock.start();
    rig.player.startPlayback({"default", "Default Output Device"}, pcmFormat(8000, 1));
    int next = 0;
    std::thread feeder([&] {
        for (int i = 0; i < 30; ++i)
            rig.player.append(audioFrame(160, 1, next));
    });
    feeder.join();
    // Every period goes out, to the device or, once it has gone, to the silent one.
    QTRY_COMPARE_WITH_TIMEOUT(rig.player.audioBytesWritten(), total, 15000);
    const qint64 elapsed = clock.elapsed();
    QTest::qWait(50);
    QVERIFY(rig.errors.isEmpty());
    QVERIFY(!rig.stop.load());
    QVERIFY(rig.player.isRunningLoop());
    QVERIFY(!rig.silences.isEmpty());
    QCOMPARE(rig.silences.first(), (QList<int>{0, 0}));
    if (detail == 0) {
        QCOMPARE(rig.silences.size(), 1);
        QCOMPARE(rig.sound->bytesWritten(), total);
        QVERIFY(!rig.player.isSilent());
        return;
    }
    QCOMPARE(rig.silences.size(), 2);
    QCOMPARE(rig.silences.last(), (QList<int>{1, detail}));
    QVERIFY(rig.player.isSilent());
    QVERIFY(rig.sound->bytesWritten() >= 640 && rig.sound->bytesWritten() < total);
    // The rest is played out at the real rate: 8960 bytes at 16000 a second, less the
    // tenth of a second the silent buffer takes at once.
    QVERIFY2(elapsed >= (stall ? Player::stallMs : 400), qPrintable(QString::number(elapsed)));

    // The next run tries the device again.
    rig.player.stopPlayer();
    rig.player.waitForRun();
    rig.sound->failAfter(-1, QAudio::NoError);
    rig.sound->stallAfter(-1);
    rig.player.startPlayback({"default", "Default Output Device"}, pcmFormat(8000, 1));
    for (int i = 0; i < 5; ++i)
        rig.player.append(audioFrame(160, 1, next));
    QTRY_COMPARE_WITH_TIMEOUT(rig.sound->bytesWritten(), qint64(5 * 320), 5000);
    QTRY_COMPARE(rig.silences.size(), 3);
    QCOMPARE(rig.silences.last(), (QList<int>{0, 0}));
    QVERIFY(!rig.player.isSilent());
}

void TestPlayer::openFailure_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("sampleSize");
    QTest::addColumn<bool>("plays"); // silently; otherwise Error 4, 1
    QTest::newRow("the device refuses the format") << QStringLiteral("audio/x-unknown") << 16 << true;
    QTest::newRow("no format at all") << QStringLiteral("audio/pcm") << 0 << false;
}

void TestPlayer::openFailure()
{
    QFETCH(QString, codec);
    QFETCH(int, sampleSize);
    QFETCH(bool, plays);
    Rig rig;
    QAudioFormat bad = pcmFormat(8000, 1);
    bad.setCodec(codec);
    bad.setSampleSize(sampleSize);
    rig.player.startPlayback({"default", "Default Output Device"}, bad);
    int next = 0;
    if (plays) {
        QTRY_COMPARE(rig.silences.size(), 1);
        QCOMPARE(rig.silences.at(0), (QList<int>{1, 1}));
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 20; ++i)
            rig.player.append(audioFrame(160, 1, next));
        QTRY_COMPARE_WITH_TIMEOUT(rig.player.audioBytesWritten(), qint64(20 * 320), 5000);
        // 0.4 s of sound, of which the silent buffer takes a tenth at once.
        QVERIFY2(clock.elapsed() >= 250, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(rig.sound->bytesWritten(), qint64(0));
        QVERIFY(rig.errors.isEmpty());
        QVERIFY(!rig.stop.load());
        return;
    }
    QTRY_COMPARE(rig.errors.size(), 1);
    QCOMPARE(rig.errors.at(0), (QList<int>{4, 1}));
    QVERIFY(rig.stop.load());
    rig.player.append(audioFrame(160, 1, next)); // freed at once: the player has stopped
    QCOMPARE(rig.player.count(), 0);
}

void TestPlayer::stopFreesEverything()
{
    Rig rig;
    rig.player.startPlayback({"default", "Default Output Device"}, pcmFormat(8000, 1));
    rig.player.setPlaying(false);
    int next = 0;
    for (int i = 0; i < 10; ++i)
        rig.player.append(i % 3 ? audioFrame(160, 1, next) : videoFrame(i));
    QCOMPARE(rig.player.count(), 10);
    rig.player.stopPlayer();
    rig.player.waitForRun();
    QCOMPARE(rig.player.count(), 0);
    QVERIFY(rig.player.isPlaying()); // a stop leaves the flag on, so no waiter sleeps on it
    rig.player.append(videoFrame(99));
    QCOMPARE(rig.player.count(), 0);
    QCOMPARE(rig.painted(), 0);
}

QTEST_GUILESS_MAIN(TestPlayer)
#include "tst_player.moc"
