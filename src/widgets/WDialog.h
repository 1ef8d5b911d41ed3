// The frameless modal dialog used for every question and notice: a head, a body and a
// strip of buttons. A button click deletes the dialog (deferred), closes it and runs
// the button's action. Always create it with new: however it closes, it deletes itself.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>
#include <functional>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

class WDialog : public QDialog {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    // Application-modal and frameless; with a parent it opens centred on the parent's window.
    explicit WDialog(QWidget *parent = nullptr);

    void setTitle(const QString &text);
    // The widget replaces the current body; the dialog takes ownership.
    void setBody(QWidget *body);
    QWidget *body() const { return body_; }
    // Appends a button; an empty action only closes the dialog.
    QPushButton *addButton(const QString &text, Action action = {});
    // The body becomes a rich-text label "<div>" + text + "</div>". With `show` the dialog
    // opens modally and the caller returns at once; otherwise the caller runs exec().
    void setMessage(const QString &text, bool show);

    QString title() const;
    QList<QPushButton *> buttons() const;

    int exec() override;
    void open() override;

    // Test seam, so tests never wait on a modal dialog. While an answer hook is set, a
    // modal run (exec, open, setMessage with show) does not wait for the user: the hook
    // receives the dialog and may click one of its buttons, and exec() returns at once.
    using Answer = std::function<void(WDialog *)>;
    static void setAnswer(Answer hook);
    // One-shot: the next modal run clicks the button with this text (before any hook).
    static void setNextAnswer(const QString &buttonText);
    // Clicks the button with this text as a user would; false when there is none.
    bool clickButton(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool answerFromSeam();

    QVBoxLayout *layout_;
    QLabel *head_;
    QWidget *body_;
    QFrame *btns_;
    QHBoxLayout *btnsLayout_;
    bool dragging_ = false;
    QPoint lastGlobal_;
    bool centred_ = false;
};
