#include "exams/WQuestion.h"

#include "courses/CourseDoc.h"
#include "exams/LImage.h"
#include "widgets/Accessible.h"
#include "widgets/Bidi.h"
#include "widgets/LRich.h"
#include "widgets/UiContext.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

// Exactly 12 bytes, so the result message keeps its layout whatever "_id" held.
static QByteArray twelve(QByteArray bytes)
{
    bytes.truncate(12);
    return bytes + QByteArray(12 - bytes.size(), '\0');
}

std::array<int, 4> WQuestion::cellOrder(const Draw &draw)
{
    std::array<int, 4> cells{0, 1, 2, 3};
    for (int i = 3; i >= 1; --i) {
        const quint64 r = draw ? draw() : QRandomGenerator::system()->generate();
        const int j = int((r * quint64(i + 1)) >> 32);
        std::swap(cells[i], cells[j]);
    }
    return cells;
}

WQuestion::WQuestion(int number, const QJsonObject &question, const QString &folder, QWidget *parent,
                     const Draw &draw)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("question"));
    m_id = twelve(Doc::idBytes(Doc::stringAt(question, "_id")));
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 20, 0, 20);
    column->setSpacing(15);

    // The exam reads in the interface's direction; a question or an option in another script
    // keeps its own order inside the isolate ("3. Which one?", not "?Which one .3", in Farsi).
    const QChar mark = directionMarkFor(UiContext::get().ltr);
    m_text = new LRich(QStringLiteral("<div>") + mark
                           + isolated(QString::number(number) + QStringLiteral(". ") + Doc::stringAt(question, "desc"))
                           + QStringLiteral("</div>"),
                       folder, this);
    m_text->setWordWrap(true);
    column->addWidget(m_text);

    const QString picture = Doc::stringAt(question, "img");
    if (!picture.isEmpty()) {
        m_image = new LImage(folder, picture, this);
        column->addWidget(m_image, 0, Qt::AlignCenter);
    }

    auto *answers = new QWidget(this);
    answers->setObjectName(QStringLiteral("answers"));
    auto *grid = new QGridLayout(answers);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    m_cells = cellOrder(draw);
    const QJsonArray options = Doc::arrayAt(question, "opts");
    for (int k = 0; k < options.size() && k < 4; ++k) {
        auto *row = new QWidget(answers);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        auto *radio = new QRadioButton(row);
        radio->setFixedWidth(20);
        // The option's words are its label's; a reader says them with the question's number.
        radio->setAccessibleName(Accessible::plainText(Doc::toString(options.at(k))));
        radio->setAccessibleDescription(tr("Question %1").arg(number));
        m_group->addButton(radio, k);
        line->addWidget(radio);
        auto *label = new LRich(QStringLiteral("<div>") + mark + isolated(Doc::toString(options.at(k)))
                                    + QStringLiteral("</div>"),
                                folder, row);
        label->setWordWrap(true);
        if (k == 0)
            label->setObjectName(QStringLiteral("answer"));
        // The option's text chooses it too, as the learner expects.
        label->installEventFilter(this);
        m_labels.insert(label, radio);
        line->addWidget(label, 1);
        grid->addWidget(row, m_cells[k] / 2, m_cells[k] % 2);
    }
    column->addWidget(answers);
}

bool WQuestion::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *label = static_cast<QLabel *>(watched);
        QAbstractButton *radio = m_labels.value(label);
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A drag that became a scroll ends with a release outside the label.
        if (radio && mouse->button() == Qt::LeftButton && label->rect().contains(mouse->pos()))
            radio->click();
    }
    return QWidget::eventFilter(watched, event);
}

int WQuestion::answer() const
{
    return m_group->checkedId();
}

void WQuestion::clear()
{
    QAbstractButton *checked = m_group->checkedButton();
    if (!checked)
        return;
    // An exclusive group does not let its checked button go.
    m_group->setExclusive(false);
    checked->setChecked(false);
    m_group->setExclusive(true);
}
