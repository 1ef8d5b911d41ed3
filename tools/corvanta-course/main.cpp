// corvanta-course OUTLINE.json OUTDIR: builds a course package from a publisher's outline.
#include "tools/corvanta-course/CourseBuilder.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || args[1].startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: corvanta-course OUTLINE.json OUTDIR\n");
        return 2;
    }
    CourseBuilder builder;
    const bool ok = builder.build(args[1], args[2], [](const QString &step) {
        std::fprintf(stderr, "%s\n", qPrintable(step));
    });
    if (!ok) {
        std::fprintf(stderr, "corvanta-course: %s\n", qPrintable(builder.error()));
        return 1;
    }
    std::fprintf(stderr, "package written to %s\n", qPrintable(args[2]));
    return 0;
}
