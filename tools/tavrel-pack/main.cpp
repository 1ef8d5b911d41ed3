// tavrel-pack IN OUT.tavrel [--low OUTL.tavrel]
#include "tools/tavrel-pack/TavrelPacker.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

namespace {
const char usage[] = "usage: tavrel-pack IN OUT.tavrel [--low OUTL.tavrel]\n";
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    arguments.removeFirst();

    TavrelPackOptions options;
    QStringList files;
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--low") && i + 1 < arguments.size() && options.lowOutput.isEmpty()) {
            options.lowOutput = arguments[++i];
        } else if (!arguments[i].startsWith(QLatin1Char('-'))) {
            files.append(arguments[i]);
        } else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    if (files.size() != 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    options.input = files[0];
    options.output = files[1];

    av_log_set_level(AV_LOG_ERROR);
    // Progress only on a terminal, so logs of scripted runs stay clean.
    const bool terminal = isatty(fileno(stderr));
    int shown = -1;
    if (terminal)
        options.progress = [&shown](double fraction) {
            const int percent = int(fraction * 100);
            if (percent != shown) {
                shown = percent;
                std::fprintf(stderr, "\rpacking: %3d%%", percent);
                std::fflush(stderr);
            }
        };
    const TavrelPackResult result = tavrelPack(options);
    if (terminal)
        std::fputs("\n", stderr);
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
