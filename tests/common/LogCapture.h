// Collects the program's log while it lives: every message of the corvanta.* categories
// (and of any other category, for checks that nothing leaks), from any thread, with its
// type. The rules given turn categories on or off for the capture's life.
#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QVector>

#include <mutex>

class LogCapture
{
public:
    struct Line {
        QtMsgType type;
        QString category, text;
    };

    explicit LogCapture(const QString &rules = QString())
    {
        std::lock_guard<std::mutex> lock(mutex());
        active() = this;
        if (!rules.isEmpty())
            QLoggingCategory::setFilterRules(rules);
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
        std::lock_guard<std::mutex> lock(mutex());
        active() = nullptr;
    }

    QVector<Line> lines() const
    {
        std::lock_guard<std::mutex> lock(mutex());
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
        std::lock_guard<std::mutex> lock(mutex());
        m_lines.clear();
    }

private:
    // A standard mutex: ThreadSanitizer sees its order (Qt 5's QMutex it cannot).
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static LogCapture *&active()
    {
        static LogCapture *capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        std::lock_guard<std::mutex> lock(mutex());
        if (LogCapture *capture = active())
            capture->m_lines.append({type, QString::fromLatin1(context.category ? context.category : ""), text});
    }

    QtMessageHandler m_previous = nullptr;
    QVector<Line> m_lines; // guarded by mutex()
};
