// Writing tavrel files: the byte layout of header and table entries, and a writer that
// collects packets and lays the file out when it is finished.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>
#include <QVector>

#include <cstdint>

// Header fields as they are stored. Nothing is checked, so a header of any shape can be
// written (the reader's tests make broken ones on purpose).
struct TavrelHeader {
    uint8_t reserved = 0;
    uint8_t videoFlag = 0;        // 0 = audio only
    uint32_t durationSeconds = 0;
    uint32_t audioCount = 0;      // NA
    uint16_t sampleFormat = 0;
    QByteArray audioConfig;       // AAC decoder configuration
    uint16_t channels = 0;
    uint16_t sampleRate = 0;
    // Written only when videoFlag is not 0.
    uint32_t videoCount = 0;      // NV
    uint16_t pixelFormat = 0;
    QByteArray videoConfig;       // avcC record
    uint16_t width = 0;
    uint16_t height = 0;
};

namespace TavrelLayout {
// Header bytes, from the magic to the end of the stream descriptions.
QByteArray header(const TavrelHeader &h);
// Narrowest width code that holds size: 1, 2, 3 or 4.
int widthCode(uint32_t size);
// One table entry: the kind byte as given, then the size in the width its high nibble
// selects (1, 2, 3 bytes for codes 1, 2, 3; 4 bytes for every other code).
QByteArray entry(uint8_t kind, uint32_t size);
// Kind byte of a packet with the narrowest width: audio has index flags 0; video 2 for a
// keyframe, 1 otherwise.
uint8_t kind(bool video, bool key, uint32_t size);
} // namespace TavrelLayout

// Collects the packets of one file and writes it on finish(). Payloads go to temporary
// files next to the output as they come, so memory holds only the table. Used by one thread.
//
// Where a video packet goes. The player shows a picture as soon as the sound before it has
// been written, so a video packet belongs right before the first audio packet that starts
// at or after the picture's time, measured in sound time: the sum of the real lengths of
// the audio packets before it (when addAudio() got them), else the derived k × D. Its
// timestamp is then that audio packet's. Two pictures cannot share a place: one that would
// goes before the next audio packet instead (moved()). One picture may stand after the
// last audio packet when the sound lasts until its time; pictures past the end of the
// sound are left out (dropped()), since they would all get the file's last timestamp.
class TavrelWriter {
public:
    explicit TavrelWriter(const QString &path);
    ~TavrelWriter();

    // Stream descriptions; the counts and the duration are filled in by finish().
    void setAudio(uint16_t sampleFormat, const QByteArray &config, int channels, int sampleRate);
    void setVideo(uint16_t pixelFormat, const QByteArray &config, int width, int height);
    bool hasVideo() const { return m_header.videoFlag != 0; }

    // samples: how much sound the packet holds, at the sample rate of setAudio(); 0 when
    // not known (the packet then counts as D long).
    bool addAudio(const QByteArray &payload, int samples = 0);
    // decodeTime in microseconds on the input's clock (see finish()).
    bool addVideo(const QByteArray &payload, bool key, int64_t decodeTime);

    int audioCount() const { return m_audio.size(); }
    int videoCount() const { return m_video.size(); }
    // Microseconds of sound added so far; derived packets count as 0.
    int64_t audioMicroseconds() const;

    // The table finish() would write: each video packet's place counted in audio packets
    // (0 = before the first one, audioCount() = after the last one, -1 = left out).
    struct Placement {
        QVector<int> places; // per video packet, in the order they were added
        int moved = 0;       // packets that went one or more places later to keep their own
        int dropped = 0;     // packets past the end of the sound
        int64_t latest = 0;  // largest delay of a moved packet after its time (or after the
                             // sound's start, for one before it), microseconds of sound
    };
    Placement place(uint32_t durationSeconds, int64_t audioStart = 0) const;

    // Writes the file with the given duration (whole seconds, at least 1); audioStart is
    // the time of the first audio packet on the clock of the video decoding times. False
    // with error() set when a packet could not be stored or the file could not be written;
    // nothing is left at the output path then.
    bool finish(uint32_t durationSeconds, int64_t audioStart = 0);
    QString error() const { return m_error; }

private:
    struct AudioPacket {
        uint32_t size; // stored size
        int samples;
    };
    struct VideoPacket {
        uint32_t size; // stored size
        bool key;
        int64_t time;
    };
    bool store(QTemporaryFile &file, const QByteArray &payload, uint32_t *storedSize);
    bool fail(const QString &text);

    QString m_path;
    TavrelHeader m_header;
    QTemporaryFile m_audioData;
    QTemporaryFile m_videoData;
    QVector<AudioPacket> m_audio;
    QVector<VideoPacket> m_video;
    int64_t m_audioSamples = 0;
    bool m_audioTimed = true; // every audio packet came with its length
    uint64_t m_totalSize = 0;
    QString m_error;
};
