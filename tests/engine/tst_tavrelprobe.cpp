// tavrel-probe's output lines, and both tools' command lines.
#include "common/MediaFixtures.h"
#include "tools/tavrel-pack/TavrelWriter.h"
#include "tools/tavrel-probe/TavrelProbe.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
    // Stays -1 when a program did not end normally, which no expected exit status matches.
    int status = -1;
    QList<QByteArray> lines;
    QByteArray err;
};

// Calls the probe's code in this process, which hands back its output, error text and status
// without starting a program.
Run probe(const QStringList &arguments)
{
    Run run;
    QByteArray out;
    run.status = TavrelProbe::run(arguments, &out, &run.err);
    // Text ending in a newline splits into one element too many: "a\n" gives "a" and an empty one.
    // Empty output gives a single empty element. Dropping the last empty element leaves just the
    // printed lines, or none.
    run.lines = out.split('\n');
    if (!run.lines.isEmpty() && run.lines.last().isEmpty())
        run.lines.removeLast();
    return run;
}

// Starts the built program itself, which also covers its main function and its real exit code.
Run tool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    Run run;
    // False after 60 s, and also when the program could not be started. Both give the default Run,
    // with status -1 and no output.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    // After a crash the exit code means nothing, so it is replaced by -1.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.lines = process.readAllStandardOutput().split('\n');
    if (!run.lines.isEmpty() && run.lines.last().isEmpty())
        run.lines.removeLast();
    run.err = process.readAllStandardError();
    return run;
}

// Packet payload sizes of one kind of stream in a media file, in order.
QVector<int> packetSizes(const QString &path, AVMediaType type)
{
    // Stays empty if the file does not open, and the comparison with the probe's packet counts
    // then fails.
    QVector<int> sizes;
    AVFormatContext *ctx = nullptr;
    if (avformat_open_input(&ctx, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return sizes;
    AVPacket *packet = av_packet_alloc();
    while (av_read_frame(ctx, packet) >= 0) {
        // The type is looked up through the stream, so the order of the streams in the file does
        // not matter. Stream information is not searched for, so the container has to declare its
        // streams in its header, as Matroska does.
        if (ctx->streams[packet->stream_index]->codecpar->codec_type == type)
            sizes.append(packet->size);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&ctx);
    return sizes;
}

} // namespace

// initTestCase makes two files that later slots only read. One comes from the real pack tool and
// is compared with its source packet by packet; the other is laid out by hand, so that the result
// of every seek can be worked out on paper. Most slots call the probe in this process; the command
// line tests start the built programs.
class TestTavrelProbe : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_source;  // Matroska source of m_tavrel
    QString m_tavrel;  // packed from the source: H.264 + AAC, 3 s
    QString m_grid;    // written byte by byte, positions known

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        av_log_set_level(AV_LOG_QUIET);
        m_source = m_dir.filePath(QStringLiteral("lesson.mkv"));
        MediaFixtures::Media media;
        media.seconds = 3;
        QString error = MediaFixtures::makeSource(m_source, media);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_tavrel = m_dir.filePath(QStringLiteral("lesson.tavrel"));
        // The packing runs through the command line tool, so a failure there stops all the tests
        // of this class.
        const Run packed = tool(QStringLiteral(TAVREL_PACK), {m_source, m_tavrel});
        QVERIFY2(packed.status == 0, packed.err.constData());

        // K0 a1 a2 a3 a4 K5 a6 a7 a8 a9 K10 a11 a12 a13 a14: twelve audio packets in twelve
        // seconds (D = 1 s, W = 5), a keyframe before every fourth.
        TavrelHeader h;
        // The two counts below must add up to the entries in the table: 12 audio and 3 video make
        // 15.
        h.videoFlag = 1;
        h.durationSeconds = 12;
        h.audioCount = 12;
        h.audioConfig = QByteArray("\x12\x10", 2);
        h.channels = 2;
        h.sampleRate = 48000;
        h.videoCount = 3;
        h.videoConfig = QByteArray("\x01\x42\xc0\x1e", 4);
        h.width = 64;
        h.height = 48;
        // The order of the bytes is the file's layout: the header, then the whole table, then the
        // payloads in table order.
        QByteArray bytes = TavrelLayout::header(h);
        const QByteArray table("KaaaaKaaaaKaaaa");
        // The upper four bits of the entry byte give the size field's width, one byte here; the 2
        // in 0x12 marks a video keyframe. The size 3 counts the flag byte and two payload bytes.
        for (char c : table)
            bytes += TavrelLayout::entry(c == 'K' ? 0x12 : 0x10, 3);
        // The length is given because the data starts with a zero byte, at which the constructor
        // would otherwise stop. That zero is the flag byte.
        for (int i = 0; i < table.size(); ++i)
            bytes += QByteArray("\0pp", 3);
        m_grid = m_dir.filePath(QStringLiteral("grid.tavrel"));
        QFile f(m_grid);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file is closed, and so fully written, when f goes out of scope at the end of this
        // slot.
        QCOMPARE(f.write(bytes), qint64(bytes.size()));
    }

    // Reads the probe's listing line by line and checks it against the source's packets. That
    // works because both streams are copied, so the sizes must agree one by one.
    void printsSummaryAndPackets()
    {
        const Run run = probe({m_tavrel});
        QCOMPARE(run.status, 0);
        QVERIFY(run.err.isEmpty());
        QVERIFY(!run.lines.isEmpty());
        // The pattern runs from ^ to $ and so also fixes the order of the keys and the absence of
        // spaces. Groups 1 to 5 are the duration and the sound, groups 6 to 9 the video.
        static const QRegularExpression summary(QStringLiteral(
            "^\\{\"duration_us\":(\\d+),\"streams\":\\[\\{\"type\":\"audio\",\"packets\":(\\d+),\"sample_rate\":(\\d+),"
            "\"channels\":(\\d+),\"extradata\":(\\d+)\\},\\{\"type\":\"video\",\"packets\":(\\d+),\"width\":(\\d+),"
            "\"height\":(\\d+),\"extradata\":(\\d+)\\}\\]\\}$"));
        const QRegularExpressionMatch m = summary.match(QString::fromUtf8(run.lines[0]));
        QVERIFY2(m.hasMatch(), run.lines[0].constData());
        const qint64 duration = m.captured(1).toLongLong();
        const int na = m.captured(2).toInt();
        const int nv = m.captured(6).toInt();
        QCOMPARE(duration, qint64(3000000));
        QCOMPARE(m.captured(3).toInt(), 44100);
        QCOMPARE(m.captured(4).toInt(), 1);
        // An AAC configuration takes at least two bytes.
        QVERIFY(m.captured(5).toInt() >= 2);
        QCOMPARE(m.captured(7).toInt(), 160);
        QCOMPARE(m.captured(8).toInt(), 120);
        QVERIFY(m.captured(9).toInt() > 8);

        const QVector<int> audioSizes = packetSizes(m_source, AVMEDIA_TYPE_AUDIO);
        const QVector<int> videoSizes = packetSizes(m_source, AVMEDIA_TYPE_VIDEO);
        QCOMPARE(na, audioSizes.size());
        QCOMPARE(nv, videoSizes.size());
        // One summary line and one line per packet.
        QCOMPARE(run.lines.size(), 1 + na + nv);

        static const QRegularExpression packet(QStringLiteral(
            "^\\{\"pos\":(\\d+),\"stream\":([01]),\"pts\":(\\d+),\"key\":(true|false),\"size\":(\\d+)\\}$"));
        // A whole number, rounded down: 130 packets in 3 s, for example, would give 23076
        // microseconds. The expected timestamps are multiples of this rounded value.
        const qint64 d = duration / na;
        int audio = 0, video = 0, keys = 0;
        QVector<int> pendingVideo; // video lines waiting for the audio packet after them
        for (int i = 1; i < run.lines.size(); ++i) {
            const QRegularExpressionMatch p = packet.match(QString::fromUtf8(run.lines[i]));
            QVERIFY2(p.hasMatch(), run.lines[i].constData());
            QCOMPARE(p.captured(1).toInt(), i - 1);
            const qint64 pts = p.captured(3).toLongLong();
            const bool key = p.captured(4) == QLatin1String("true");
            const int size = p.captured(5).toInt();
            if (p.captured(2) == QLatin1String("0")) {
                QCOMPARE(pts, audio * d); // audio timestamps are k × D
                QVERIFY(key);
                QCOMPARE(size, audioSizes[audio]);
                // A video packet has no time of its own in the file: it takes the timestamp of the
                // audio packet that follows it. The waiting video lines are checked as soon as
                // that packet is known.
                for (int v : pendingVideo)
                    QCOMPARE(qint64(v), pts);
                pendingVideo.clear();
                ++audio;
            } else {
                QCOMPARE(size, videoSizes[video]);
                // The narrowing loses nothing, as the times in this file stay near 3000000.
                pendingVideo.append(int(pts));
                keys += key;
                if (video == 0)
                    QVERIFY(key);
                ++video;
            }
        }
        // Video behind the last audio packet has none to follow and takes the time where the next
        // one would start, na × D.
        for (int v : pendingVideo)
            QCOMPARE(qint64(v), na * d);
        QCOMPARE(audio, na);
        QCOMPARE(video, nv);
        // The division rounds up: 75 pictures give 99 / 25 = 3 keyframes, 76 give 4.
        QCOMPARE(keys, (nv + 24) / 25); // a keyframe every 25 pictures
    }

    void printsSeeks_data()
    {
        // A seek value is a time in microseconds, a colon, the flags and, if wanted, @ with the
        // position to start from. In the grid the keyframes stand at 0, 5 and 10, and an audio
        // packet lasts 1 s.
        QTest::addColumn<QStringList>("seeks");
        QTest::addColumn<QList<QByteArray>>("lines");
        // 1 s is the second audio packet, at position 2. Keyframe 0 is two places away and
        // keyframe 5 three, so 0 is expected.
        QTest::newRow("nearest") << QStringList{"--seek", "1000000:0"}
                                 << QList<QByteArray>{"{\"seek\":1000000,\"flags\":0,\"from\":0,\"next\":0}"};
        // 3 s is position 4, next to keyframe 5. 6 s is position 8, and forward from there comes
        // keyframe 10. Although the first seek lands on 5, the second reports "from" as 0 again.
        QTest::newRow("each seek from a fresh open")
            << QStringList{"--seek", "3000000:0", "--seek", "6000000:16", "--seek", "0:1@14"}
            << QList<QByteArray>{"{\"seek\":3000000,\"flags\":0,\"from\":0,\"next\":5}",
                                 "{\"seek\":6000000,\"flags\":16,\"from\":0,\"next\":10}",
                                 "{\"seek\":0,\"flags\":1,\"from\":14,\"next\":5}"};
        // 11 s is position 14, the last entry. The end of the file is nearer than keyframe 10, so
        // the answer is the word "eof" and not a number.
        QTest::newRow("to the end") << QStringList{"--seek", "11000000:0@3"}
                                    << QList<QByteArray>{"{\"seek\":11000000,\"flags\":0,\"from\":3,\"next\":\"eof\"}"};
        // The same target and flag as in the row above that starts from 14 and expects 5. The
        // result of a backward seek depends on where it starts.
        QTest::newRow("backward near the start") << QStringList{"--seek", "0:1@2"}
                                                 << QList<QByteArray>{"{\"seek\":0,\"flags\":1,\"from\":2,\"next\":0}"};
        // 2 is AVSEEK_FLAG_BYTE in libavformat, yet the answer is the same as for flags 0 with
        // this time.
        QTest::newRow("byte flag reaches the reader") << QStringList{"--seek", "3000000:2"}
                                                      << QList<QByteArray>{"{\"seek\":3000000,\"flags\":2,\"from\":0,\"next\":5}"};
    }

    void printsSeeks()
    {
        QFETCH(QStringList, seeks);
        QFETCH(QList<QByteArray>, lines);
        const Run run = probe(QStringList{m_grid} + seeks);
        QCOMPARE(run.status, 0);
        // With --seek the packets are not listed: the output is the summary and one line per seek.
        QCOMPARE(run.lines.size(), 1 + lines.size());
        QCOMPARE(run.lines[0], QByteArray("{\"duration_us\":12000000,\"streams\":[{\"type\":\"audio\",\"packets\":12,"
                                          "\"sample_rate\":48000,\"channels\":2,\"extradata\":2},{\"type\":\"video\","
                                          "\"packets\":3,\"width\":64,\"height\":48,\"extradata\":4}]}"));
        QCOMPARE(run.lines.mid(1), lines);
    }

    void printsAudioOnlySummary()
    {
        const QString path = m_dir.filePath(QStringLiteral("voice.tavrel"));
        MediaFixtures::Media media;
        media.video = false;
        media.channels = 2;
        media.sampleRate = 48000;
        const QString error = MediaFixtures::makeTavrel(path, media);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const Run run = probe({path, QStringLiteral("--seek"), QStringLiteral("1000000:0")});
        QCOMPARE(run.status, 0);
        static const QRegularExpression summary(QStringLiteral(
            "^\\{\"duration_us\":2000000,\"streams\":\\[\\{\"type\":\"audio\",\"packets\":(\\d+),\"sample_rate\":48000,"
            "\"channels\":2,\"extradata\":\\d+\\}\\]\\}$"));
        // value(0) gives an empty array when nothing was printed, so the match fails with a
        // message where an index would be out of range.
        const QRegularExpressionMatch m = summary.match(QString::fromUtf8(run.lines.value(0)));
        QVERIFY2(m.hasMatch(), run.lines.value(0).constData());
        // Without video the seek lands on audio packet t / D itself.
        const qint64 na = m.captured(1).toLongLong();
        // Rounded down as in the reader's timestamps. With 95 packets D would be 21052 and the
        // seek to 1000000 would land on packet 47.
        const qint64 d = 2000000 / na;
        QCOMPARE(run.lines.value(1), "{\"seek\":1000000,\"flags\":0,\"from\":0,\"next\":" + QByteArray::number(1000000 / d) + "}");
    }

    void reportsFilesItCannotOpen_data()
    {
        // Empty content stands for a file that does not exist.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("code");
        QTest::newRow("missing") << QByteArray() << AVERROR(ENOENT);
        QTest::newRow("not tavrel") << QByteArray("RIFF....WAVEjunk") << AVERROR_INVALIDDATA;
        QTest::newRow("duration 0") << TavrelLayout::header(TavrelHeader{}) << AVERROR_INVALIDDATA;
        // The header announces five audio packets, but a single two-byte entry follows. The
        // expected code differs from the one for a file that is no tavrel file at all.
        TavrelHeader cut;
        cut.durationSeconds = 1;
        cut.audioCount = 5;
        QTest::newRow("cut table") << TavrelLayout::header(cut) + QByteArray("\x10\x02", 2) << AVERROR_EXIT;
    }

    void reportsFilesItCannotOpen()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, code);
        const QString path = m_dir.filePath(QStringLiteral("broken.tavrel"));
        // The rows share one file name, and the missing-file row needs it to be gone.
        QFile::remove(path);
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // A failed open must give the same single line and status 1 whether or not seeks were
        // asked for.
        for (const QStringList &extra : {QStringList(), QStringList{"--seek", "0:0"}}) {
            const Run run = probe(QStringList{path} + extra);
            QCOMPARE(run.status, 1);
            QCOMPARE(run.lines.size(), 1);
            char text[AV_ERROR_MAX_STRING_SIZE] = {};
            av_strerror(code, text, sizeof text);
            // The line is compared byte for byte, with the text that av_strerror gives for the
            // same code.
            QCOMPARE(run.lines[0], "{\"error\":\"" + QByteArray(text) + "\",\"code\":" + QByteArray::number(code) + "}");
            // It is JSON, and the message is the library's own.
            const QJsonObject object = QJsonDocument::fromJson(run.lines[0]).object();
            QCOMPARE(object.value(QStringLiteral("code")).toInt(), code);
        }
    }

    void rejectsWrongArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("problem");
        QTest::newRow("nothing") << QStringList() << "No file given.";
        QTest::newRow("two files") << QStringList{"a.tavrel", "b.tavrel"} << "Only one file can be probed.";
        QTest::newRow("seek without value") << QStringList{"a.tavrel", "--seek"} << "Missing value after '--seek'.";
        QTest::newRow("seek without flags") << QStringList{"a.tavrel", "--seek", "100"} << "Bad --seek value '100'.";
        // The @ announces a start position, so leaving it out after that is an error and not the
        // default.
        QTest::newRow("seek with empty position") << QStringList{"a.tavrel", "--seek", "100:0@"}
                                                  << "Bad --seek value '100:0@'.";
        QTest::newRow("seek with words") << QStringList{"a.tavrel", "--seek", "one:two"}
                                         << "Bad --seek value 'one:two'.";
        QTest::newRow("unknown option") << QStringList{"a.tavrel", "--all"} << "Unknown option 'all'.";
    }

    void rejectsWrongArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, problem);
        const Run run = probe(arguments);
        // None of the named files exist, so status 2 instead of 1 also shows that the arguments
        // are judged before any file is opened.
        QCOMPARE(run.status, 2);
        QVERIFY(run.lines.isEmpty());
        // The problem comes first, after the program's name, and the full usage text follows.
        // Standard output stays empty.
        QCOMPARE(run.err, "tavrel-probe: " + problem.toUtf8() + "\n" + TavrelProbe::usage());
        QVERIFY(TavrelProbe::usage().startsWith("Usage: tavrel-probe [options] FILE\n"));
    }

    void toolsExitAsDocumented_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        // Compared as a beginning only, so an empty text matches whatever the program prints.
        QTest::addColumn<QString>("stderrStart");
        QTest::newRow("probe, no file") << TAVREL_PROBE << QStringList() << 2
                                        << "tavrel-probe: No file given.\nUsage: tavrel-probe [options] FILE\n";
        // The probe reports this failure on standard output, which the test slot checks
        // separately.
        QTest::newRow("probe, missing file") << TAVREL_PROBE << QStringList{"/nonexistent.tavrel"} << 1 << "";
        QTest::newRow("pack, one file") << TAVREL_PACK << QStringList{"in.mkv"} << 2
                                        << "tavrel-pack: Expected one input and one output file.\n"
                                           "Usage: tavrel-pack [options] IN OUT.tavrel\n";
        QTest::newRow("pack, low without name") << TAVREL_PACK << QStringList{"in.mkv", "out.tavrel", "--low"} << 2
                                                << "tavrel-pack: Missing value after '--low'.\n"
                                                   "Usage: tavrel-pack [options] IN OUT.tavrel\n";
        QTest::newRow("pack, unknown option") << TAVREL_PACK << QStringList{"-x", "in.mkv", "out.tavrel"} << 2
                                              << "tavrel-pack: Unknown option 'x'.\n"
                                                 "Usage: tavrel-pack [options] IN OUT.tavrel\n";
        QTest::newRow("pack, missing input") << TAVREL_PACK << QStringList{"/nonexistent.mkv", "/tmp/never.tavrel"} << 1
                                             << "tavrel-pack: cannot open /nonexistent.mkv";
    }

    void toolsExitAsDocumented()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, stderrStart);
        const Run run = tool(program, arguments);
        QCOMPARE(run.status, status);
        QVERIFY2(run.err.startsWith(stderrStart.toUtf8()), run.err.constData());
        // Status 1 from the probe means a file that would not open, and its output must be the
        // JSON error line.
        if (program == QLatin1String(TAVREL_PROBE) && status == 1)
            QVERIFY(run.lines.value(0).startsWith("{\"error\":"));
    }

    // Packs the 160x120 source through the command line and expects a second file with half the
    // width and height.
    void packToolWritesBothVariants()
    {
        const QString main = m_dir.filePath(QStringLiteral("cli.tavrel"));
        const QString low = m_dir.filePath(QStringLiteral("cliL.tavrel"));
        const Run run = tool(QStringLiteral(TAVREL_PACK), {m_source, main, QStringLiteral("--low"), low});
        QVERIFY2(run.status == 0, run.err.constData());
        // No terminal, no progress display.
        QVERIFY2(!run.err.contains("packing"), run.err.constData());
        const Run full = probe({main});
        const Run small = probe({low});
        QCOMPARE(full.status, 0);
        QCOMPARE(small.status, 0);
        QVERIFY(full.lines[0].contains("\"width\":160,\"height\":120"));
        QVERIFY(small.lines[0].contains("\"width\":80,\"height\":60"));
        // Both variants must list the same number of packets, as the low one has smaller pictures
        // but not fewer.
        QCOMPARE(full.lines.size(), small.lines.size());
    }
};

// QProcess needs no more than a QCoreApplication, so no display is required. The class is declared
// in this source file, hence the moc file included below.
QTEST_GUILESS_MAIN(TestTavrelProbe)
#include "tst_tavrelprobe.moc"
