/*
 * Builds a frameless, application-modal dialog from a head, a body and a row of buttons, and lets
 * tests answer it without showing it. Both exec() and open() ask answerFromSeam() first and show
 * the dialog only when no answer is waiting. A button closes the dialog before running its action,
 * and deletion is left to the event loop, so the object outlives the click that ended it.
 */
#include "widgets/WDialog.h"

#include "widgets/Accessible.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Test seam state; the user-interface thread alone touches it.
WDialog::Answer answerHook;
// Used up in order, one for each dialog opened; answerHook is asked only when none is left.
QStringList nextAnswers;
} // namespace

WDialog::WDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setWindowModality(Qt::ApplicationModal);
    setMinimumSize(330, 100);

    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);

    head_ = new QLabel(this);
    head_->setObjectName(QStringLiteral("head"));
    // Hidden also means that no title was set: title() and setMessage() go by it.
    head_->hide();
    body_ = new QWidget(this);
    btns_ = new QFrame(this);
    btns_->setObjectName(QStringLiteral("btns"));
    btnsLayout_ = new QHBoxLayout(btns_);
    btnsLayout_->setContentsMargins(0, 0, 0, 0);
    btnsLayout_->setSpacing(1);

    layout_->addWidget(head_);
    layout_->addWidget(body_);
    layout_->addWidget(btns_);

    // Closed by Escape or by its owner it runs no action, but it is gone all the same.
    connect(this, &QDialog::finished, this, &QObject::deleteLater);
}

void WDialog::setTitle(const QString &text)
{
    head_->setText(text);
    head_->show();
    setAccessibleName(Accessible::plainText(text));
}

void WDialog::setBody(QWidget *body)
{
    if (!body || body == body_)
        return;
    // The layout hands back the item of the old body, which is deleted along with the widget
    // itself, so pointers to an earlier body end here.
    QLayoutItem *old = layout_->replaceWidget(body_, body);
    delete old;
    delete body_;
    body_ = body;
    body_->show();
}

QPushButton *WDialog::addButton(const QString &text, Action action)
{
    auto *button = new QPushButton(text, btns_);
    btnsLayout_->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, action] {
        // Asked for here as well, because close() emits no finished() for a dialog that was never
        // shown, as when answerFromSeam() clicks. Closing comes before the action, so a dialog
        // opened by the action does not stand over this one.
        deleteLater();
        close();
        if (action)
            action();
    });
    return button;
}

// With `show` set, the buttons must have been added before: open() may look for one by its text at
// once.
void WDialog::setMessage(const QString &text, bool show)
{
    auto *label = new QLabel(QStringLiteral("<div>") + text + QStringLiteral("</div>"));
    label->setTextFormat(Qt::RichText);
    label->setStyleSheet(QStringLiteral("font-size: 14px; margin: 0; padding: 20px; line-height: 2.5"));
    label->setWordWrap(true);
    label->setMinimumHeight(80);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setBody(label);
    // A reader opening the dialog says its question; a dialog without a head is named by it.
    const QString plain = Accessible::plainText(text);
    setAccessibleDescription(plain);
    if (head_->isHidden())
        setAccessibleName(plain);
    // The label's height at the width the dialog will have; the 40 pixels are the buttons.
    ensurePolished();
    label->ensurePolished();
    const int width = qMax(minimumWidth(), sizeHint().width());
    // A label needing 120 pixels at this width gives 160 in all; one needing 50 is raised to its
    // minimum of 80 and gives 120.
    setFixedHeight(qMax(label->minimumHeight(), label->heightForWidth(width)) + 40);
    resize(width, height());
    if (show)
        open();
}

QString WDialog::title() const
{
    return head_->isHidden() ? QString() : head_->text();
}

QList<QPushButton *> WDialog::buttons() const
{
    return btns_->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly);
}

// True means that a button with exactly this text was found; a disabled one ignores the click.
bool WDialog::clickButton(const QString &text)
{
    for (QPushButton *button : buttons()) {
        if (button->text() == text) {
            button->click();
            return true;
        }
    }
    return false;
}

bool WDialog::answerFromSeam()
{
    if (!nextAnswers.isEmpty()) {
        // Taken off the list before the click, so that a dialog opened by the button's action gets
        // the next answer. A text no button has is used up too, and the dialog counts as answered.
        const QString text = nextAnswers.takeFirst();
        setResult(QDialog::Rejected);
        clickButton(text);
        return true;
    }
    if (answerHook) {
        setResult(QDialog::Rejected);
        answerHook(this);
        return true;
    }
    return false;
}

int WDialog::exec()
{
    if (answerFromSeam())
        return result();
    return QDialog::exec();
}

void WDialog::open()
{
    if (answerFromSeam())
        return;
    // QDialog::open() would make the dialog window-modal, which leaves a dialog without a
    // parent blocking nothing; shown as it is, it stays application-modal.
    setResult(QDialog::Rejected);
    show();
}

void WDialog::setAnswer(Answer hook)
{
    // An empty hook turns the answering off again.
    answerHook = std::move(hook);
}

void WDialog::setNextAnswer(const QString &buttonText)
{
    nextAnswers.append(buttonText);
}

void WDialog::showEvent(QShowEvent *event)
{
    // Centre once, when the size is final.
    if (!centred_ && parentWidget()) {
        centred_ = true;
        const QRect frame = parentWidget()->window()->frameGeometry();
        // With the parent's centre at (500, 400), a dialog of 330 x 160 has its own at (164, 79)
        // and moves to (336, 321).
        move(frame.center() - rect().center());
    }
    QDialog::showEvent(event);
}

void WDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        lastGlobal_ = event->globalPos();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void WDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (dragging_) {
        // Screen positions are used because local ones shift as the dialog moves under the
        // pointer.
        move(pos() + event->globalPos() - lastGlobal_);
        lastGlobal_ = event->globalPos();
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void WDialog::mouseReleaseEvent(QMouseEvent *event)
{
    dragging_ = false;
    QDialog::mouseReleaseEvent(event);
}
