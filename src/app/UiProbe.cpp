/*
 * Polls from a timer until a visible top-level window is exposed, then writes a snapshot of the
 * windows, labels and buttons to a file and closes the windows. It runs once, inside the event
 * loop, and only when the environment names a file; the file-local helpers collect and format the
 * snapshot.
 */
#include "app/UiProbe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr int pollMs = 100;
constexpr int giveUpMs = 30000;

QByteArray line(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

void write(const QString &path)
{
    QByteArray out;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        out += line({{"window", QString::fromLatin1(top->metaObject()->className())},
                     {"title", top->windowTitle()},
                     {"exposed", top->windowHandle() && top->windowHandle()->isExposed()}});
        for (QWidget *w : top->findChildren<QWidget *>()) {
            // Tested against top, so a label on a hidden page is left out.
            if (!w->isVisibleTo(top))
                continue;
            QString text;
            if (auto *label = qobject_cast<QLabel *>(w))
                text = label->text();
            else if (auto *button = qobject_cast<QAbstractButton *>(w))
                text = button->text();
            else
                continue;
            out += line({{"class", QString::fromLatin1(w->metaObject()->className())},
                         {"name", w->objectName()},
                         {"text", text}});
        }
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(out);
}

bool mainWindowShown()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowHandle() && top->windowHandle()->isExposed())
            return true;
    return false;
}

} // namespace

void UiProbe::startFromEnvironment()
{
    const QString path = qEnvironmentVariable("CORVANTA_UI_PROBE");
    if (path.isEmpty())
        return;
    auto *timer = new QTimer(qApp);
    auto *waited = new QElapsedTimer;
    waited->start();
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, waited, path] {
        // After 30000 ms the snapshot is written even with no exposed window, so a run whose
        // window never appears is not left waiting.
        if (!mainWindowShown() && waited->elapsed() < giveUpMs)
            return;
        timer->stop();
        timer->deleteLater();
        // Has no QObject parent to free it; the stopped timer does not use it again.
        delete waited;
        write(path);
        // Left to the event loop, after this slot has returned.
        QTimer::singleShot(0, qApp, &QApplication::closeAllWindows);
    });
    timer->start(pollMs);
}
