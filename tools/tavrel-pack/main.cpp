// tavrel-pack IN OUT.tavrel [--low OUTL.tavrel]
#include "platform/CommandLine.h"
#include "resources/BuildSettings.h"
#include "tools/tavrel-pack/TavrelPacker.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

// Leaves the packing to tavrelPack() and turns its result into text and an exit status: 0 when it
// succeeded, 1 when it failed, or what CommandLine gives for wrong arguments.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    CommandLine commandLine(QStringLiteral("tavrel-pack"), QString::fromLatin1(Build::appVersion),
                            QStringLiteral("Packs a media file into a tavrel file: AAC sound and, when the input has "
                                           "pictures, H.264 video; with --low also its low-complexity variant."));
    const QCommandLineOption low(QStringLiteral("low"), QStringLiteral("Also write the low-complexity variant to OUTL."),
                                 QStringLiteral("OUTL.tavrel"));
    commandLine.parser().addOption(low);
    commandLine.parser().addPositionalArgument(QStringLiteral("IN"), QStringLiteral("Any media file FFmpeg reads."));
    commandLine.parser().addPositionalArgument(QStringLiteral("OUT.tavrel"), QStringLiteral("The tavrel file to write."));
    // A negative status means go on; any other value ends the program as its exit status.
    if (const int status = commandLine.process(app.arguments()); status >= 0)
        return status;
    const QStringList files = commandLine.parser().positionalArguments();
    if (files.size() != 2)
        return commandLine.fail(QStringLiteral("Expected one input and one output file."));
    // value() below returns only the last of several values, so a repeated option would silently
    // lose the earlier path.
    if (commandLine.parser().values(low).size() > 1)
        return commandLine.fail(QStringLiteral("--low can be given once only."));

    TavrelPackOptions options;
    options.input = files[0];
    options.output = files[1];
    // Empty when --low was not given; the last message below depends on that.
    options.lowOutput = commandLine.parser().value(low);

    av_log_set_level(AV_LOG_ERROR);
    // Progress only on a terminal, so logs of scripted runs stay clean.
    const bool terminal = isatty(fileno(stderr));
    // -1 matches no percentage, so 0% is shown too. The callback holds a reference to this
    // variable, which therefore has to outlive the tavrelPack() call.
    int shown = -1;
    if (terminal)
        options.progress = [&shown](double fraction) {
            // The conversion cuts off decimals: 0.426 gives 42, and nothing is redrawn until 43 is
            // reached.
            const int percent = int(fraction * 100);
            if (percent != shown) {
                shown = percent;
                std::fprintf(stderr, "\rpacking: %3d%%", percent);
                std::fflush(stderr);
            }
        };
    const TavrelPackResult result = tavrelPack(options);
    // The progress text ends without a line break, so the next message would otherwise continue on
    // its line.
    if (terminal)
        std::fputs("\n", stderr);
    // Printed before the result is checked, so notes also appear when packing failed.
    for (const QString &note : result.notes)
        std::fprintf(stderr, "tavrel-pack: %s\n", note.toLocal8Bit().constData());
    if (!result.ok) {
        std::fprintf(stderr, "tavrel-pack: %s\n", result.error.toLocal8Bit().constData());
        return 1;
    }
    std::printf("%s: %d audio packets (%s), %d video packets%s\n", options.output.toLocal8Bit().constData(),
                result.audioPackets, result.audioCopied ? "copied" : "encoded", result.videoPackets,
                result.videoPackets == 0 ? "" : result.videoCopied ? " (copied)" : " (encoded)");
    if (!options.lowOutput.isEmpty())
        std::printf("%s: low-complexity variant\n", options.lowOutput.toLocal8Bit().constData());
    return 0;
}
