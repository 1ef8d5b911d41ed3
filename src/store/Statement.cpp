#include "store/Statement.h"

#include "platform/Log.h"

#include <QSqlDatabase>
#include <QSqlRecord>

namespace {

// Set by tests only; empty means every statement runs. User-interface thread only.
QString failingPart;

QString connectionName(const QString &connection)
{
    return connection.isEmpty() ? QString::fromLatin1(QSqlDatabase::defaultConnection) : connection;
}

} // namespace

Statement::Statement(const QString &text, const QString &connection)
    : m_text(text), m_connection(connectionName(connection))
{
    // A store that was never opened (tools, tests of a single page) fails quietly here
    // instead of each query warning about it.
    if (!QSqlDatabase::contains(m_connection))
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen())
        return;
    m_query = QSqlQuery(db);
    m_query.setForwardOnly(true);
    m_ready = m_query.prepare(text);
    if (!m_ready)
        m_error = m_query.lastError();
}

Statement &Statement::bind(const QVariant &value)
{
    if (m_ready)
        m_query.addBindValue(value);
    return *this;
}

bool Statement::exec()
{
    if (!failingPart.isEmpty() && m_text.contains(failingPart)) {
        m_error = QSqlError(QStringLiteral("made to fail"), m_text, QSqlError::StatementError);
        return false;
    }
    if (!m_ready) {
        if (m_error.type() == QSqlError::NoError)
            m_error = QSqlError(QString(), QStringLiteral("the database is not open"), QSqlError::ConnectionError);
        return false;
    }
    if (m_query.exec()) {
        m_error = QSqlError();
        return true;
    }
    m_error = m_query.lastError();
    // Only the statement's text: the bound values stay out of the log.
    qCDebug(logStore) << "statement failed:" << m_text << "-" << m_error.text();
    return false;
}

int Statement::column(const QString &name) const
{
    return m_query.record().indexOf(name);
}

void Statement::failContaining(const QString &part)
{
    failingPart = part;
}
