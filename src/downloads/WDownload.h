// One row of the downloads page, and the queue entry it stands for: delete button, name,
// percentage, then the activity spinner and the error icon once they are first needed.
// User-interface thread only.
#pragma once

#include "resources/Codes.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

class BButton;
class QLabel;
class WLoad;

class WDownload : public QWidget
{
    Q_OBJECT
public:
    // The name is cut at the right end to fit this many pixels.
    static constexpr int nameWidth = 200;
    WDownload(int id, const QByteArray &lid, const QByteArray &cid, const QByteArray &mid, int low,
              qint64 size, const QString &name, QWidget *parent = nullptr);

    // The entry, as in the `downloads` table. error: a QueueError or an HTTP status above
    // 400; None waiting or running, Interrupted, above 0 failed (skipped until the errors
    // are reset).
    const int id;
    const QByteArray lid, cid, mid;
    const int low;
    const qint64 size;
    const QString name;
    int error = 0;

    // The local file's name: hexadecimal mid, "L" for the low variant, ".tavrel".
    QString fileName() const;

    // Shows the spinner turning.
    void Busy();
    // Stops the spinner and records `error`; a positive one shows the error icon with the
    // text for that code (fileError fills in the file layer's error number).
    void Fail(int error, int fileError);
    // Hides the error icon (errors were reset).
    void ClearError();
    // "42%".
    void SetPercent(double fraction);

    // Tooltip text of the error icon for a code; empty for codes without one.
    static QString errorText(int error, int fileError);

    BButton *deleteButton() const { return m_delete; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *percentLabel() const { return m_percent; }
    WLoad *spinner() const { return m_spinner; }
    QLabel *errorIcon() const { return m_errorIcon; }

signals:
    void removeRequested(WDownload *row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ensureSpinner();
    // The description screen readers give: the percentage and the error, if any.
    void describe();
    // Cuts the name to the width in the label's current font.
    void elideName();

    BButton *m_delete;
    QLabel *m_name;
    QLabel *m_percent;
    WLoad *m_spinner = nullptr;   // created by the first Busy or Fail
    QLabel *m_errorIcon = nullptr; // created by the first failure
};
