// One of the program's translation tables installed for a test, with the interface's
// direction set from it as start-up sets it; both are undone when the object goes.
// The test links corvanta_resources and calls corvantaInitResources() first.
#pragma once

#include "widgets/UiContext.h"

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

class InterfaceLanguage
{
public:
    explicit InterfaceLanguage(const QString &language)
        : m_wasLtr(UiContext::get().ltr)
    {
        loaded = m_table.load(QStringLiteral(":/qm/") + language);
        if (loaded)
            QCoreApplication::installTranslator(&m_table);
        UiContext::get().ltr = QCoreApplication::translate("QObject", "direction") == QLatin1String("ltr");
    }
    ~InterfaceLanguage()
    {
        QCoreApplication::removeTranslator(&m_table);
        UiContext::get().ltr = m_wasLtr;
    }
    InterfaceLanguage(const InterfaceLanguage &) = delete;
    InterfaceLanguage &operator=(const InterfaceLanguage &) = delete;

    bool loaded = false;

private:
    QTranslator m_table;
    bool m_wasLtr;
};
