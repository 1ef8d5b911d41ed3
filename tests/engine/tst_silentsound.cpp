// The silent device the player falls back on: it must take sound no faster than it would
// be heard, and a pause must not let it bank time.
#include "engine/audio/SilentSoundDevice.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

class TestSilentSound : public QObject
{
    Q_OBJECT
private slots:
    void drainsAtTheRealRate_data();
    void drainsAtTheRealRate();
    void aPauseIsNotBanked();
    void refusesAFormatWithoutSize();
};

void TestSilentSound::drainsAtTheRealRate_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("sampleSize");
    QTest::newRow("8 kHz mono, 16 bits") << 8000 << 1 << 16;
    QTest::newRow("44.1 kHz stereo, 16 bits") << 44100 << 2 << 16;
    QTest::newRow("48 kHz stereo, 32 bits") << 48000 << 2 << 32;
}

void TestSilentSound::drainsAtTheRealRate()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, sampleSize);
    const QAudioFormat f = pcmFormat(rate, channels, sampleSize);
    const int second = f.bytesPerFrame() * rate;
    SilentSoundDevice sound;
    QVERIFY(sound.open(sound.defaultOutput(), f, second / 10));
    QCOMPARE(sound.bufferSize(), second / 10 / f.bytesPerFrame() * f.bytesPerFrame());
    QCOMPARE(sound.periodSize(), rate / 50 * f.bytesPerFrame());
    QCOMPARE(sound.bytesFree(), sound.bufferSize());

    // Eight tenths of a second written in periods, as the player writes.
    const QByteArray period(sound.periodSize(), '\0');
    const qint64 goal = qint64(second) * 8 / 10;
    QElapsedTimer clock;
    clock.start();
    qint64 written = 0;
    qint64 lateMs = -1; // when the buffer was last found over-full
    while (written < goal && clock.elapsed() < 5000) {
        const int free = sound.bytesFree();
        QVERIFY(free >= 0 && free <= sound.bufferSize());
        // What was taken beyond the buffer must have been played by now.
        const qint64 playedByNow = qint64(double(clock.nsecsElapsed()) / 1e9 * second) + sound.bufferSize();
        if (written > playedByNow + period.size())
            lateMs = clock.elapsed();
        if (free < period.size()) {
            QThread::msleep(3);
            continue;
        }
        QCOMPARE(sound.write(period.constData(), period.size()), qint64(period.size()));
        written += period.size();
    }
    QVERIFY(written >= goal);
    QCOMPARE(sound.bytesWritten(), written);
    QVERIFY2(lateMs < 0, qPrintable(QStringLiteral("took sound faster than real time at %1 ms").arg(lateMs)));
    // The buffer holds a tenth: the rest took at least that long to play.
    QVERIFY2(clock.elapsed() >= 650, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(sound.error(), QAudio::NoError);
    sound.close();
    QCOMPARE(sound.bytesFree(), 0);
    QCOMPARE(sound.write(period.constData(), period.size()), qint64(-1));
}

void TestSilentSound::aPauseIsNotBanked()
{
    const QAudioFormat f = pcmFormat(8000, 1);
    SilentSoundDevice sound;
    QVERIFY(sound.open(sound.defaultOutput(), f, 1600));
    const QByteArray full(sound.bufferSize(), '\0');
    QElapsedTimer sinceFull;
    sinceFull.start();
    QCOMPARE(sound.write(full.constData(), full.size()), qint64(full.size()));
    // Full: it takes no more than what has played since (a byte every 62 us at this rate).
    const qint64 more = sound.write(full.constData(), full.size());
    QVERIFY2(more <= qint64(double(sinceFull.nsecsElapsed()) / 1e9 * 16000) + 2, qPrintable(QString::number(more)));
    QThread::msleep(400); // runs dry after a tenth, then waits
    QCOMPARE(sound.bytesPlayed(), qint64(full.size()) + more);
    QCOMPARE(sound.bytesFree(), sound.bufferSize());
    // After the pause the clock starts again: a full buffer is full, not half played.
    QCOMPARE(sound.write(full.constData(), full.size()), qint64(full.size()));
    QVERIFY2(sound.bytesFree() < sound.bufferSize() / 2, qPrintable(QString::number(sound.bytesFree())));
}

void TestSilentSound::refusesAFormatWithoutSize()
{
    SilentSoundDevice sound;
    QAudioFormat f = pcmFormat(8000, 1);
    f.setSampleSize(0);
    QVERIFY(!sound.open(sound.defaultOutput(), f, 1600));
    QCOMPARE(sound.error(), QAudio::OpenError);
    QCOMPARE(sound.bytesFree(), 0);
}

QTEST_GUILESS_MAIN(TestSilentSound)
#include "tst_silentsound.moc"
