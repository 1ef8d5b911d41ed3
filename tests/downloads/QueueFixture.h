// What the downloads tests share: a store of their own in a temporary folder, a course
// row pointing at a storage folder, the English table and resources.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTranslator>
#include <QVariant>

#include "resources/Resources.h"
#include "store/Settings.h"
#include "store/Store.h"
#include "widgets/UiContext.h"

struct QueueFixture {
    QTemporaryDir dir;
    QTranslator english;

    bool open()
    {
        corvantaInitResources();
        if (!dir.isValid() || !Store::open(dir.filePath(QStringLiteral("store"))))
            return false;
        Settings::get().ltr = true;
        Settings::get().helpBase = QStringLiteral("help.test/en");
        UiContext::get() = {true, QStringLiteral("help.test/en")};
        return english.load(QStringLiteral(":/qm/English")) && QCoreApplication::installTranslator(&english);
    }

    static QByteArray id(char seed) { return QByteArray(12, seed); }

    // A course row whose storage folder is `folder` (created unless `create` is false).
    bool addCourse(const QByteArray &lid, const QByteArray &cid, const QString &folder, bool create = true)
    {
        if (create && !QDir().mkpath(folder))
            return false;
        QSqlQuery query;
        query.prepare(QStringLiteral("REPLACE INTO courses (lid, cid, path, info, data) VALUES (?, ?, ?, '{}', '[]')"));
        query.addBindValue(lid);
        query.addBindValue(cid);
        query.addBindValue(folder);
        return query.exec();
    }

    static void clear()
    {
        QSqlQuery().exec(QStringLiteral("DELETE FROM downloads"));
        QSqlQuery().exec(QStringLiteral("DELETE FROM finished"));
        QSqlQuery().exec(QStringLiteral("DELETE FROM courses"));
    }

    static int tableRows()
    {
        QSqlQuery query(QStringLiteral("SELECT COUNT(*) FROM downloads"));
        return query.next() ? query.value(0).toInt() : -1;
    }
};
