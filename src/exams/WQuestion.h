// One question of an exam: its text, an optional picture and up to four options in a
// two-column grid whose cells are shuffled, the first option being the correct one.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QWidget>

#include "widgets/LRich.h"

#include <array>
#include <functional>

class LImage;
class QAbstractButton;
class QButtonGroup;
class QLabel;

class WQuestion : public QWidget
{
    Q_OBJECT
public:
    // A source of 32-bit random values; the system generator unless a test gives one.
    using Draw = std::function<quint32()>;

    // Question `number` (from 1) of the question object `question`; its pictures (the
    // question's own and those its texts name) are files of `folder`, the picture folder.
    WQuestion(int number, const QJsonObject &question, const QString &folder, QWidget *parent = nullptr,
              const Draw &draw = Draw());

    QByteArray id() const { return m_id; } // 12 bytes
    QButtonGroup *group() const { return m_group; }
    // The checked option's index (0 = the correct one), or -1 when none is checked.
    int answer() const;
    // Unchecks whatever is checked.
    void clear();

    LRich *textLabel() const { return m_text; }
    LImage *image() const { return m_image; } // nullptr without a picture
    // Grid cell (0 to 3, row-major) of option k; the order is fixed when the widget is made.
    int cellOf(int option) const { return m_cells[option]; }

    // The cell order: 0, 1, 2, 3 shuffled by swapping i = 3 down to 1 with
    // j = (r * (i + 1)) >> 32 for a fresh r each time.
    static std::array<int, 4> cellOrder(const Draw &draw);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QByteArray m_id;
    QButtonGroup *m_group;
    LRich *m_text;
    LImage *m_image = nullptr;
    std::array<int, 4> m_cells{};
    QHash<QObject *, QAbstractButton *> m_labels; // option label -> its radio button
};
