// Media files for tests, made from FFmpeg's test sources: the testsrc picture and a 440 Hz
// sine tone of a chosen length. Sources are ordinary media files (Matroska, MP4, MOV by the
// path's extension; MP4's edit list hides the last picture from FFmpeg's decoding, so
// count pictures in Matroska); tavrel files go through the packer, as a publisher's would.
// Keyframes come exactly every keyInterval pictures.
//
//     const QString error = MediaFixtures::makeTavrel(dir.filePath("a.tavrel"), {3});
//     QVERIFY2(error.isEmpty(), qPrintable(error));
#pragma once

#include <QString>

namespace MediaFixtures {

struct Media {
    int seconds = 2;
    bool video = true;          // false: audio only
    int width = 160;
    int height = 120;
    int fps = 25;
    int keyInterval = 25;       // frames from one keyframe to the next
    bool bFrames = false;       // H.264 with reordered frames (the packer encodes these again)
    int sampleRate = 44100;
    int channels = 1;
    QString videoCodec = QStringLiteral("libx264"); // any FFmpeg encoder, e.g. "mpeg4"
    QString audioCodec = QStringLiteral("aac");     // e.g. "pcm_s16le" (with a .mov or .mkv path)
};

// Writes a source file; returns an empty string, or what went wrong.
QString makeSource(const QString &path, const Media &media = Media());

// Writes a tavrel file of the media (a Matroska source with H.264 and AAC, packed); with a
// lowPath it also writes the low-complexity variant there. Empty string or the error.
QString makeTavrel(const QString &path, const Media &media = Media(), const QString &lowPath = QString());

} // namespace MediaFixtures
