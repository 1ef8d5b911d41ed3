// Turns any media file that FFmpeg can open into a tavrel file (and optionally its
// low-complexity variant). H.264 video without frame reordering and AAC audio are copied;
// everything else is encoded again (libx264 without B-frames, AAC). Runs on the calling
// thread and blocks until the files are written.
#pragma once

#include <QString>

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
    bool videoCopied = false;
    bool audioCopied = false;
    int audioPackets = 0;
    int videoPackets = 0;
};

TavrelPackResult tavrelPack(const TavrelPackOptions &options);
