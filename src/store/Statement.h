// One SQL statement of the store classes, on the store's default connection unless another
// is named. Every statement the store runs goes through here: this is where a test makes
// chosen statements fail (Store::failStatements) to reach the callers' failure paths.
// Store-internal; pages, the window and the engine use the named operations instead.
// User-interface thread only, like the store.
#pragma once

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

class Statement
{
public:
    // Prepares `text` (bound parameters only) on `connection`; empty = the default one.
    explicit Statement(const QString &text, const QString &connection = QString());

    Statement &bind(const QVariant &value);
    // False when the database is not open, the statement failed or a test made it fail;
    // error() then says why.
    bool exec();
    bool next() { return m_query.next(); }
    QVariant value(int column) const { return m_query.value(column); }
    // Column index of a field in the result; -1 when it is missing.
    int column(const QString &name) const;
    QVariant lastInsertId() const { return m_query.lastInsertId(); }
    int rowsAffected() const { return m_query.numRowsAffected(); }
    const QSqlError &error() const { return m_error; }

    // Statements whose text contains `part` fail from now on, as if the database had
    // refused them, until this is called with an empty text. Set by Store::failStatements.
    static void failContaining(const QString &part);

private:
    QString m_text;
    QString m_connection;
    QSqlQuery m_query;
    QSqlError m_error;
    bool m_ready = false;
};
