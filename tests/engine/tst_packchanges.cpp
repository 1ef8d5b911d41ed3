// What the packer changes so a file plays right, and that it says so: turned video is
// turned upright, more than two channels are mixed to stereo, rates above what the header
// holds are resampled, odd picture sizes are made even.
#include "PackRig.h"

#include "tools/tavrel-pack/DisplayTurn.h"

extern "C" {
#include <libavutil/display.h>
}

#include <QTemporaryDir>
#include <QtTest>

using namespace PackRig;

// Tests the packer's corrections from two sides. readsTheTurn builds a stream in memory and calls
// displayTurn directly, which covers the reading of matrix and tag without any file. The other
// tests have ffmpeg make a small input in the shared temporary directory, run the packer on it,
// and then compare its exit status and notes, and where it succeeds also the packed file read
// back, with what is expected. A change therefore has to show in the result and be announced as
// well.
class TestPackChanges : public QObject {
    Q_OBJECT
private:
    // Shared by all the tests, so file names must not clash between them; the directory and its
    // files go when the test object is destroyed.
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        av_log_set_level(AV_LOG_QUIET);
    }

    // How the stream's own data asks to be turned.
    void readsTheTurn_data()
    {
        QTest::addColumn<double>("matrix");   // counter-clockwise degrees; NAN = no matrix
        QTest::addColumn<bool>("mirrored");
        QTest::addColumn<QString>("tag");     // "rotate" tag, clockwise degrees; "" = none
        QTest::addColumn<int>("quarters");    // counter-clockwise; -1 = refused
        QTest::newRow("nothing") << double(NAN) << false << "" << 0;
        QTest::newRow("matrix, a quarter left") << 90.0 << false << "" << 1;
        QTest::newRow("matrix, a quarter right") << -90.0 << false << "" << 3;
        QTest::newRow("matrix, upside down") << 180.0 << false << "" << 2;
        QTest::newRow("matrix, none") << 0.0 << false << "" << 0;
        // A small deviation is rounded to the nearest quarter, whereas the 30 degrees of the next
        // row are too far from one and are refused.
        QTest::newRow("matrix, nearly a quarter") << 90.4 << false << "" << 1;
        QTest::newRow("matrix, 30 degrees") << 30.0 << false << "" << -1;
        // The angle alone would mean nothing to do; the mirroring by itself has to cause the
        // refusal.
        QTest::newRow("matrix, mirrored") << 0.0 << true << "" << -1;
        // The two sources disagree on purpose: the matrix gives 2 quarters, the tag would give 3.
        QTest::newRow("matrix before tag") << 180.0 << false << "90" << 2;
        // The tag counts clockwise and the result counter-clockwise, so 90 becomes 360 - 90 = 270
        // degrees, or 3 quarters. By the same rule -90 becomes 1 quarter.
        QTest::newRow("tag, 90 clockwise") << double(NAN) << false << "90" << 3;
        QTest::newRow("tag, 270 clockwise") << double(NAN) << false << "270" << 1;
        QTest::newRow("tag, -90") << double(NAN) << false << "-90" << 1;
        QTest::newRow("tag, 45") << double(NAN) << false << "45" << -1;
        // Text that is no number must be refused, not taken for an angle of 0.
        QTest::newRow("tag, not a number") << double(NAN) << false << "up" << -1;
    }

    void readsTheTurn()
    {
        QFETCH(double, matrix);
        QFETCH(bool, mirrored);
        QFETCH(QString, tag);
        QFETCH(int, quarters);
        AVFormatContext *ctx = avformat_alloc_context();
        AVStream *stream = avformat_new_stream(ctx, nullptr);
        QVERIFY(stream);
        // NAN is unequal even to itself, so only isnan can recognise the rows without a matrix.
        if (!std::isnan(matrix)) {
            // A display matrix is 3×3 integers of 32 bits. The stream owns the memory, and it is
            // released together with the context.
            auto *m = reinterpret_cast<int32_t *>(av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
            QVERIFY(m);
            av_display_rotation_set(m, -matrix); // the library's setter turns clockwise
            if (mirrored)
                av_display_matrix_flip(m, 1, 0);
        }
        if (!tag.isEmpty())
            av_dict_set(&stream->metadata, "rotate", tag.toUtf8().constData(), 0);
        const TavrelPack::DisplayTurn turn = TavrelPack::displayTurn(stream);
        // Freed before the comparisons, because a failing QCOMPARE returns from the function at
        // once. The result is held by value and no longer needs the stream.
        avformat_free_context(ctx);
        // The -1 of a refused row is no turn count: it stands for an error text together with
        // quarters left at 0.
        QCOMPARE(turn.error.isEmpty(), quarters >= 0);
        QCOMPARE(turn.quarters, std::max(quarters, 0));
    }

    // A 64×32 picture, black on the left, white on the right, stored with a turn: packed,
    // it stands as a viewer sees it (checked against mpv and ffmpeg).
    void turnsPicturesUpright_data()
    {
        QTest::addColumn<QString>("rotate"); // as ffmpeg's muxer takes it
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("white");  // the side that is white: top, bottom, left, right
        // White starts on the right. Finding it on top means a counter-clockwise quarter turn,
        // which also swaps 64×32 to 32×64.
        QTest::newRow("rotate 90") << "90" << 32 << 64 << "top";
        QTest::newRow("rotate 270") << "270" << 32 << 64 << "bottom";
        // A half turn moves white from right to left and keeps the size.
        QTest::newRow("rotate 180") << "180" << 64 << 32 << "left";
        QTest::newRow("none") << "" << 64 << 32 << "right";
    }

    void turnsPicturesUpright()
    {
        QFETCH(QString, rotate);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, white);
        const QString plain = m_dir.filePath(QStringLiteral("plain.mp4"));
        // The helper returns an error text, so an empty string means success. The box fills x from
        // 32 to 63, the right half of the picture.
        QString made = ffmpeg({"-f", "lavfi", "-i",
                               "color=c=black:s=64x32:r=25:d=1,drawbox=x=32:y=0:w=32:h=32:color=white:t=fill",
                               "-f", "lavfi", "-i", "sine=sample_rate=44100:duration=1", "-c:v", "libx264", "-preset",
                               "ultrafast", "-bf", "0", "-pix_fmt", "yuv420p", "-c:a", "aac"},
                              plain);
        QVERIFY2(made.isEmpty(), qPrintable(made));
        const QString input = m_dir.filePath(QStringLiteral("turned%1.mp4").arg(rotate));
        // Copying the streams leaves the coded pictures as they were, black left and white right.
        // Only the stored turn differs, so an upright result must be the packer's work.
        QStringList copy{"-i", plain, "-c", "copy"};
        if (!rotate.isEmpty())
            copy += QStringList{"-metadata:s:v:0", QStringLiteral("rotate=%1").arg(rotate)};
        made = ffmpeg(copy, input);
        QVERIFY2(made.isEmpty(), qPrintable(made));

        const QString output = m_dir.filePath(QStringLiteral("turned%1.tavrel").arg(rotate));
        const Run packed = run(QStringLiteral(TAVREL_PACK), {input, output});
        QVERIFY2(packed.status == 0, packed.err.constData());
        const QStringList said = notes(packed.err);
        // Turning needs a new encoding and exactly one note about it; without a turn there must be
        // no such note and the video must be copied.
        QCOMPARE(said.filter(QStringLiteral("turned and encoded again")).size(), rotate.isEmpty() ? 0 : 1);
        QCOMPARE(packed.out.trimmed().endsWith("(copied)"), rotate.isEmpty());

        Packed file;
        QVERIFY(readPacked(output, &file));
        QCOMPARE(file.width, width);
        QCOMPARE(file.height, height);
        // The luma plane is expected without padding at the row ends. The lambda below relies on
        // this when it reads pixel (x, y) at y * width + x.
        QCOMPARE(file.firstLuma.size(), width * height);
        auto luma = [&](int x, int y) { return int(file.firstLuma[y * width + x]); };
        // Probes the middle of each side, two pixels in from the edge. For 32×64 these are (16,
        // 2), (16, 61), (2, 32) and (29, 32).
        const int top = luma(width / 2, 2), bottom = luma(width / 2, height - 3);
        const int left = luma(2, height / 2), right = luma(width - 3, height / 2);
        const QByteArray seen = QStringLiteral("top %1 bottom %2 left %3 right %4").arg(top).arg(bottom).arg(left).arg(right).toUtf8();
        const int bright = white == QLatin1String("top") ? top : white == QLatin1String("bottom") ? bottom
                         : white == QLatin1String("left") ? left : right;
        const int dark = white == QLatin1String("top") ? bottom : white == QLatin1String("bottom") ? top
                       : white == QLatin1String("left") ? right : left;
        // Only the white side and the one opposite are judged, as the other two probes lie next to
        // the border between black and white. Limited-range video puts black at 16 and white at
        // 235, so the bounds leave room for encoding losses.
        QVERIFY2(bright > 200 && dark < 40, seen.constData());
    }

    void refusesATurnItCannotApply()
    {
        // Copying is no way out: the picture would stand wrong.
        const QString plain = m_dir.filePath(QStringLiteral("plain45.mp4"));
        QString made = ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=64x32:r=25:d=1", "-f", "lavfi", "-i",
                               "sine=sample_rate=44100:duration=1", "-c:v", "libx264", "-preset", "ultrafast", "-bf", "0",
                               "-c:a", "aac"},
                              plain);
        QVERIFY2(made.isEmpty(), qPrintable(made));
        const QString input = m_dir.filePath(QStringLiteral("turned45.mp4"));
        made = ffmpeg({"-i", plain, "-c", "copy", "-metadata:s:v:0", "rotate=45"}, input);
        QVERIFY2(made.isEmpty(), qPrintable(made));
        const QString output = m_dir.filePath(QStringLiteral("turned45.tavrel"));
        const Run packed = run(QStringLiteral(TAVREL_PACK), {input, output});
        // The packer has to fail with a message naming both the angle and the limit, and must
        // leave no output file behind.
        QCOMPARE(packed.status, 1);
        QVERIFY2(packed.err.contains("turned by 45°") && packed.err.contains("quarter turns only"), packed.err.constData());
        QVERIFY(!QFile::exists(output));
    }

    void saysWhatItChanges_data()
    {
        QTest::addColumn<QStringList>("inputs");   // ffmpeg input options
        QTest::addColumn<QStringList>("codecs");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("sampleRate");
        QTest::addColumn<int>("width");            // 0: no video
        QTest::addColumn<int>("height");
        QTest::addColumn<QStringList>("said");     // each exactly once
        const QStringList pcm{"-c:a", "pcm_s16le"};
        // The sine source is mono; aformat spreads it over eight channels, so the packer meets a
        // real 7.1 layout.
        QTest::newRow("7.1 sound") << QStringList{"-f", "lavfi", "-i", "sine=sample_rate=48000:duration=1,aformat=channel_layouts=7.1"}
                                   << pcm << 2 << 48000 << 0 << 0
                                   << QStringList{"the sound's 8 channels (7.1) are mixed down to 2 (stereo)"};
        QTest::newRow("5.1 FLAC sound") << QStringList{"-f", "lavfi", "-i", "sine=sample_rate=48000:duration=1,aformat=channel_layouts=5.1"}
                                       << QStringList{"-c:a", "flac"} << 2 << 48000 << 0 << 0
                                       << QStringList{"the sound's 6 channels (5.1) are mixed down to 2 (stereo)"};
        // One channel stays one: only sound with more than two is mixed down, so the rate is the
        // sole change here.
        QTest::newRow("96 kHz sound") << QStringList{"-f", "lavfi", "-i", "sine=sample_rate=96000:duration=1"} << pcm << 1
                                      << 48000 << 0 << 0 << QStringList{"the sound's 96000 Hz are resampled to 48000 Hz"};
        QTest::newRow("96 kHz AAC") << QStringList{"-f", "lavfi", "-i", "sine=sample_rate=96000:duration=1"}
                                    << QStringList{"-c:a", "aac"} << 1 << 48000 << 0 << 0
                                    << QStringList{"the sound's 96000 Hz are resampled to 48000 Hz"};
        QTest::newRow("192 kHz sound") << QStringList{"-f", "lavfi", "-i", "sine=sample_rate=192000:duration=1"} << pcm
                                       << 1 << 48000 << 0 << 0 << QStringList{"the sound's 192000 Hz are resampled to 48000 Hz"};
        // Nothing needs changing in this row, so the empty list demands that the packer writes no
        // note at all.
        QTest::newRow("stereo 44.1 kHz") << QStringList{"-f", "lavfi", "-i", "sine=sample_rate=44100:duration=1,aformat=channel_layouts=stereo"}
                                         << pcm << 2 << 44100 << 0 << 0 << QStringList{};
        // yuv444p keeps colour at full resolution and can therefore hold 17×9 exactly. Each odd
        // side loses one pixel, giving 16×8, while the 44100 Hz mono sound stays as it is.
        QTest::newRow("odd picture size")
            << QStringList{"-f", "lavfi", "-i", "color=c=gray:s=17x9:r=25:d=1,format=yuv444p", "-f", "lavfi", "-i", "sine=sample_rate=44100:duration=1"}
            << QStringList{"-c:v", "ffv1", "-c:a", "aac"} << 1 << 44100 << 16 << 8
            << QStringList{"the picture size 17×9 becomes 16×8 (the encoder takes even sizes only)"};
    }

    void saysWhatItChanges()
    {
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, codecs);
        QFETCH(int, channels);
        QFETCH(int, sampleRate);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QStringList, said);
        // The row's name becomes a file name, so names must be unique and contain no character a
        // file name cannot hold, such as a slash.
        const QString input = m_dir.filePath(QStringLiteral("%1.mkv").arg(QTest::currentDataTag()));
        // ffmpeg applies options to the file that follows them, so the input options must come
        // before the codecs of the output.
        const QString made = ffmpeg(inputs + codecs, input);
        QVERIFY2(made.isEmpty(), qPrintable(made));
        const QString output = m_dir.filePath(QStringLiteral("%1.tavrel").arg(QTest::currentDataTag()));
        const Run packed = run(QStringLiteral(TAVREL_PACK), {input, output});
        QVERIFY2(packed.status == 0, packed.err.constData());
        // Comparing the whole list also catches an unexpected extra note, a repeated one or a
        // different order.
        QCOMPARE(notes(packed.err), said);

        Packed file;
        QVERIFY(readPacked(output, &file));
        QCOMPARE(file.channels, channels);
        QCOMPARE(file.sampleRate, sampleRate);
        // A file with sound only is expected to read back with 0 for both width and height.
        QCOMPARE(file.width, width);
        QCOMPARE(file.height, height);
        // About a second of sound at the new rate, so the resampling did not change its length.
        QVERIFY2(std::llabs(file.soundSamples - sampleRate) <= 3 * 1024, qPrintable(QString::number(file.soundSamples)));
    }
};

QTEST_GUILESS_MAIN(TestPackChanges)
#include "tst_packchanges.moc"
