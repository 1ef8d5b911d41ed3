// The idle splash: logo, application name and version on black.
#pragma once

#include <QWidget>

class QLabel;

class WLogo : public QWidget
{
    Q_OBJECT
public:
    explicit WLogo(QWidget *parent = nullptr);

    QLabel *nameLabel() const { return m_name; }
    QLabel *versionLabel() const { return m_version; }

private:
    QLabel *m_name;
    QLabel *m_version;
};
