// Output device and sample format chosen from the audio settings.
#include "engine/audio/CaptureSoundDevice.h"
#include "engine/audio/OutputChoice.h"

#include <QtTest>


// Checks how chooseOutput settles on a device and a sample format from the audio preferences, the
// formats and outputs the sound device reports, and the channel count of the decoded sound. A
// CaptureSoundDevice is first told its preferred format or its list of outputs, then handed to
// chooseOutput together with the preferences. The format and device tests run over tables whose
// rows carry the inputs and the expected choice. The last test takes away both the devices and the
// preferred format.
static QAudioFormat deviceFormat(int rate, int size, QAudioFormat::SampleType type)
{
    QAudioFormat f;
    f.setSampleRate(rate);
    f.setChannelCount(2);
    f.setSampleSize(size);
    f.setSampleType(type);
    f.setByteOrder(QAudioFormat::LittleEndian);
    // format() expects audio/pcm in the choice, so a codec copied over from the device's
    // preference would fail there.
    f.setCodec(QStringLiteral("audio/x-raw"));
    return f;
}

class TestOutputChoice : public QObject
{
    Q_OBJECT
private slots:
    void format_data();
    void format();
    void device_data();
    void device();
    void noDeviceAtAll();
};

// The first six columns are inputs, the last five the choice they must lead to. A rate of 0 leaves
// the rate open: those rows expect 48000, which is what format() gives the device as its
// preference.
void TestOutputChoice::format_data()
{
    QTest::addColumn<QString>("sample");
    QTest::addColumn<int>("mono");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("prefSize");
    QTest::addColumn<QAudioFormat::SampleType>("prefType");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("wantRate");
    QTest::addColumn<int>("wantChannels");
    QTest::addColumn<int>("wantSize");
    QTest::addColumn<QAudioFormat::SampleType>("wantType");
    QTest::addColumn<QByteArray>("wantName");

    const auto S = QAudioFormat::SignedInt, U = QAudioFormat::UnSignedInt, F = QAudioFormat::Float,
               N = QAudioFormat::Unknown;
    QTest::newRow("auto keeps s16") << "Auto" << 0 << 0 << 16 << S << 2 << 48000 << 2 << 16 << S << QByteArray("s16");
    // Signed results come in 16 and 32 bits only, so 24 bits drop to 16, while the 32 bits of the
    // next row stay.
    QTest::newRow("auto 24-bit becomes s16") << "Auto" << 0 << 0 << 24 << S << 2 << 48000 << 2 << 16 << S << QByteArray("s16");
    QTest::newRow("auto keeps s32") << "Auto" << 0 << 0 << 32 << S << 2 << 48000 << 2 << 32 << S << QByteArray("s32");
    QTest::newRow("auto float") << "Auto" << 0 << 0 << 64 << F << 2 << 48000 << 2 << 32 << F << QByteArray("flt");
    // The type outweighs the size: an unsigned 16-bit preference stays unsigned and shrinks to 8
    // bits instead of becoming s16.
    QTest::newRow("auto unsigned 16 becomes u8") << "Auto" << 0 << 0 << 16 << U << 2 << 48000 << 2 << 8 << U << QByteArray("u8");
    QTest::newRow("auto no type") << "Auto" << 0 << 0 << 24 << N << 2 << 48000 << 2 << 16 << S << QByteArray("s16");
    QTest::newRow("Int32 on a 16-bit device") << "Int32" << 0 << 0 << 16 << S << 2 << 48000 << 2 << 32 << S << QByteArray("s32");
    QTest::newRow("Int16 on a float device") << "Int16" << 0 << 0 << 32 << F << 2 << 48000 << 2 << 16 << S << QByteArray("s16");
    QTest::newRow("Float on a 16-bit device") << "Float" << 0 << 0 << 16 << S << 2 << 48000 << 2 << 32 << F << QByteArray("flt");
    QTest::newRow("UInt8") << "UInt8" << 0 << 0 << 16 << S << 2 << 48000 << 2 << 8 << U << QByteArray("u8");
    // The 32-bit preference tells two fallbacks apart: following the device gives s32, while a
    // fixed default of s16 would fail.
    QTest::newRow("unknown name keeps preference") << "Double" << 0 << 0 << 32 << S << 2 << 48000 << 2 << 32 << S << QByteArray("s32");
    QTest::newRow("mono") << "Auto" << 1 << 0 << 16 << S << 2 << 48000 << 1 << 16 << S << QByteArray("s16");
    // deviceFormat sets two channels, so the six expected here can only come from the decoder's
    // count.
    QTest::newRow("decoder channels 5.1") << "Auto" << 0 << 0 << 16 << S << 6 << 48000 << 6 << 16 << S << QByteArray("s16");
    QTest::newRow("fixed rate") << "Auto" << 0 << 22050 << 16 << S << 2 << 22050 << 2 << 16 << S << QByteArray("s16");
}

void TestOutputChoice::format()
{
    QFETCH(QString, sample);
    QFETCH(int, mono);
    QFETCH(int, rate);
    QFETCH(int, prefSize);
    QFETCH(QAudioFormat::SampleType, prefType);
    QFETCH(int, channels);

    CaptureSoundDevice sound;
    sound.setPreferredFormat(deviceFormat(48000, prefSize, prefType));
    AudioPreferences prefs;
    prefs.sample = sample;
    prefs.mono = mono;
    prefs.rate = rate;
    const OutputChoice choice = chooseOutput(sound, prefs, channels);

    QTEST(choice.format.sampleRate(), "wantRate");
    QTEST(choice.format.channelCount(), "wantChannels");
    QTEST(choice.format.sampleSize(), "wantSize");
    QTEST(choice.format.sampleType(), "wantType");
    QTEST(choice.sampleFormat, "wantName");
    QCOMPARE(choice.format.codec(), QStringLiteral("audio/pcm"));
}

void TestOutputChoice::device_data()
{
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<int>("expected"); // index into the list below

    // 0 default/Speakers (system default), 1 default/Headset, 2 alsa/Headset, 3 default/Headset
    QTest::newRow("default name") << "Default Output Device" << 0;
    QTest::newRow("no such device") << "Gone" << 0;
    // USB is listed under alsa alone, while the system default is in the realm "default". A match
    // across realms would give entry 5 instead of falling back to 0.
    QTest::newRow("other realm only") << "USB" << 0;
    // The alsa entry of the same name, at 2, must lose to one in the system default's realm.
    QTest::newRow("same name in another realm") << "Headset" << 3;
    QTest::newRow("named device") << "Speakers" << 0;
    QTest::newRow("hdmi") << "HDMI" << 4;
}

void TestOutputChoice::device()
{
    QFETCH(QString, wanted);
    QFETCH(int, expected);
    const QVector<SoundOutputInfo> list = {{"default", "Speakers"}, {"default", "Headset"}, {"alsa", "Headset"},
                                           {"default", "Headset"},  {"default", "HDMI"},    {"alsa", "USB"}};
    CaptureSoundDevice sound;
    // The second argument is the index of the system default, here default/Speakers.
    sound.setOutputs(list, 0);
    AudioPreferences prefs;
    prefs.device = wanted;
    const OutputChoice choice = chooseOutput(sound, prefs, 2);
    QCOMPARE(choice.device.realm, list.at(expected).realm);
    QCOMPARE(choice.device.name, list.at(expected).name);
}

void TestOutputChoice::noDeviceAtAll()
{
    // Nothing to play on: the choice still yields a format the graph can be built for,
    // so the failure surfaces where the output is opened.
    CaptureSoundDevice sound;
    sound.setOutputs({}, -1);
    sound.setPreferredFormat(QAudioFormat());
    // A default-constructed QAudioFormat has -1 for its rate and channel count, so the 22050 and
    // the 2 expected below have to come from the last two arguments.
    const OutputChoice choice = chooseOutput(sound, AudioPreferences(), 2, 22050);
    QVERIFY(choice.device.name.isEmpty());
    QCOMPARE(choice.format.sampleRate(), 22050);
    QCOMPARE(choice.format.channelCount(), 2);
    QCOMPARE(choice.sampleFormat, QByteArray("s16"));
    // isValid() also asks for a sample size, a known sample type and a codec, so a half-filled
    // format fails here.
    QVERIFY(choice.format.isValid());
}

QTEST_GUILESS_MAIN(TestOutputChoice)
#include "tst_outputchoice.moc"
