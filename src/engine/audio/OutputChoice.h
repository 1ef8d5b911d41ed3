// Which output device and which sample format the player opens, from the audio settings.
// The sample format is also what the audio graph's "aformat" converts to, so every frame
// that reaches the player is already in the device's format.
#pragma once

#include "engine/audio/SoundDevice.h"

#include <QByteArray>

struct AudioPreferences {
    QString device = QStringLiteral("Default Output Device"); // `adevice`
    int mono = 0;                                             // `amono`: non-zero = one channel
    int rate = 0;                                             // `arate`: 0 = the device's rate
    QString sample = QStringLiteral("Auto");                  // `asample`
};

struct OutputChoice {
    SoundOutputInfo device;
    QAudioFormat format;
    QByteArray sampleFormat; // library name: "s16", "s32", "u8" or "flt"
};

// Called on the decoder's thread. `channels` and `sampleRate` are the decoder's; the rate
// stands in when the device names none (no device at all), so the graph can still be
// built and the failure is reported when the output is opened.
OutputChoice chooseOutput(const SoundDevice &sound, const AudioPreferences &prefs, int channels,
                          int sampleRate = 44100);

// Sizes the sample type to what the graph can produce and names the library's format.
QByteArray normaliseSampleFormat(QAudioFormat &format);
