// corvanta-import FOLDER...: adds course packages (folders holding course.json beside their
// media) to the user's library, as the courses page's "Add Course" does.
#include "courses/CourseImport.h"
#include "resources/BuildSettings.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The store's folder is named after the application, as in the player.
    QCoreApplication::setApplicationName(QString::fromLatin1(Build::appName));
    const QStringList folders = app.arguments().mid(1);
    if (folders.isEmpty() || folders.first() == QLatin1String("--help") || folders.first() == QLatin1String("-h")) {
        std::fprintf(stderr, "usage: corvanta-import FOLDER...\n"
                             "Adds each course package (a folder holding course.json) to the library in %s\n",
                     qPrintable(Store::path()));
        return folders.isEmpty() ? 2 : 0;
    }
    if (!Store::open()) {
        std::fprintf(stderr, "corvanta-import: cannot open the library %s\n", qPrintable(Store::path()));
        return 1;
    }
    int failed = 0;
    for (const QString &folder : folders) {
        const CourseImport::Result result = CourseImport::import(folder);
        if (!result.ok) {
            std::fprintf(stderr, "corvanta-import: %s\n", qPrintable(result.error));
            ++failed;
            continue;
        }
        std::printf("%s %s/%s from %s\n", result.updated ? "updated" : "added", result.lid.toHex().constData(),
                    result.cid.toHex().constData(), qPrintable(folder));
    }
    Store::close();
    return failed ? 1 : 0;
}
