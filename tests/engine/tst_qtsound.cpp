// The product's sound output: Qt Multimedia in push mode on the machine's default device
// (the PulseAudio null sink that scripts/test.sh starts).
#include "DecoderRig.h"

#include "common/MediaFixtures.h"
#include "engine/audio/QtSoundDevice.h"

#include <QTemporaryDir>
#include <QtTest>

// Checks sound output in three steps: the device list, raw pushes of silence, then a whole Decoder
// playing a generated file. The tests share no state, and each opens the default device anew. The
// last two measure elapsed time as well as bytes, because a device that swallowed data at once
// would pass on byte counts alone.
class TestQtSound : public QObject
{
    Q_OBJECT
private slots:
    void defaultDeviceIsListed();
    void pushModeIsPaced();
    void decoderPlaysThrough();
};

void TestQtSound::defaultDeviceIsListed()
{
    QtSoundDevice sound;
    const SoundOutputInfo fallback = sound.defaultOutput();
    QVERIFY2(!fallback.name.isEmpty(), "no sound output: is the sound server running (corvanta_start_sound)?");
    QVERIFY(sound.outputs().contains(fallback));
    const QAudioFormat f = sound.preferredFormat(fallback);
    QVERIFY(f.sampleRate() > 0 && f.channelCount() > 0);
}

void TestQtSound::pushModeIsPaced()
{
    QtSoundDevice sound;
    const QAudioFormat f = pcmFormat(44100, 2);
    // A tenth of a second in bytes: 44100 frames of 4 bytes (two 16-bit channels) make 176400 a
    // second, so 17640.
    const int tenth = 44100 * 4 / 10;
    QVERIFY(sound.open(sound.defaultOutput(), f, tenth));
    QVERIFY(sound.bufferSize() > 0);
    QVERIFY(sound.periodSize() > 0 && sound.periodSize() <= sound.bufferSize());
    // One second of silence in whole periods takes the device at least most of a second.
    const QByteArray period(sound.periodSize(), '\0');
    qint64 written = 0;
    QElapsedTimer t;
    t.start();
    // The ten-second limit ends the loop if the device stops draining; the check on written then
    // fails instead of the test hanging.
    while (written < 44100 * 4 && t.elapsed() < 10000) {
        if (sound.bytesFree() < period.size()) {
            QThread::msleep(3);
            continue;
        }
        const qint64 n = sound.write(period.constData(), period.size());
        QVERIFY(n >= 0);
        written += n;
    }
    // An underrun is allowed because a late wake-up from the sleep can leave the device briefly
    // without data.
    QCOMPARE(sound.error() == QAudio::NoError || sound.error() == QAudio::UnderrunError, true);
    QVERIFY(written >= 44100 * 4);
    QVERIFY2(t.elapsed() >= 500, qPrintable(QString::number(t.elapsed())));
    sound.close();
}

void TestQtSound::decoderPlaysThrough()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("333333333333333333333333.tavrel"));
    MediaFixtures::Media media;
    media.seconds = 2;
    media.channels = 2;
    const QString error = MediaFixtures::makeTavrel(file, media);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    Decoder decoder; // the platform's own output
    MediaItem item;
    item.id = QByteArray::fromHex("333333333333333333333333");
    item.size = int(QFileInfo(file).size());
    decoder.setCourse(dir.path(), QStringLiteral("/00/00/"));
    QAtomicInt pictures = 0;
    QVector<int> errors;
    bool ended = false;
    // With no context object this runs in the emitting thread, so the counter is atomic. The
    // handler owns the frame and must free it.
    QObject::connect(&decoder, &Decoder::Paint, [&](AVFrame *f) {
        av_frame_free(&f);
        ++pictures;
    });
    QObject::connect(&decoder, &Decoder::Error, this, [&](int code, int detail) { errors << code << detail; });
    QObject::connect(&decoder, &Decoder::Playing, this, [&](int s) { ended = ended || s == -2; });
    Decoder::Options options;
    QElapsedTimer t;
    t.start();
    decoder.play(&item, 0, options);
    QTRY_VERIFY_WITH_TIMEOUT(ended || !errors.isEmpty(), 20000);
    QCOMPARE(errors, QVector<int>());
    const QAudioFormat f = decoder.player().outputFormat();
    // Uses the format actually opened, which may differ from the file's: at 44100 Hz and 4 bytes a
    // frame, 352800 bytes give 2.0 s.
    const double seconds = double(decoder.player().audioBytesWritten()) / f.bytesPerFrame() / f.sampleRate();
    QVERIFY2(seconds > 1.9, qPrintable(QString::number(seconds)));
    QVERIFY(pictures.loadRelaxed() > 40);
    QVERIFY2(t.elapsed() >= 1500, qPrintable(QString::number(t.elapsed()))); // paced by the device
    decoder.stop(true);
}

QTEST_GUILESS_MAIN(TestQtSound)
#include "tst_qtsound.moc"
