// The exams a learner has passed, per course (`lid`, `cid`), in the store's `passed` table.
// The course page marks them passed; the course controller adds one when an exam is passed.
// User-interface thread only.
#pragma once

#include <QByteArray>
#include <QSqlError>
#include <QString>
#include <QStringList>

class PassedExams
{
public:
    // Exam identifiers as 24 lower-case hexadecimal digits, oldest first. A failed read
    // gives an empty list and, when asked for, the error.
    static QStringList list(const QByteArray &lid, const QByteArray &cid, QSqlError *error = nullptr);
    // Adds one (stored in lower case); an exam already listed changes nothing.
    static QSqlError add(const QByteArray &lid, const QByteArray &cid, const QString &examId);
};
