// The packer keeps every picture at its place in sound time: the player shows a picture
// when the sound before it in the table has been played, so the table is the timing.
// Sources whose pictures outlast the sound, variable frame rates, bursts of pictures and
// pictures faster than the sound's packets, packed by the tool and read back.
#include "PackRig.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace PackRig;

class TestPackTiming : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        av_log_set_level(AV_LOG_QUIET);
    }

    void keepsEveryPictureInItsPlace_data()
    {
        QTest::addColumn<QString>("pictures");  // lavfi picture source, numbered
        QTest::addColumn<QStringList>("sound"); // ffmpeg options of the sound input
        QTest::addColumn<QStringList>("codecs"); // ffmpeg output options
        QTest::addColumn<bool>("soundEncoded"); // the packed sound is AAC encoded by the packer
        QTest::addColumn<bool>("copied");       // the packed video is the source's
        QTest::addColumn<bool>("everyPicture"); // no picture may be left out
        QTest::addColumn<QString>("note");      // a line the tool must write; "" = none at all

        const QStringList h264aac{"-c:v", "libx264", "-preset", "ultrafast", "-bf", "0", "-c:a", "aac"};
        const QStringList h264pcm{"-c:v", "libx264", "-preset", "ultrafast", "-bf", "0", "-c:a", "pcm_s16le"};
        const QString steady = QStringLiteral("color=c=black:s=32x32:r=25:d=4");
        // 200 pictures a second thinned to gaps of 40, 60 and 100 ms; timestamps in milliseconds.
        const QString varying = QStringLiteral("color=c=black:s=32x32:r=200:d=2,"
                                               "select='eq(mod(n\\,40)\\,0)+eq(mod(n\\,40)\\,8)+eq(mod(n\\,40)\\,20)'");
        const QStringList vfr{"-fps_mode", "vfr", "-enc_time_base", "1:1000"};
        const QStringList sine2s{"-f", "lavfi", "-i", "sine=sample_rate=44100:duration=2"};

        QTest::newRow("pictures outlast copied AAC")
            << steady << sine2s << h264aac << false << true << true << "of silence added";
        QTest::newRow("pictures outlast encoded sound")
            << steady << sine2s << h264pcm << true << true << true << "of silence added";
        // The AAC encoder makes no silence of the main profile's kind: the sound is encoded.
        QTest::newRow("pictures outlast main-profile AAC")
            << steady << sine2s << (h264aac + QStringList{"-profile:a", "aac_main"})
            << true << true << true << "the sound is encoded again";
        QTest::newRow("variable frame rate")
            << varying << sine2s << (h264aac + vfr) << false << true << true << "";
        QTest::newRow("a burst of pictures 5 ms apart")
            << (varying + QStringLiteral("+between(n\\,200\\,204)")) << sine2s
            << (h264aac + vfr) << false << false << false << "encoded again with at most one picture per packet";
        // 16 kHz sound comes in packets of 64 ms; 50 pictures a second are too many.
        QTest::newRow("more pictures than sound packets")
            << "color=c=black:s=32x32:r=50:d=2" << QStringList{"-f", "lavfi", "-i", "sine=sample_rate=16000:duration=2"}
            << h264aac << false << false << false << "pictures left out";
        // Two pictures come before the sound, where there is one place only.
        QTest::newRow("sound starting after the pictures")
            << "color=c=black:s=32x32:r=25:d=2" << (QStringList{"-itsoffset", "0.1"} + sine2s) << h264aac << false << false
            << false << "encoded again";
    }

    void keepsEveryPictureInItsPlace()
    {
        QFETCH(QString, pictures);
        QFETCH(QStringList, sound);
        QFETCH(QStringList, codecs);
        QFETCH(bool, soundEncoded);
        QFETCH(bool, copied);
        QFETCH(bool, everyPicture);
        QFETCH(QString, note);
        const QString input = m_dir.filePath(QStringLiteral("%1.mkv").arg(QTest::currentDataTag()));
        const QString output = m_dir.filePath(QStringLiteral("%1.tavrel").arg(QTest::currentDataTag()));
        const QString made = ffmpeg(QStringList{"-f", "lavfi", "-i", pictures + numbered()} + sound + codecs, input);
        QVERIFY2(made.isEmpty(), qPrintable(made));
        Source source;
        QVERIFY(readSource(input, &source));

        const Run packed = run(QStringLiteral(TAVREL_PACK), {input, output});
        QVERIFY2(packed.status == 0, packed.err.constData());
        const QStringList said = notes(packed.err);
        if (note.isEmpty())
            QVERIFY2(said.isEmpty(), qPrintable(said.join(QLatin1Char('\n'))));
        else
            QVERIFY2(said.filter(note).size() == 1, qPrintable(said.join(QLatin1Char('\n'))));
        // "…: N audio packets (copied|encoded), M video packets (copied|encoded)"
        QCOMPARE(packed.out.trimmed().endsWith("(copied)"), copied);

        Packed file;
        QVERIFY(readPacked(output, &file));
        QVERIFY(file.audioPackets > 0);
        QCOMPARE(file.pictures.size(), file.videoPts.size());
        const double packet = 1024e6 / file.sampleRate;       // one audio packet, microseconds
        const double stretch = double(file.duration) / (file.audioPackets * packet); // header clock / sound clock
        // Where the sound of source time t plays: AAC encoders put one packet of priming first.
        const int64_t origin = source.soundStart - (soundEncoded ? int64_t(packet) : 0);

        int64_t previousPts = -1;
        for (int i = 0; i < file.pictures.size(); ++i) {
            const int number = file.pictures[i];
            QVERIFY2(number < source.pictures.size(), qPrintable(QString::number(number)));
            QVERIFY2(file.videoPts[i] > previousPts, qPrintable(QStringLiteral("picture %1 shares or goes back in time").arg(i)));
            previousPts = file.videoPts[i];
            // A picture before the sound can only wait for it.
            const double due = std::max(0.0, double(source.pictures[number] - origin));
            const double place = file.audioBefore[i] * packet;
            QVERIFY2(std::fabs(place - due) <= packet + 1,
                     qPrintable(QStringLiteral("picture %1 (source %2) plays at %3 us of sound instead of %4 us")
                                    .arg(i).arg(number).arg(place).arg(due)));
            QVERIFY2(std::fabs(double(file.videoPts[i]) - due * stretch) <= packet * stretch + 1,
                     qPrintable(QStringLiteral("picture %1 has timestamp %2 for %3").arg(i).arg(file.videoPts[i]).arg(due)));
        }

        // Which pictures were kept: all, or all but some that the next kept one replaces
        // within one audio packet; the last one always.
        QVERIFY(!file.pictures.isEmpty());
        QCOMPARE(file.pictures.last(), source.pictures.size() - 1);
        if (everyPicture) {
            QCOMPARE(file.pictures.size(), source.pictures.size());
        } else {
            QVERIFY(file.pictures.size() < source.pictures.size());
            int kept = 0;
            for (int n = 0; n < source.pictures.size(); ++n) {
                if (file.pictures[kept] == n) {
                    ++kept;
                    continue;
                }
                const double replaced = std::max<int64_t>(0, source.pictures[file.pictures[kept]] - origin)
                                        - std::max<int64_t>(0, source.pictures[n] - origin);
                QVERIFY2(replaced < packet,
                         qPrintable(QStringLiteral("source picture %1 is missing for too long").arg(n)));
            }
        }

        // The sound plays until the last picture has had its time, and the header says so.
        const int64_t length = source.picturesEnd - origin;
        QVERIFY2(double(file.soundSamples) * 1e6 / file.sampleRate >= double(length),
                 qPrintable(QStringLiteral("%1 samples for %2 us").arg(file.soundSamples).arg(length)));
        QVERIFY2(std::llabs(file.duration - length) <= 500000 + int64_t(packet),
                 qPrintable(QStringLiteral("duration %1 us for %2 us of pictures").arg(file.duration).arg(length)));
        QCOMPARE(file.width, 32);
    }
};

QTEST_GUILESS_MAIN(TestPackTiming)
#include "tst_packtiming.moc"
