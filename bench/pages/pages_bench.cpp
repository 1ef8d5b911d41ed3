// How the library and course pages scale. Generates libraries and courses, imports them
// into stores of their own, then starts the whole program once per figure (a fresh process
// each time) and prints the medians:
//   - program start to the first card drawn: an empty library and one of COURSES courses;
//   - the library's search: narrowing (last key to the list drawn, the typing delay
//     included), clearing the text, and the close button;
//   - a course of N items: click on its card to its page drawn, resident memory growth,
//     the first segment opened, a search in the course and its clearing;
//   - the course page alone for N items, sizes past the import's bound included: to drawn,
//     its memory at rest at the top, then scrolled to the end until every segment heading is
//     made, and its memory then; the same for FLAT items that stand outside any segment.
//
//     pages_bench [--sizes 10,500,2000,10000,100000] [--flat 2000] [--courses 1000]
//                 [--runs 3] [--timeout 180] [--keep DIR]
//
// It runs on the display it is given; with none it uses the offscreen platform.
#include "PageDocs.h"
#include "Runs.h"

#include "courses/CourseImport.h"
#include "courses/DocLimits.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// The defaults hold unless main() replaces them. An empty `keep` puts packages and stores in a
// temporary folder that goes at the end; a given folder stays.
struct Options {
    QList<int> sizes{10, 500, 2000, 10000, 100000};
    QList<int> flat{2000};
    int courses = 1000;
    int runs = 3;
    int timeoutS = 180;
    QString keep;
};

// A store with the interface language chosen (no question at start) and `count` courses.
bool makeStore(const QString &dir, const QString &packages, int count, int items)
{
    // Opens the store that the imports below go into. A count of 0 leaves a store with just the
    // language setting, as the empty library and the page-alone runs use it.
    if (!Store::open(dir))
        return false;
    Store::writeSetting(QStringLiteral("plang"), "English");
    for (int i = 0; i < count; ++i) {
        // The item count is part of the name, so stores of different sizes can share the packages
        // folder: c4-0 belongs to the library, c500-0 to the course of 500 items.
        const QString folder = QDir(packages).filePath(QStringLiteral("c%1-%2").arg(items).arg(i));
        if (!PageDocs::writePackage(folder, i, PageDocs::info(i, items), PageDocs::course(items)))
            return false;
        const CourseImport::Result result = CourseImport::import(folder);
        if (!result.ok) {
            std::fprintf(stderr, "import failed: %s\n", qPrintable(result.error));
            return false;
        }
    }
    // Closed before a child process opens the same folder and before the next makeStore() opens
    // another one.
    Store::close();
    return true;
}

// Either the figures or the failure is filled in; callers take an empty `failure` as success.
struct Outcome {
    QJsonObject figures;
    QString failure; // why there are no figures
};

// Runs one measurement in a child process and returns its figures. A child that does not start,
// outlives the timeout or prints no JSON object gives a failure text instead, so the caller can
// print it and go on with the other figures.
Outcome runOnce(const Options &options, const QStringList &arguments)
{
    QProcess child;
    // The child is this same executable: main() sees --run and hands over to Runs::run(), where
    // `arguments` begin at argv[2] with the mode and the store.
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments(QStringList{QStringLiteral("--run")} + arguments);
    // Messages on standard error stay out of the output that is parsed below.
    child.setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    using namespace std::chrono;
    // Stamped right before the start, so start_ms includes launching the process. The fixed format
    // matters: the default of six significant digits would turn 123456789.123 into 1.23457e+08 and
    // lose the milliseconds.
    env.insert(QStringLiteral("CORVANTA_BENCH_T0"),
               QString::number(duration<double, std::milli>(steady_clock::now().time_since_epoch()).count(), 'f', 3));
    child.setProcessEnvironment(env);
    child.start();
    Outcome outcome;
    if (!child.waitForStarted(10000)) {
        outcome.failure = QStringLiteral("did not start");
        return outcome;
    }
    QElapsedTimer clock;
    clock.start();
    long peak = 0;
    // Each wait of 100 ms that ends without the child's exit also serves as the sampling step for
    // its memory. The peak is used only in the timeout message, so a short spike between two
    // samples may go unseen.
    while (!child.waitForFinished(100)) {
        peak = std::max(peak, Runs::residentKiB(child.processId()));
        if (clock.elapsed() > options.timeoutS * 1000) {
            // kill() does not depend on the child's event loop, which may be busy for minutes at
            // the sizes measured here. The wait afterwards lets the process end before its
            // QProcess object goes.
            child.kill();
            child.waitForFinished(5000);
            outcome.failure = QStringLiteral("> %1 s, %2 MiB when stopped").arg(options.timeoutS).arg(peak / 1024);
            return outcome;
        }
    }
    // The program may print lines of its own first, so only the last one is parsed; trimming
    // removes the newline that would leave an empty last entry. With no output at all the list
    // still has one empty element, so last() is valid and the parse below fails in the ordinary
    // way.
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    const QJsonDocument doc = QJsonDocument::fromJson(lines.last());
    if (!doc.isObject()) {
        outcome.failure = QStringLiteral("no figures (exit %1)").arg(child.exitCode());
        std::fprintf(stderr, "%s\n", child.readAllStandardError().constData());
        return outcome;
    }
    outcome.figures = doc.object();
    return outcome;
}

// Median of `key` over the runs' figures; -1 when a run lacks it.
double median(const QList<QJsonObject> &runs, const char *key)
{
    QList<double> values;
    for (const QJsonObject &r : runs) {
        const double v = r.value(QLatin1String(key)).toDouble(-1);
        // One negative value makes the whole median -1, so a run whose paint never came is not
        // averaged away by the runs that worked.
        if (v < 0)
            return -1;
        values << v;
    }
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    // An odd count takes the middle value, so 10, 12 and 50 give 12; an even count takes the mean
    // of the two middle ones, so 10, 20, 30 and 40 give 25.
    return values.size() % 2 ? values.at(values.size() / 2)
                             : (values.at(values.size() / 2 - 1) + values.at(values.size() / 2)) / 2;
}

void line(const QString &what, const QString &value)
{
    std::printf("  %-58s %s\n", qPrintable(what), qPrintable(value));
    // Flushed line by line so that results show at once, also through a pipe, while later runs may
    // take minutes.
    std::fflush(stdout);
}

// A dash marks a figure that median() could not give.
QString ms(double v) { return v < 0 ? QStringLiteral("-") : QStringLiteral("%1 ms").arg(v, 0, 'f', 0); }
QString kib(double v) { return QStringLiteral("%1 MiB").arg(v / 1024, 0, 'f', 1); }

// Runs one figure `runs` times; prints the failure and returns nothing when one fails.
QList<QJsonObject> repeat(const Options &options, int runs, const QString &label, const QStringList &arguments)
{
    QList<QJsonObject> results;
    for (int i = 0; i < runs; ++i) {
        const Outcome o = runOnce(options, arguments);
        if (!o.failure.isEmpty()) {
            line(label, o.failure);
            // The first failure ends the series, so a size that hits the timeout costs one timeout
            // and not one for each run. The earlier results are dropped too, and callers skip
            // their lines on an empty list.
            return {};
        }
        results << o.figures;
    }
    return results;
}

// Makes all stores first, then measures the library and the course pages. A store that cannot be
// made ends the program with 1; a figure that fails only prints its reason, and the result is
// still 0.
int drive(const Options &options)
{
    QTemporaryDir temp;
    const QString root = options.keep.isEmpty() ? temp.path() : options.keep;
    const QString packages = QDir(root).filePath(QStringLiteral("packages"));
    auto storeOf = [&](const QString &name) { return QDir(root).filePath(QStringLiteral("store-") + name); };
    std::printf("Page scale (%s platform, medians of %d runs; generated documents)\n",
                qEnvironmentVariableIsSet("DISPLAY") ? "X display" : "offscreen", options.runs);

    // The library's courses have 4 items each, so its figures depend on the number of cards and
    // hardly on the courses behind them.
    if (!makeStore(storeOf(QStringLiteral("empty")), packages, 0, 0)
        || !makeStore(storeOf(QStringLiteral("library")), packages, options.courses, 4))
        return 1;
    for (int n : options.sizes) {
        // A course past the import's bound gets no store; that size is measured only by the
        // page-alone runs, which generate their document in the child.
        if (n <= Doc::maxItems && !makeStore(storeOf(QString::number(n)), packages, 1, n))
            return 1;
    }

    std::printf("Library\n");
    QList<QJsonObject> r = repeat(options, options.runs, "empty: start to the notice drawn",
                                  {QStringLiteral("start"), storeOf(QStringLiteral("empty"))});
    if (!r.isEmpty())
        line("empty: start to the notice drawn", ms(median(r, "start_ms")));
    const QString many = QString::number(options.courses);
    r = repeat(options, options.runs, many + " courses: start to first card drawn",
               {QStringLiteral("start"), storeOf(QStringLiteral("library"))});
    if (!r.isEmpty()) {
        line(many + " courses: start to first card drawn", ms(median(r, "start_ms")));
        line(many + " courses: resident memory at rest", kib(median(r, "rss_idle_kib")));
    }
    // One run gives all the search figures below, so the plain label appears only when a run
    // fails.
    r = repeat(options, options.runs, "search", {QStringLiteral("search"), storeOf(QStringLiteral("library"))});
    if (!r.isEmpty()) {
        line(many + " courses: narrowing, last key to drawn (delay included)", ms(median(r, "narrow_ms")));
        line(many + " courses: clearing the text, key to drawn", ms(median(r, "clear_ms")));
        line(many + " courses: ... of which the key's handling", ms(median(r, "clear_handled_ms")));
        line(many + " courses: close button, click to drawn", ms(median(r, "close_ms")));
        line(many + " courses: ... of which the click's handling", ms(median(r, "close_handled_ms")));
        // Both counts should equal the number of courses: they show that clearing and closing
        // really brought the whole list back, without which the times above would mean little.
        line("cards shown after clearing / after closing",
             QStringLiteral("%1 / %2").arg(median(r, "cleared_cards")).arg(median(r, "closed_cards")));
    }

    std::printf("Course page\n");
    for (int n : options.sizes) {
        // From 50000 items on a single run is made, because each takes long; the figures there are
        // single values and not medians of several.
        const int runs = n >= 50000 ? 1 : options.runs;
        const QString of = QStringLiteral("%1 items").arg(n);
        if (n <= Doc::maxItems) {
            r = repeat(options, runs, of + ": click to page drawn", {QStringLiteral("open"), storeOf(QString::number(n))});
            if (!r.isEmpty()) {
                // Growth is printed in total and per item: 20480 KiB over 2000 items reads as 20.0
                // MiB (10.24 KiB).
                const double growth = median(r, "rss_growth_kib");
                line(of + ": click to page drawn", ms(median(r, "open_ms")));
                line(of + ": memory growth (per item)",
                     kib(growth) + QStringLiteral(" (%1 KiB)").arg(growth / n, 0, 'f', 2));
                line(of + ": first segment opened", ms(median(r, "expand_ms")));
                line(of + ": search in the course, last key to drawn", ms(median(r, "search_ms")));
                line(of + ": clearing that search", ms(median(r, "search_clear_ms")));
            }
        }
        // The page-alone run starts on the empty store, so no imported course adds to its memory
        // or its time.
        r = repeat(options, runs, of + ": page alone, built to drawn",
                   {QStringLiteral("page"), storeOf(QStringLiteral("empty")), QString::number(n)});
        if (!r.isEmpty()) {
            const double rest = median(r, "rss_rest_kib");
            const double complete = median(r, "rss_complete_kib");
            line(of + ": page alone, built to drawn", ms(median(r, "page_ms")));
            line(of + ": page alone, memory at rest at the top (per item)",
                 kib(rest) + QStringLiteral(" (%1 KiB)").arg(rest / n, 0, 'f', 2));
            line(of + ": page alone, scrolled to the end until all made", ms(median(r, "complete_ms")));
            line(of + ": page alone, memory then (per item)",
                 kib(complete) + QStringLiteral(" (%1 KiB)").arg(complete / n, 0, 'f', 2));
        }
    }
    // The same page run with the extra "flat" argument, which makes the child generate the items
    // without segment headings. The full number of runs is made here at any size.
    for (int n : options.flat) {
        const QString of = QStringLiteral("%1 items outside segments").arg(n);
        r = repeat(options, options.runs, of + ": page alone, built to drawn",
                   {QStringLiteral("page"), storeOf(QStringLiteral("empty")), QString::number(n), QStringLiteral("flat")});
        if (!r.isEmpty()) {
            const double rest = median(r, "rss_rest_kib");
            const double complete = median(r, "rss_complete_kib");
            line(of + ": page alone, built to drawn", ms(median(r, "page_ms")));
            line(of + ": page alone, memory at rest at the top (per item)",
                 kib(rest) + QStringLiteral(" (%1 KiB)").arg(rest / n, 0, 'f', 2));
            line(of + ": page alone, scrolled to the end until all made", ms(median(r, "complete_ms")));
            line(of + ": page alone, memory then (per item)",
                 kib(complete) + QStringLiteral(" (%1 KiB)").arg(complete / n, 0, 'f', 2));
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object below: Runs::run() creates a QApplication of its
    // own, and a process can have only one at a time.
    if (argc >= 4 && QByteArray(argv[1]) == "--run")
        return Runs::run(argc, argv);

    QCoreApplication app(argc, argv);
    Options options;
    const QStringList args = app.arguments();
    // Options come in pairs of name and value, so the loop moves two arguments at a time.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString key = args.at(i), value = args.at(i + 1);
        if (key == QLatin1String("--sizes")) {
            // A given list replaces the default sizes and does not add to them.
            options.sizes.clear();
            for (const QString &s : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
                options.sizes << s.toInt();
        } else if (key == QLatin1String("--flat")) {
            options.flat.clear();
            for (const QString &s : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
                options.flat << s.toInt();
        } else if (key == QLatin1String("--courses")) {
            options.courses = value.toInt();
        } else if (key == QLatin1String("--runs")) {
            // At least one run, since with none repeat() would return an empty list and no figure
            // would be printed.
            options.runs = std::max(1, value.toInt());
        } else if (key == QLatin1String("--timeout")) {
            options.timeoutS = value.toInt();
        } else if (key == QLatin1String("--keep")) {
            options.keep = value;
        } else {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(key));
            return 2;
        }
    }
    return drive(options);
}
