// Turns any media file that FFmpeg can open into a tavrel file (and optionally its
// low-complexity variant). H.264 video without frame reordering and AAC audio are copied;
// everything else is encoded again (libx264 without B-frames, AAC). Runs on the calling
// thread and blocks until the files are written.
//
// The player shows each picture when the sound before it has been played, so the file is
// made to keep every picture at its place in sound time:
// - sound shorter than the pictures is continued with silence up to the last picture's end;
// - a picture goes before the first audio packet that starts at or after its time, and no
//   two pictures share one: of pictures closer together than the sound's packets only the
//   last is encoded (the player would show them at the same moment), and a copied video
//   with such pictures is encoded instead;
// - a video that asks to be shown turned is turned while it is encoded again.
// Whatever it changes on the way (channels, sample rate, picture size, pictures left out,
// silence added, a stream encoded instead of copied) is said in the result's notes.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

struct TavrelPackOptions {
    QString input;
    QString output;
    QString lowOutput;                      // empty: no low-complexity variant
    std::function<void(double)> progress;   // fraction 0..1 of the input read; may be empty
    int threads = 0;                        // codec threads, 0 = as many as useful
};

struct TavrelPackResult {
    bool ok = false;
    QString error;          // what went wrong, for the user
    QStringList notes;      // what was changed to make a correct file, one sentence each
    bool videoCopied = false;
    bool audioCopied = false;
    int audioPackets = 0;
    int videoPackets = 0;
};

TavrelPackResult tavrelPack(const TavrelPackOptions &options);
