// Adding a course package to the library. A package is a folder holding course.json =
// {"lid": 24 hex digits, "cid": 24 hex digits, "info": {...}, "data": [...]} beside its media
// files and the picture folder "data". The courses page and tools/corvanta-import share it.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlError>
#include <QString>

class CourseImport
{
    Q_DECLARE_TR_FUNCTIONS(CourseImport)

public:
    struct Package {
        QByteArray lid, cid; // 12 bytes each
        QJsonObject info;
        QJsonArray data;
    };

    struct Result {
        bool ok = false;
        bool updated = false; // the key was already in the library
        QByteArray lid, cid;
        QString error;        // translated message when !ok
        QSqlError sqlError;   // set when the store failed
    };

    // Reads and checks FOLDER/course.json; on failure returns false with a translated message.
    static bool readPackage(const QString &folder, Package &package, QString &error);
    // The checks of readPackage on the text of a course.json; `folder` names the package in
    // the message (a folder or an archive).
    static bool parsePackage(const QByteArray &json, const QString &folder, Package &package, QString &error);

    // Imports the package into the store's courses table on the default connection: a new key
    // gets a row whose path is the folder; a known key gets the new info and data and keeps
    // its path and last-opened time. Nothing changes on failure.
    static Result import(const QString &folder);

    // 24 hexadecimal digits, either case, and nothing else.
    static bool isKeyText(const QString &text);
};
