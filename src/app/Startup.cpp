#include "app/Startup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QListWidget>
#include <QLocale>
#include <QPalette>
#include <QThread>
#include <QTranslator>

#include "app/CourseController.h"
#include "app/Win.h"
#include "platform/Log.h"
#include "resources/BuildSettings.h"
#include "resources/Resources.h"
#include "store/Settings.h"
#include "store/Store.h"
#include "widgets/UiContext.h"
#include "widgets/WDialog.h"

namespace Startup {

void beforeApplication()
{
    QThread::currentThread()->setPriority(QThread::TimeCriticalPriority);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
}

void prepare(QApplication &app)
{
    corvantaInitResources();
    // A missing font leaves the toolkit's default in its place.
    QFontDatabase::addApplicationFont(QStringLiteral(":/font/fn.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/font/fb.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/font/ft.ttf"));
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);

    QCoreApplication::setApplicationName(QString::fromLatin1(Build::appName));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(Build::appVersion));
    // Ties the windows to the installed desktop entry, so the desktop shows its icon and name.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(Build::desktopId));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/skin/icon")));

    // Disabled texts without the embossed light shadow.
    QPalette palette = QApplication::palette();
    palette.setBrush(QPalette::Disabled, QPalette::Light, QBrush(QColor(0, 0, 0, 0), Qt::SolidPattern));
    QApplication::setPalette(palette);

    app.setStyleSheet(styleSheet() + focusStyleSheet());
}

QStringList languages(const QString &list)
{
    return list.split(QLatin1Char('&'));
}

int preselectedRow(const QStringList &entries, const QString &preferred, const QString &systemLanguage)
{
    const QString wanted = preferred.isEmpty() ? systemLanguage : preferred;
    const int row = entries.indexOf(wanted);
    return row >= 0 ? row : 1;
}

QString chooseLanguage(const QString &list, const QString &preferred)
{
    const QStringList entries = languages(list);
    if (entries.size() == 1) {
        Store::writeSetting(QStringLiteral("plang"), entries.first());
        return entries.first();
    }

    auto *dialog = new WDialog;
    dialog->setTitle(QString::fromLatin1(Build::appName) + QStringLiteral(" Language"));
    auto *list_ = new QListWidget;
    list_->addItems(entries);
    const int row = preselectedRow(entries, preferred, QLocale::languageToString(QLocale::system().language()));
    list_->setCurrentRow(qBound(0, row, entries.size() - 1));
    dialog->setBody(list_);
    bool clicked = false;
    // No translation table is loaded yet, so the button shows its text as is.
    dialog->addButton(QStringLiteral("Select"), [dialog, &clicked] {
        clicked = true;
        dialog->accept();
    });
    dialog->exec();
    // Closed by the button or otherwise (Escape), the current row is the choice.
    const QString chosen = list_->currentItem() ? list_->currentItem()->text() : QString();
    // A button click deletes the dialog later; otherwise it is still ours.
    if (!clicked)
        delete dialog;
    Store::writeSetting(QStringLiteral("plang"), chosen);
    return chosen;
}

std::unique_ptr<QTranslator> installTranslator(const QString &language)
{
    auto translator = std::make_unique<QTranslator>();
    // load() falls back to the name without ".qm", which is how the tables are named.
    if (translator->load(QStringLiteral(":/qm/") + language + QStringLiteral(".qm")))
        QCoreApplication::installTranslator(translator.get());
    return translator;
}

bool directionIsLtr()
{
    return QCoreApplication::translate("QObject", "direction") == QLatin1String("ltr");
}

Session::~Session()
{
    package.reset();
    window.reset();
    translator.reset();
}

bool start(Session &session)
{
    if (!Store::open()) {
        qCCritical(logStore).noquote() << QStringLiteral("the database %1 cannot be opened: %2")
                                              .arg(Store::path(), Store::openError());
        // Without the store there is no language yet: English rather than the bare keys.
        const std::unique_ptr<QTranslator> english = installTranslator(QStringLiteral("English"));
        auto *dialog = new WDialog;
        bool clicked = false;
        dialog->addButton(QCoreApplication::translate("QObject", "Close APP"), [&clicked] { clicked = true; });
        dialog->setMessage(QCoreApplication::translate("QObject", "DbErr."), false);
        session.exitCode = dialog->exec();
        if (!clicked)
            delete dialog;
        return false;
    }

    Settings &settings = Store::loadSettings();
    if (settings.plang.isEmpty())
        chooseLanguage(QString::fromUtf8(Build::languageList), QString::fromUtf8(Build::preferredLanguage));

    settings.helpBase = Settings::makeHelpBase(Build::helpHost(), settings.plang);
    session.translator = installTranslator(settings.plang);
    settings.ltr = directionIsLtr();
    qCDebug(logApp).noquote() << "database" << Store::path() << "language" << settings.plang
                              << (settings.ltr ? "left to right" : "right to left");
    UiContext::get() = {settings.ltr, settings.helpBase};
    session.window = std::make_unique<Win>();
    return true;
}

void openPackage(Session &session, const QString &path)
{
    // The course controller is the library's host: the package opens as a clicked course
    // card would.
    session.package = std::make_unique<PackageOpen>(*session.window->controller(), session.window.get());
    session.package->open(path);
}

} // namespace Startup
