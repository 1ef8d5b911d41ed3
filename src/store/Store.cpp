/*
 * Opens the database as the default connection, brings its tables up to date and moves settings
 * between `configs` and the Settings record. open comes first: it creates the tables, then the
 * later side tables, then copies courses from an older file. Each writeSetting overload turns its
 * value into text for storeValue, which updates the record and the row together; loadSettings goes
 * the other way. The connection is shared with every Statement that names no other.
 */
#include "store/Store.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStandardPaths>
#include <QVariant>

#include "platform/Log.h"
#include "store/Statement.h"

namespace {

// Set by tests; empty means the standard location. User-interface thread only.
QString folderOverride;
QString lastOpenError; // User-interface thread only

// Run in order: the index needs its table, and the `ver` row needs `configs`. That row comes last,
// so until it is written version() gives 0 and the next open runs the list again; a CREATE for a
// table already there just fails.
const char *const schema[] = {
    "CREATE TABLE courses (lid BLOB, cid BLOB, data BLOB, info TEXT, path TEXT, sync INTEGER, star INTEGER, last INTEGER, PRIMARY KEY (lid, cid))",
    "CREATE TABLE downloads (id INTEGER PRIMARY KEY AUTOINCREMENT, lid BLOB, cid BLOB, mid BLOB, low INTEGER, size INTEGER, name TEXT)",
    "CREATE UNIQUE INDEX uniq ON downloads (lid, cid, mid, low)",
    "CREATE TABLE uploads (id INTEGER PRIMARY KEY AUTOINCREMENT, body BLOB)",
    "CREATE TABLE metas (id BLOB, key INTEGER, num INTEGER, buf BLOB, PRIMARY KEY (id, key))",
    "CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)",
    "INSERT INTO configs (key, val) VALUES ('ver', '1')",
};

// Tables that came after the first schema. A version 1 file from before them keeps working:
// they are created on open, when missing, without touching the "ver" row.
const char *const sideTables[] = {
    // The exams passed, per course.
    "CREATE TABLE IF NOT EXISTS passed (lid BLOB, cid BLOB, eid TEXT, PRIMARY KEY (lid, cid, eid))",
    // What was watched of each item, per course (LessonProgress).
    "CREATE TABLE IF NOT EXISTS watched (lid BLOB, cid BLOB, mid BLOB, ranges BLOB, ended INTEGER, at INTEGER, "
    "PRIMARY KEY (lid, cid, mid))",
    // Downloads that completed, listed until the learner clears them (FinishedDownloads).
    "CREATE TABLE IF NOT EXISTS finished (id INTEGER PRIMARY KEY AUTOINCREMENT, lid BLOB, cid BLOB, mid BLOB, "
    "low INTEGER, name TEXT)",
};

const char oldConnection[] = "qz4";

// Copies the courses of an older database into the open one, then renames the old
// file so this happens once. Rows whose key already exists are skipped.
void takeOver(const QString &dir)
{
    const QString oldPath = QDir(dir).filePath(QString::fromLatin1(Store::oldFileName));
    if (!QFile::exists(oldPath))
        return;
    {
        // A second, named connection keeps the old file apart from the default one. The block ends
        // the handles `old` and `rows` before removeDatabase, which warns about a connection still
        // in use.
        QSqlDatabase old = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QString::fromLatin1(oldConnection));
        old.setDatabaseName(oldPath);
        if (old.open()) {
            Statement rows(QStringLiteral("SELECT * FROM courses"), QString::fromLatin1(oldConnection));
            const int lid = rows.exec() ? rows.column(QStringLiteral("lid")) : -1;
            const int cid = rows.column(QStringLiteral("cid"));
            const int info = rows.column(QStringLiteral("info"));
            const int path = rows.column(QStringLiteral("path"));
            // Without its key a row cannot be told apart from any other: copy nothing.
            while (lid >= 0 && cid >= 0 && rows.next()) {
                // A plain INSERT fails on a key already present and the result is ignored, which
                // is how duplicates are skipped. Columns not named here stay NULL.
                Statement(QStringLiteral("INSERT INTO courses (lid, cid, info, path) VALUES (?, ?, ?, ?)"))
                    .bind(rows.value(lid))
                    .bind(rows.value(cid))
                    .bind(rows.value(info))
                    .bind(rows.value(path))
                    .exec();
            }
        }
        old.close();
    }
    QSqlDatabase::removeDatabase(QString::fromLatin1(oldConnection));
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hh-mm"));
    QFile::rename(oldPath, QDir(dir).filePath(QStringLiteral("qz4@") + stamp + QStringLiteral(".db")));
}

void storeValue(const QString &key, const QString &value)
{
    Settings::get().assign(key, value.toUtf8());
    Statement(QStringLiteral("REPLACE INTO configs (key, val) VALUES (?, ?)")).bind(key).bind(value).exec();
}

} // namespace

QString Store::folder()
{
    if (!folderOverride.isEmpty())
        return folderOverride;
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

void Store::setFolder(const QString &dir)
{
    folderOverride = dir;
}

QString Store::path()
{
    return QDir(folder()).filePath(QString::fromLatin1(fileName));
}

bool Store::open(const QString &dir)
{
    close();
    lastOpenError.clear();
    if (dir.isEmpty() || !QDir().mkpath(dir)) {
        lastOpenError = QStringLiteral("the folder \"%1\" cannot be made").arg(dir);
        return false;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(QDir(dir).filePath(QString::fromLatin1(fileName)));
        if (!db.open()) {
            lastOpenError = db.lastError().text();
            // The handle is dropped first, so that close() does not remove a connection still in
            // use.
            db = QSqlDatabase();
            close();
            return false;
        }
    }
    qCDebug(logStore) << "opened" << QDir(dir).filePath(QString::fromLatin1(fileName));
    // 0 also covers a file without `configs`: the query fails and the file counts as new.
    const int ver = version();
    if (ver == 0) {
        for (const char *statement : schema)
            Statement(QString::fromLatin1(statement)).exec();
    }
    // A file of another version is opened but left as it is, without side tables or takeover;
    // version() tells the caller.
    if (ver != 0 && ver != 1)
        return true;
    for (const char *statement : sideTables)
        Statement(QString::fromLatin1(statement)).exec();
    takeOver(dir);
    return true;
}

QString Store::openError()
{
    return lastOpenError;
}

bool Store::isOpen()
{
    // `false` keeps database() from opening a closed connection, which would make the answer true.
    return QSqlDatabase::contains() && QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).isOpen();
}

void Store::close()
{
    if (!QSqlDatabase::contains())
        return;
    QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).close();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

int Store::version()
{
    Statement query(QStringLiteral("SELECT val FROM configs WHERE key='ver'"));
    if (query.exec() && query.next())
        return query.value(0).toInt();
    return 0;
}

Settings &Store::loadSettings()
{
    Settings &settings = Settings::get();
    // Keep what start-up derives; reload only what is stored.
    const bool ltr = settings.ltr;
    const QString helpBase = settings.helpBase;
    settings = Settings();
    settings.ltr = ltr;
    settings.helpBase = helpBase;
    Statement query(QStringLiteral("SELECT * FROM configs"));
    if (query.exec()) {
        const int key = query.column(QStringLiteral("key"));
        const int val = query.column(QStringLiteral("val"));
        while (query.next())
            settings.assign(query.value(key).toString(), query.value(val).toByteArray());
    }
    // Done after all rows are read, as a stored pcache of 500 would otherwise stay; it becomes
    // 100.
    settings.clamp();
    return settings;
}

void Store::writeSetting(const QString &key, const QString &value)
{
    storeValue(key, value);
}

// Without this overload a string literal would pick the bool one, since pointer to bool is a
// built-in conversion and QString a user-defined one.
void Store::writeSetting(const QString &key, const char *value)
{
    storeValue(key, QString::fromUtf8(value));
}

void Store::writeSetting(const QString &key, int value)
{
    storeValue(key, QString::number(value));
}

void Store::writeSetting(const QString &key, bool value)
{
    // Digits, because assign reads flags as numbers: "true" would load as the default.
    storeValue(key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool Store::removeDatabase()
{
    const QString file = path();
    close();
    QFile::remove(file);
    // Asks whether the file exists rather than whether remove worked, so a file that was never
    // there counts as success.
    return !QFile::exists(file);
}

void Store::reset(const std::function<bool()> &relaunch)
{
    qCInfo(logStore) << "reset: the database is removed and the program starts again";
    // Removed before the relaunch, or the new instance could open the old database.
    removeDatabase();
    if (relaunch)
        relaunch();
    QCoreApplication::quit();
}

void Store::failStatements(const QString &part)
{
    // Statement holds the text for all store classes: "uploads" also makes the outbox's row
    // operations fail.
    Statement::failContaining(part);
}
