/*
 * Fills the shared table of small pictures from the program's resources, measures titles for
 * eliding, and hands links to the system. The table and the opener are function-local statics,
 * made on first use and changed in place through the reference returned. Links found in course
 * text go through a scheme check before they reach the general opener, which checks nothing
 * itself.
 */
#include "courses/IconTable.h"

#include "store/Settings.h"

#include <QDesktopServices>
#include <QFont>
#include <QUrl>
#include <QIcon>
#include <QTransform>

#include <cmath>
#include <memory>

QHash<QString, QPixmap> &iconTable()
{
    static QHash<QString, QPixmap> table;
    return table;
}

void fillIconTable()
{
    // Pixmaps need the application object, so this must run after that is constructed. A second
    // run replaces the entries.
    QHash<QString, QPixmap> &table = iconTable();
    for (const char *key : {"vid", "aud", "exm", "txt", "dls"}) {
        const QString name = QString::fromLatin1(key);
        table.insert(name, QIcon(QStringLiteral(":/img/%1.svg").arg(name)).pixmap(13, 13));
    }
    // The marks of rows: a gate not passed yet, a file kept on this computer.
    table.insert(QStringLiteral("lock"), QIcon(QStringLiteral(":/img/lock.svg")).pixmap(13, 13));
    table.insert(QStringLiteral("downloaded"), QIcon(QStringLiteral(":/img/download.svg")).pixmap(13, 13));
    QTransform half;
    half.rotate(180);
    const QPixmap uw = QIcon(QStringLiteral(":/img/arrow.svg")).pixmap(15, 15);
    const QPixmap ub = QIcon(QStringLiteral(":/img/arrow_b.svg")).pixmap(15, 15);
    table.insert(QStringLiteral("uw"), uw);
    // The down arrows are the up arrows turned by 180 degrees; a picture that failed to load stays
    // null.
    table.insert(QStringLiteral("dw"), uw.isNull() ? uw : uw.transformed(half));
    table.insert(QStringLiteral("ub"), ub);
    table.insert(QStringLiteral("db"), ub.isNull() ? ub : ub.transformed(half));
}

const QFontMetrics &elideMetrics()
{
    static std::unique_ptr<QFontMetrics> metrics;
    if (!metrics) {
        QFont probe(QStringLiteral("qzfont"));
        probe.setPointSize(100);
        // Width grows about linearly with point size, so one probe at 100 points gives the scale:
        // an average of 60 pixels leads to 78 / 60 * 100 = 130 points. A width of 0 keeps 100
        // points, and the size never falls below 1. The result is kept for the life of the
        // program.
        const int w = QFontMetrics(probe).averageCharWidth();
        QFont font(QStringLiteral("qzfont"));
        font.setPointSize(w > 0 ? std::max(1, int(std::floor(78.0 / w * 100))) : 100);
        metrics = std::make_unique<QFontMetrics>(font);
    }
    return *metrics;
}

QString elideTitle(const QString &text, int width)
{
    return elideMetrics().elidedText(text, Qt::ElideRight, width);
}

QString directionMark()
{
    return Settings::get().ltr ? QString(QChar(0x200E)) : QString(QChar(0x200F));
}

static std::function<bool(const QUrl &)> &externalOpener()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

bool openExternal(const QUrl &url)
{
    // An empty function set as the opener brings the system's handler back.
    if (externalOpener())
        return externalOpener()(url);
    return QDesktopServices::openUrl(url);
}

void setExternalOpener(std::function<bool(const QUrl &)> opener)
{
    externalOpener() = std::move(opener);
}

bool mayLeaveProgram(const QUrl &url)
{
    // A relative link has an empty scheme and is refused, as is "file".
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

void openCourseLink(const QUrl &url)
{
    if (mayLeaveProgram(url))
        openExternal(url);
}
