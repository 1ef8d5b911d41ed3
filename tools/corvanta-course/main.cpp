// corvanta-course [--layout package|server] OUTLINE.json OUTDIR: builds a course package
// from a publisher's outline; "server" writes it under OUTDIR/<lid>/<cid>/, ready for a web
// server (docs/publishing.md).
#include "tools/corvanta-course/CourseBuilder.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    CourseBuilder::Layout layout = CourseBuilder::Layout::Package;
    if (args.size() >= 2 && args[0] == QLatin1String("--layout")) {
        if (args[1] == QLatin1String("server"))
            layout = CourseBuilder::Layout::Server;
        else if (args[1] != QLatin1String("package"))
            args.clear();
        args = args.mid(2);
    }
    if (args.size() != 2 || args[0].startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: corvanta-course [--layout package|server] OUTLINE.json OUTDIR\n");
        return 2;
    }
    CourseBuilder builder;
    const bool ok = builder.build(args[0], args[1], [](const QString &step) {
        std::fprintf(stderr, "%s\n", qPrintable(step));
    }, layout);
    if (!ok) {
        std::fprintf(stderr, "corvanta-course: %s\n", qPrintable(builder.error()));
        return 1;
    }
    std::fprintf(stderr, "package written to %s\n", qPrintable(args[1]));
    return 0;
}
