// Exam rows for the exam tests: documents made here, rows as the course page makes them.
#pragma once

#include "courses/WContent.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVector>

#include <memory>

// Sizes and settings for one made-up exam. questions and optionCounts shape the items array; the
// other fields go into the exam object unchanged.
struct ExamShape {
    int questions = 4;
    int mark = 50;
    int time = 0;
    int wait = 0;
    int preq = 0;
    int online = 0;
    // A list shorter than questions is fine: with 4 questions, {2, 3} gives 2, 3, 4 and 4 options.
    // A count below 1 still leaves the option "right".
    QVector<int> optionCounts; // options per question; 4 each when empty
};

// Question i (from 0) has the id 24 hex digits of i + 1, options "right", "wrong 1", ...
inline QString questionId(int i)
{
    // Lowercase hex padded with zeros: i = 0 ends in 01, i = 9 ends in 0a, i = 15 ends in 10.
    return QStringLiteral("%1").arg(i + 1, 24, 16, QLatin1Char('0'));
}

inline QJsonObject examElement(const ExamShape &shape, const QString &id = QStringLiteral("0a0b0c0d0e0f101112131415"))
{
    QJsonArray items;
    for (int i = 0; i < shape.questions; ++i) {
        // "right" goes in first, so it is option 0 of every question, and the loop below adds only
        // options - 1 wrong ones.
        QJsonArray opts{QStringLiteral("right")};
        const int options = i < shape.optionCounts.size() ? shape.optionCounts.at(i) : 4;
        for (int k = 1; k < options; ++k)
            opts.append(QStringLiteral("wrong %1").arg(k));
        items.append(QJsonObject{{QStringLiteral("_id"), questionId(i)},
                                 {QStringLiteral("desc"), QStringLiteral("Question <b>%1</b>").arg(i + 1)},
                                 {QStringLiteral("opts"), opts}});
    }
    const QJsonObject exam{{QStringLiteral("mark"), shape.mark},   {QStringLiteral("time"), shape.time},
                           {QStringLiteral("wait"), shape.wait},   {QStringLiteral("preq"), shape.preq},
                           {QStringLiteral("online"), shape.online}};
    return QJsonObject{{QStringLiteral("_id"), id},          {QStringLiteral("type"), QStringLiteral("exm")},
                       {QStringLiteral("name"), QStringLiteral("Final Exam")},
                       {QStringLiteral("stat"), 1},          {QStringLiteral("exam"), exam},
                       {QStringLiteral("items"), items}};
}

inline std::unique_ptr<WExam> examRow(const ExamShape &shape, bool passed = false,
                                      const QString &id = QStringLiteral("0a0b0c0d0e0f101112131415"))
{
    // The caller owns the row. It is number 1, and passed goes to the constructor, not into the
    // JSON.
    return std::make_unique<WExam>(1, examElement(shape, id), nullptr, nullptr, passed, nullptr);
}
