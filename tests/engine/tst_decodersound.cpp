// What reaches the sound device: volume and amplification, channel and sample format
// choice, speed, and device failures, measured on a generated 440 Hz tone.
#include "DecoderRig.h"

#include "common/MediaFixtures.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {
const char monoId[] = "111111111111111111111111";
const char stereoId[] = "222222222222222222222222";

// Root mean square of the middle of a capture, as a fraction of full scale; the ends are
// left out (encoder priming, the filters starting up).
double rms(const QByteArray &data, const QAudioFormat &format)
{
    const int bytes = format.sampleSize() / 8;
    const int frames = data.size() / format.bytesPerFrame();
    // Integer division leaves out a fifth at each end, so a two-second capture of 88200 frames is
    // measured from frame 17640 up to 70560. The loop then counts single samples, not frames, so
    // channels weigh equally and their number does not change the result.
    const int from = frames / 5, to = frames - frames / 5;
    double sum = 0;
    int n = 0;
    for (int i = from * format.channelCount(); i < to * format.channelCount(); ++i) {
        const char *p = data.constData() + qint64(i) * bytes;
        double v = 0;
        // Float has to be tested before the sizes: a float sample is four bytes too and would
        // otherwise be read as a 32-bit integer.
        if (format.sampleType() == QAudioFormat::Float)
            v = *reinterpret_cast<const float *>(p);
        else if (bytes == 2)
            v = *reinterpret_cast<const qint16 *>(p) / 32768.0;
        else if (bytes == 4)
            v = *reinterpret_cast<const qint32 *>(p) / 2147483648.0;
        else
            v = (quint8(*p) - 128) / 128.0;
        sum += v * v;
        ++n;
    }
    // An empty capture gives 0, which the checks against a reference then treat as silence.
    return n ? std::sqrt(sum / n) : 0.0;
}

} // namespace

// initTestCase() generates a mono and a stereo file and measures each once. The level tests
// compare with those two figures, so they depend on that first run, while each test drives a rig
// of its own.
class TestDecoderSound : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void amplitude_data();
    void amplitude();
    void format_data();
    void format();
    void speedShortensSound_data();
    void speedShortensSound();
    void deviceFailure_data();
    void deviceFailure();

private:
    QString path(const char *id) const { return dir.filePath(QString::fromLatin1(id) + QStringLiteral(".tavrel")); }
    // Plays a whole file; returns false when it did not end.
    bool playThrough(DecoderRig &rig, const char *id, const Decoder::Options &options = DecoderRig::quiet());

    QTemporaryDir dir;
    double reference = 0;       // the mono tone's level at volume 1, no amplification
    double stereoReference = 0; // the stereo tone's (the fixture spreads the tone at -3 dB)
};

void TestDecoderSound::initTestCase()
{
    QVERIFY(dir.isValid());
    MediaFixtures::Media media;
    media.video = false;
    media.seconds = 2;
    QString error = MediaFixtures::makeTavrel(path(monoId), media);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    media.channels = 2;
    error = MediaFixtures::makeTavrel(path(stereoId), media);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // The reference run leaves volume, rate and amplification alone, so the tests measure ratios
    // and need not know how loud the generated tone is.
    DecoderRig rig;
    QVERIFY(playThrough(rig, monoId));
    reference = rms(rig.sound->captured(), rig.sound->openedFormat());
    // The tolerances are fractions of the reference. With a reference of 0 they would shrink to 0
    // as well, and a decoder that produced only silence would pass every ratio check.
    QVERIFY2(reference > 0.02, qPrintable(QString::number(reference)));
    DecoderRig stereo;
    QVERIFY(playThrough(stereo, stereoId));
    // Were the stereo file opened with one channel, its level would be that of a mix, and no
    // longer a reference for two channels.
    QCOMPARE(stereo.sound->openedFormat().channelCount(), 2);
    stereoReference = rms(stereo.sound->captured(), stereo.sound->openedFormat());
    QVERIFY2(stereoReference > 0.02, qPrintable(QString::number(stereoReference)));
}

// Plays until the end is reported, an error comes or 20 seconds pass. The loop waits with qWait so
// that the event loop keeps running.
bool TestDecoderSound::playThrough(DecoderRig &rig, const char *id, const Decoder::Options &options)
{
    rig.setFile(path(id));
    rig.play(options);
    QElapsedTimer t;
    t.start();
    while (!rig.has(Event::Playing, -2) && rig.count(Event::Error) == 0 && t.elapsed() < 20000)
        QTest::qWait(20);
    // The end is noted before stopping, so events from the stop cannot count as one. stopAndWait()
    // stands first in the return expression and so also runs when the file did not end.
    const bool ended = rig.has(Event::Playing, -2);
    return rig.stopAndWait() && ended;
}

// The expected ratio is volume * (aamp + 1): a quarter volume with aamp 3 gives 0.25 * 4 = 1, the
// reference level again.
void TestDecoderSound::amplitude_data()
{
    QTest::addColumn<double>("volume");
    QTest::addColumn<int>("aamp");
    QTest::addColumn<double>("ratio");
    QTest::newRow("half volume") << 0.5 << 0 << 0.5;
    QTest::newRow("aamp 1 doubles") << 1.0 << 1 << 2.0;
    QTest::newRow("quarter volume, aamp 3") << 0.25 << 3 << 1.0;
    QTest::newRow("silent") << 0.0 << 2 << 0.0;
}

void TestDecoderSound::amplitude()
{
    QFETCH(double, volume);
    QFETCH(int, aamp);
    QFETCH(double, ratio);
    DecoderRig rig;
    rig.decoder.setVolume(volume);
    Decoder::Options options = DecoderRig::quiet();
    options.aamp = aamp;
    QVERIFY(playThrough(rig, monoId, options));
    const double level = rms(rig.sound->captured(), rig.sound->openedFormat());
    // The margin is tied to the reference and not to the expected level, which leaves the silent
    // row a margin above zero. For the doubled level it amounts to 1.5 %.
    QVERIFY2(qAbs(level - ratio * reference) <= 0.03 * reference,
             qPrintable(QStringLiteral("%1 against %2").arg(level).arg(ratio * reference)));
}

// The columns up to prefType go in, the last three are what the device must be opened with. A
// named sample format wins over the device's preference, Auto answers a 24-bit preference with 16
// bits, and a mono item opens one channel although the device prefers two.
void TestDecoderSound::format_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("sample");
    QTest::addColumn<int>("mono");
    QTest::addColumn<int>("prefSize");
    QTest::addColumn<QAudioFormat::SampleType>("prefType");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("size");
    QTest::addColumn<QAudioFormat::SampleType>("type");

    const auto S = QAudioFormat::SignedInt, F = QAudioFormat::Float, U = QAudioFormat::UnSignedInt;
    QTest::newRow("stereo item") << stereoId << "Auto" << 0 << 16 << S << 2 << 16 << S;
    QTest::newRow("mono setting") << stereoId << "Auto" << 1 << 16 << S << 1 << 16 << S;
    QTest::newRow("Int32 on a 16-bit device") << monoId << "Int32" << 0 << 16 << S << 1 << 32 << S;
    QTest::newRow("Auto with 24-bit preference") << monoId << "Auto" << 0 << 24 << S << 1 << 16 << S;
    QTest::newRow("Float") << monoId << "Float" << 0 << 16 << S << 1 << 32 << F;
    QTest::newRow("UInt8") << monoId << "UInt8" << 0 << 16 << S << 1 << 8 << U;
}

void TestDecoderSound::format()
{
    QFETCH(QString, id);
    QFETCH(QString, sample);
    QFETCH(int, mono);
    QFETCH(int, prefSize);
    QFETCH(QAudioFormat::SampleType, prefType);
    DecoderRig rig;
    rig.sound->setPreferredFormat(pcmFormat(44100, 2, prefSize, prefType));
    Decoder::Options options = DecoderRig::quiet();
    options.audio.sample = sample;
    options.audio.mono = mono;
    QVERIFY(playThrough(rig, id.toLatin1().constData(), options));
    const QAudioFormat opened = rig.sound->openedFormat();
    // QTEST compares with the column of that name in the current row, so these three need no
    // QFETCH.
    QTEST(opened.channelCount(), "channels");
    QTEST(opened.sampleSize(), "size");
    QTEST(opened.sampleType(), "type");
    // The bytes are really in that format: the tone keeps its level. (u8 loses precision.)
    const double level = rms(rig.sound->captured(), opened);
    // The stereo item is held to the stereo level even when it is mixed to mono: the mix has to
    // average the two equal channels, since adding them would double the level.
    const double expected = id == QLatin1String(stereoId) ? stereoReference : reference;
    QVERIFY2(qAbs(level - expected) <= 0.06 * expected,
             qPrintable(QStringLiteral("%1 against %2").arg(level).arg(expected)));
}

void TestDecoderSound::speedShortensSound_data()
{
    QTest::addColumn<double>("rate");
    QTest::newRow("1.0") << 1.0;
    QTest::newRow("2.0") << 2.0;
    QTest::newRow("1.5") << 1.5;
}

void TestDecoderSound::speedShortensSound()
{
    QFETCH(double, rate);
    DecoderRig rig;
    rig.decoder.setRate(rate);
    QVERIFY(playThrough(rig, monoId));
    // Counted in sound time as the device took it, not in waiting time: at rate 1.5 the two
    // seconds must come out as about 1.33.
    const double seconds = rig.sound->secondsWritten();
    // Two seconds of sound; the FIFO holds back less than one period (20 ms).
    QVERIFY2(qAbs(seconds - 2.0 / rate) < 0.06, qPrintable(QString::number(seconds)));
}

// The detail codes follow the numbers of QAudio::Error. A device that takes nothing more is
// reported like an input/output error (2), a missing one like a failed opening (1). An underrun is
// no failure, and playback stays on the device.
void TestDecoderSound::deviceFailure_data()
{
    QTest::addColumn<QAudio::Error>("error");
    QTest::addColumn<bool>("stall");
    QTest::addColumn<bool>("noDevice");
    QTest::addColumn<int>("detail"); // the silent run's error; 0: plays on the device
    QTest::newRow("input/output error") << QAudio::IOError << false << false << 2;
    QTest::newRow("fatal error") << QAudio::FatalError << false << false << 4;
    QTest::newRow("takes nothing more") << QAudio::NoError << true << false << 2;
    QTest::newRow("underrun") << QAudio::UnderrunError << false << false << 0;
    QTest::newRow("no device at all") << QAudio::NoError << false << true << 1;
}

void TestDecoderSound::deviceFailure()
{
    QFETCH(QAudio::Error, error);
    QFETCH(bool, stall);
    QFETCH(bool, noDevice);
    QFETCH(int, detail);
    DecoderRig rig;
    // Kept before the list may be emptied, because the last part of the test puts the device back.
    const QVector<SoundOutputInfo> outputs = rig.sound->outputs();
    if (noDevice) {
        rig.sound->setOutputs({}, -1);
        rig.sound->setPreferredFormat(QAudioFormat());
    } else if (stall) {
        rig.sound->stallAfter(44100); // half a second in
    } else {
        rig.sound->failAfter(44100, error);
    }
    QElapsedTimer clock;
    clock.start();
    QVERIFY(playThrough(rig, monoId));
    const qint64 elapsed = clock.elapsed();
    // Losing the device is reported as a Silent event and never as an Error, and the item still
    // plays to its end.
    QCOMPARE(rig.count(Event::Error), 0);
    QVector<Event> silences;
    for (const Event &e : rig.events())
        if (e.kind == Event::Silent)
            silences.append(e);
    QVERIFY(!silences.isEmpty());
    int reached = -1;
    for (const Event &e : rig.positions())
        reached = qMax(reached, e.a);
    QCOMPARE(reached, 1); // the last second of two
    const QAudioFormat f = rig.decoder.player().outputFormat();
    // This is the player's own count, which goes on while it plays silently; secondsWritten()
    // below is what the device took. For mono 16-bit sound at 44100 Hz, 176400 bytes / 2 / 44100
    // are 2 seconds.
    const double played = double(rig.decoder.player().audioBytesWritten()) / f.bytesPerFrame() / f.sampleRate();
    QVERIFY2(played > 1.9, qPrintable(QString::number(played)));
    if (detail == 0) {
        QCOMPARE(silences.size(), 1);
        QCOMPARE(silences.first().a, 0);
        QVERIFY(rig.sound->secondsWritten() > 1.9);
        return;
    }
    QCOMPARE(silences.last().a, 1);
    QCOMPARE(silences.last().b, detail);
    // The device got at most the half second before the failure, so the rest of the playing time
    // was silent.
    QVERIFY(rig.sound->secondsWritten() < 1.0);
    // Two seconds at the real rate, the silent part included.
    QVERIFY2(elapsed >= 1500 + (stall ? Player::stallMs : 0), qPrintable(QString::number(elapsed)));

    // Once the device is back the next opening plays on it.
    rig.forget();
    // The recorded events are dropped first, so the counts below belong to the second run alone.
    // Each change made for the failure is then taken back, with -1 switching the two limits off.
    rig.sound->setOutputs(outputs, 0);
    rig.sound->setPreferredFormat(pcmFormat(44100, 2));
    rig.sound->failAfter(-1, QAudio::NoError);
    rig.sound->stallAfter(-1);
    QVERIFY(playThrough(rig, monoId));
    QCOMPARE(rig.count(Event::Error), 0);
    QVERIFY(rig.sound->secondsWritten() > 1.9);
    QCOMPARE(rig.count(Event::Silent), 1);
    QVERIFY(!rig.has(Event::Silent, 1));
    QVERIFY(!rig.decoder.player().isSilent());
}

QTEST_GUILESS_MAIN(TestDecoderSound)
#include "tst_decodersound.moc"
