// Start-up: toolkit set-up, fonts, palette, style sheet, store, language choice,
// translator and the main window. main() only strings these together.
#pragma once

#include <QString>
#include <QStringList>
#include <QTranslator>
#include <memory>

#include "app/PackageOpen.h"
#include "app/Win.h"

class QApplication;

namespace Startup {

// Before the application object exists: thread priority, high-DPI and OpenGL attributes.
void beforeApplication();

// With the application object: resources, fonts, name and version, window icon,
// palette and style sheet.
void prepare(QApplication &app);

// The application style sheet built from the skin colours.
QString styleSheet();
// The rules that make the keyboard focus visible, installed after the style sheet: an
// outline in the accent colour around a focused button, check box, radio button or exam
// button, and an accent border on a focused combo box.
QString focusStyleSheet();

// Entries of a language list joined with "&"; empty parts stay.
QStringList languages(const QString &list);

// Row preselected in the language choice: the entry equal to `preferred`; with no
// preferred entry, the one equal to `systemLanguage` (the English name of the system
// locale's language); otherwise row 1.
int preselectedRow(const QStringList &entries, const QString &preferred,
                   const QString &systemLanguage);

// Stores the interface language as `plang`: the only entry of `list`, or the one the
// user picks in the language dialog.
QString chooseLanguage(const QString &list, const QString &preferred);

// Loads ":/qm/" + language and installs it; the translator stays installed while the
// returned object lives. A table that is missing still returns the (empty) translator.
std::unique_ptr<QTranslator> installTranslator(const QString &language);

// Whether the installed tables say the interface runs left to right.
bool directionIsLtr();

// What outlives start-up, destroyed in this order: the package being opened, the window,
// then the translator.
struct Session {
    std::unique_ptr<QTranslator> translator;
    std::unique_ptr<Win> window;
    std::unique_ptr<PackageOpen> package;
    int exitCode = 0;
    ~Session();
};

// Store, settings, language, help base, translator, main window. On a store that cannot
// be opened it shows the "DbErr." dialog, sets exitCode to its result and returns false
// without creating the window.
bool start(Session &session);

// The course package of the command line (a folder or a NAME.corvanta archive): added to
// the library and opened in the session's window once the event loop runs.
void openPackage(Session &session, const QString &path);

} // namespace Startup
