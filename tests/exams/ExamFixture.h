// Exam rows for the exam tests: documents made here, rows as the course page makes them.
#pragma once

#include "courses/WContent.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVector>

#include <memory>

struct ExamSpec {
    int questions = 4;
    int mark = 50;
    int time = 0;
    int wait = 0;
    int preq = 0;
    int online = 0;
    QVector<int> optionCounts; // options per question; 4 each when empty
};

// Question i (from 0) has the id 24 hex digits of i + 1, options "right", "wrong 1", ...
inline QString questionId(int i)
{
    return QStringLiteral("%1").arg(i + 1, 24, 16, QLatin1Char('0'));
}

inline QJsonObject examElement(const ExamSpec &spec, const QString &id = QStringLiteral("0a0b0c0d0e0f101112131415"))
{
    QJsonArray items;
    for (int i = 0; i < spec.questions; ++i) {
        QJsonArray opts{QStringLiteral("right")};
        const int options = i < spec.optionCounts.size() ? spec.optionCounts.at(i) : 4;
        for (int k = 1; k < options; ++k)
            opts.append(QStringLiteral("wrong %1").arg(k));
        items.append(QJsonObject{{QStringLiteral("_id"), questionId(i)},
                                 {QStringLiteral("desc"), QStringLiteral("Question <b>%1</b>").arg(i + 1)},
                                 {QStringLiteral("opts"), opts}});
    }
    const QJsonObject exam{{QStringLiteral("mark"), spec.mark},   {QStringLiteral("time"), spec.time},
                           {QStringLiteral("wait"), spec.wait},   {QStringLiteral("preq"), spec.preq},
                           {QStringLiteral("online"), spec.online}};
    return QJsonObject{{QStringLiteral("_id"), id},          {QStringLiteral("type"), QStringLiteral("exm")},
                       {QStringLiteral("name"), QStringLiteral("Final Exam")},
                       {QStringLiteral("stat"), 1},          {QStringLiteral("exam"), exam},
                       {QStringLiteral("items"), items}};
}

inline std::unique_ptr<WExam> examRow(const ExamSpec &spec, bool passed = false,
                                      const QString &id = QStringLiteral("0a0b0c0d0e0f101112131415"))
{
    return std::make_unique<WExam>(1, examElement(spec, id), nullptr, nullptr, passed, nullptr);
}
