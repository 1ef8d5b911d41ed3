// The overlay that replaces the player's picture when an item cannot open or play, or when
// the program must tell the user about its version: an icon, the message, and buttons to
// retry, fetch the file again, go to the prerequisite exam or open a help page.
#pragma once

#include <QFrame>
#include <QPixmap>
#include <QString>

class QLabel;
class QPushButton;

class MError : public QFrame
{
    Q_OBJECT
public:
    explicit MError(QWidget *parent = nullptr);

    // The only entry point, with an ErrorKind (resources/Codes.h) and its code; None hides
    // the overlay, the other kinds are tabulated in Show.
    void Show(int kind, int code = 0, const QString &text = QString());

    QLabel *iconLabel() const { return m_icon; }
    QLabel *messageLabel() const { return m_message; }
    QWidget *foot() const { return m_foot; }
    QPushButton *retryButton() const { return m_retry; }
    QPushButton *redownloadButton() const { return m_redownload; }
    QPushButton *examButton() const { return m_exam; }
    QPushButton *helpButton() const { return m_help; }
    // Whether the icon shown is the warning icon (ErrorKind::NewVersion).
    bool showsWarning() const { return m_warningShown; }
    // The help page of the current kind: "https://" + helpBase + "/player/help/" + fragment.
    QString helpAddress() const;
    // The help page that offers the new version (the "App DL" button's).
    static QString newVersionAddress();

signals:
    void retry();
    void redownload();
    void exam();

private:
    enum Button { Retry = 1, Redownload = 2, Exam = 4 };
    void present(const QString &message, int buttons, const QString &helpLabel = QString(),
                 const QString &fragment = QString());

    QPixmap m_errorIcon, m_warningIcon;
    QLabel *m_icon;
    QLabel *m_message;
    QWidget *m_foot;
    QPushButton *m_retry, *m_redownload, *m_exam, *m_help;
    QString m_fragment;
    bool m_warningShown = false;
    int m_kind = 0, m_code = 0; // of the card shown, for the log
};
