// Flat icon button used by the bars, the page headers and the search row. Screen readers
// name it by its tooltip.
#pragma once

#include <QPushButton>

class BButton : public QPushButton
{
    Q_OBJECT
public:
    // icon: name under ":/img/" without ".svg"; iconSize: square icon side; height 0 means
    // a square button; bottomSpace: extra bottom padding that lifts the icon.
    BButton(const QString &icon, const QString &tooltip, int iconSize, int width, int height = 0,
            int bottomSpace = 0, QWidget *parent = nullptr);

    // Shows another icon of ":/img/".
    void setIconName(const QString &name);
    QString iconName() const { return m_iconName; }

    static QString iconPath(const QString &name) { return QStringLiteral(":/img/%1.svg").arg(name); }

protected:
    bool event(QEvent *event) override;

private:
    QString m_iconName;
};
