// Collects the program's log while it lives: every message of the corvanta.* categories
// (and of any other category, for checks that nothing leaks), from any thread, with its
// type. The rules given turn categories on or off for the capture's life.
#pragma once

#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QVector>

class LogCapture
{
public:
    struct Line {
        QtMsgType type;
        QString category, text;
    };

    explicit LogCapture(const QString &rules = QString())
    {
        QMutexLocker lock(&mutex());
        active() = this;
        if (!rules.isEmpty())
            QLoggingCategory::setFilterRules(rules);
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
        QMutexLocker lock(&mutex());
        active() = nullptr;
    }

    QVector<Line> lines() const
    {
        QMutexLocker lock(&mutex());
        return m_lines;
    }
    // The lines of one category ("corvanta.store"), optionally of one type only.
    QVector<Line> of(const QString &category) const
    {
        QVector<Line> found;
        for (const Line &line : lines())
            if (line.category == category)
                found.append(line);
        return found;
    }
    // Everything captured as one text, for failure messages and leak checks.
    QString all() const
    {
        QString text;
        for (const Line &line : lines())
            text += line.category + QLatin1String(": ") + line.text + QLatin1Char('\n');
        return text;
    }
    void clear()
    {
        QMutexLocker lock(&mutex());
        m_lines.clear();
    }

private:
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    static LogCapture *&active()
    {
        static LogCapture *capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        QMutexLocker lock(&mutex());
        if (LogCapture *capture = active())
            capture->m_lines.append({type, QString::fromLatin1(context.category ? context.category : ""), text});
    }

    QtMessageHandler m_previous = nullptr;
    QVector<Line> m_lines; // guarded by mutex()
};
