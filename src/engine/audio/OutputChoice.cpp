/*
 * Settles the output format in layers: the device's preferred format first, then the settings on
 * top, then normaliseSampleFormat, which forces the result into one of four sample formats. The
 * returned name and the QAudioFormat are fixed in the same step, so they agree. Byte order comes
 * last and does not depend on the device.
 */
#include "engine/audio/OutputChoice.h"

QByteArray normaliseSampleFormat(QAudioFormat &format)
{
    switch (format.sampleType()) {
    case QAudioFormat::SignedInt:
        // Only a size of exactly 32 is kept; a device preferring 24-bit integers ends up with 16.
        if (format.sampleSize() == 32)
            return "s32";
        format.setSampleSize(16);
        return "s16";
    case QAudioFormat::UnSignedInt:
        format.setSampleSize(8);
        return "u8";
    case QAudioFormat::Float:
        format.setSampleSize(32);
        return "flt";
    case QAudioFormat::Unknown:
        break;
    }
    format.setSampleType(QAudioFormat::SignedInt);
    format.setSampleSize(16);
    return "s16";
}

OutputChoice chooseOutput(const SoundDevice &sound, const AudioPreferences &prefs, int channels, int sampleRate)
{
    OutputChoice choice;
    choice.device = sound.defaultOutput();
    const auto outputs = sound.outputs();
    for (const SoundOutputInfo &d : outputs) {
        // Without a match in the realm "default", the default output chosen above stays.
        if (d.realm == QLatin1String("default") && d.name == prefs.device)
            choice.device = d; // the last match wins
    }

    QAudioFormat &f = choice.format;
    f = sound.preferredFormat(choice.device);
    f.setCodec(QStringLiteral("audio/pcm"));
    f.setChannelCount(prefs.mono != 0 ? 1 : channels);
    // The setting beats the device's rate, which beats the decoder's: 0, 48000 and 44100 give
    // 48000.
    if (prefs.rate != 0)
        f.setSampleRate(prefs.rate);
    else if (f.sampleRate() <= 0)
        f.setSampleRate(sampleRate);

    if (prefs.sample == QLatin1String("Int16")) {
        f.setSampleType(QAudioFormat::SignedInt);
        f.setSampleSize(16);
    } else if (prefs.sample == QLatin1String("Int32")) {
        f.setSampleType(QAudioFormat::SignedInt);
        f.setSampleSize(32);
    } else if (prefs.sample == QLatin1String("Float")) {
        // The size can be left alone here, as normaliseSampleFormat sets 32 for Float and 8 for
        // UnSignedInt.
        f.setSampleType(QAudioFormat::Float);
    } else if (prefs.sample == QLatin1String("UInt8")) {
        f.setSampleType(QAudioFormat::UnSignedInt);
    }
    choice.sampleFormat = normaliseSampleFormat(f);
    // The graph produces the machine's own byte order.
    f.setByteOrder(QSysInfo::ByteOrder == QSysInfo::LittleEndian ? QAudioFormat::LittleEndian
                                                                   : QAudioFormat::BigEndian);
    return choice;
}
