// The dialog frame: layout and object names, button actions and deletion, the message
// body, non-blocking show, centring on the parent, dragging, and the answer seam.
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QtTest>

#include "widgets/WDialog.h"

namespace {

// Delivers the deletions queued by deleteLater() at once, with no event loop running, so a test
// can check on the next line that a dialog is gone.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void sendMouse(QWidget *widget, QEvent::Type type, Qt::MouseButton button, const QPoint &local)
{
    // A mouse event's held buttons describe the state after the event, so a release reports none.
    // A move passes its button as the held one, which is what makes it a drag.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    // The global point is worked out from where the widget is now, so the same local point gives a
    // different global one after the dialog has moved.
    QMouseEvent event(type, local, widget->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class TestWDialog : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after every test function and data row. The answer hook is static and may
    // capture a test's locals by reference, so it must not outlive that test.
    void cleanup()
    {
        WDialog::setAnswer({});
        flushDeletes();
    }

    void frame()
    {
        auto *dialog = new WDialog;
        QVERIFY(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
        QCOMPARE(dialog->minimumSize(), QSize(330, 100));
        auto *head = dialog->findChild<QLabel *>(QStringLiteral("head"));
        auto *btns = dialog->findChild<QFrame *>(QStringLiteral("btns"));
        QVERIFY(head);
        QVERIFY(btns);
        QCOMPARE(btns->layout()->spacing(), 1);
        QCOMPARE(btns->layout()->contentsMargins(), QMargins());
        QCOMPARE(dialog->layout()->contentsMargins(), QMargins());
        QCOMPARE(dialog->layout()->indexOf(head), 0);
        QCOMPARE(dialog->layout()->indexOf(dialog->body()), 1);
        QCOMPARE(dialog->layout()->indexOf(btns), 2);
        // The dialog is not shown here, so isVisible() would be false whatever the label's state;
        // isHidden() tells the label's own setting, which changes once a title is set.
        QVERIFY(head->isHidden());
        QCOMPARE(dialog->title(), QString());
        dialog->setTitle(QStringLiteral("Corvanta Language"));
        QVERIFY(!head->isHidden());
        QCOMPARE(head->text(), QStringLiteral("Corvanta Language"));
        QCOMPARE(dialog->title(), QStringLiteral("Corvanta Language"));
        delete dialog;
    }

    void setBodyReplaces()
    {
        auto *dialog = new WDialog;
        QPointer<QWidget> first = dialog->body();
        auto *second = new QLabel(QStringLiteral("two"));
        dialog->setBody(second);
        // No deferred deletes are flushed before this check, so setBody() has to destroy the old
        // body itself, at once.
        QVERIFY(first.isNull());
        QCOMPARE(dialog->body(), second);
        QCOMPARE(second->parentWidget(), dialog);
        QCOMPARE(dialog->layout()->indexOf(second), 1);
        // The second body belongs to the dialog after setBody(): deleting the dialog must take it
        // along.
        QPointer<QWidget> guard(second);
        delete dialog;
        QVERIFY(guard.isNull());
    }

    void buttonActions_data()
    {
        QTest::addColumn<int>("clicked");
        QTest::newRow("first") << 0;
        QTest::newRow("second") << 1;
        QTest::newRow("empty action") << 2;
    }

    void buttonActions()
    {
        QFETCH(int, clicked);
        QPointer<WDialog> dialog = new WDialog;
        QList<int> ran;
        // Starts as true, so the later check passes only if an action ran and found the dialog
        // closed.
        bool visibleDuringAction = true;
        // The QPointer is tested first because the action must not touch a dialog that is already
        // gone.
        dialog->addButton(QStringLiteral("A"), [&] { ran << 0; visibleDuringAction = dialog && dialog->isVisible(); });
        dialog->addButton(QStringLiteral("B"), [&] { ran << 1; visibleDuringAction = dialog && dialog->isVisible(); });
        dialog->addButton(QStringLiteral("C"));
        dialog->open();
        QVERIFY(dialog->isVisible());
        QPushButton *button = dialog->buttons().at(clicked);
        QTest::mouseClick(button, Qt::LeftButton);
        // Row 1 expects the list {1}; row 2 is the button without an action and expects an empty
        // list.
        QCOMPARE(ran, clicked < 2 ? QList<int>({clicked}) : QList<int>());
        if (clicked < 2)
            QVERIFY2(!visibleDuringAction, "the action ran before the dialog closed");
        QVERIFY(!dialog.isNull()); // deletion is deferred
        QVERIFY(!dialog->isVisible());
        flushDeletes();
        QVERIFY(dialog.isNull());
    }

    void escapeClosesWithoutAction()
    {
        QPointer<WDialog> dialog = new WDialog;
        bool ran = false;
        dialog->addButton(QStringLiteral("OK"), [&ran] { ran = true; });
        dialog->setMessage(QStringLiteral("question"), true);
        QVERIFY(dialog->isVisible());
        // Escape goes to the dialog, not to a button; it must close and delete the dialog just as
        // a button does, yet leave the action unrun.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        QVERIFY(!ran);
        flushDeletes();
        QVERIFY(dialog.isNull());
    }

    void messageBody()
    {
        auto *dialog = new WDialog;
        dialog->addButton(QStringLiteral("Close"));
        dialog->setMessage(QStringLiteral("The exam is not over."), false);
        auto *label = qobject_cast<QLabel *>(dialog->body());
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("<div>The exam is not over.</div>"));
        QCOMPARE(label->textFormat(), Qt::RichText);
        QVERIFY(label->wordWrap());
        QCOMPARE(label->minimumHeight(), 80);
        QCOMPARE(label->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(label->styleSheet(), QStringLiteral("font-size: 14px; margin: 0; padding: 20px; line-height: 2.5"));
        // Equal minimum and maximum make the height fixed, so the text's need has to be worked out
        // beforehand.
        QCOMPARE(dialog->minimumHeight(), dialog->maximumHeight());
        // Text needing 60 pixels gives max(80, 60) + 40 = 120; text needing 130 gives 170.
        QCOMPARE(dialog->height(), qMax(80, label->heightForWidth(dialog->width())) + 40);
        QVERIFY(!dialog->isVisible());
        // Shown, the whole text fits in the label.
        dialog->show();
        QVERIFY(label->height() >= label->heightForWidth(label->width()));
        // Deletion follows closing, and this dialog is never closed, so the test deletes it.
        delete dialog;
    }

    void messageShownWithoutBlocking()
    {
        auto *dialog = new WDialog;
        dialog->addButton(QStringLiteral("Understand"));
        dialog->setMessage(QStringLiteral("Rate Computation."), true);
        // Reaching this line means the caller was not blocked.
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
        QCOMPARE(QApplication::activeModalWidget(), dialog);
        QVERIFY(dialog->clickButton(QStringLiteral("Understand")));
        QVERIFY(!dialog->isVisible());
        // The closed dialog can still be asked, because its deletion waits for flushDeletes() in
        // cleanup().
        QVERIFY(!dialog->clickButton(QStringLiteral("Missing")));
    }

    void centredOnParent()
    {
        QWidget window;
        window.setGeometry(100, 80, 900, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *dialog = new WDialog(&window);
        dialog->addButton(QStringLiteral("Close"));
        dialog->setMessage(QStringLiteral("text"), true);
        // The frame's centre counts, not the client area's. Without frame margins, a window at
        // (100, 80) sized 900 by 500 has its centre at (549, 329).
        QCOMPARE(dialog->geometry().center(), window.frameGeometry().center());
        dialog->clickButton(QStringLiteral("Close"));
    }

    void dragMoves()
    {
        auto *dialog = new WDialog;
        dialog->addButton(QStringLiteral("Close"));
        dialog->setMessage(QStringLiteral("drag me"), true);
        dialog->move(200, 150);
        const QPoint start = dialog->pos();
        sendMouse(dialog, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(10, 10));
        sendMouse(dialog, QEvent::MouseMove, Qt::LeftButton, QPoint(40, 30));
        // The press at local (10, 10) is global (210, 160) and the move to (40, 30) is global
        // (240, 180), so the dialog shifts by (30, 20) to (230, 170).
        QCOMPARE(dialog->pos(), start + QPoint(30, 20));
        sendMouse(dialog, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(40, 30));
        const QPoint dropped = dialog->pos();
        // With the button released, moving the pointer must leave the dialog where it was dropped.
        sendMouse(dialog, QEvent::MouseMove, Qt::NoButton, QPoint(90, 90));
        QCOMPARE(dialog->pos(), dropped);
        // A right-button press does not drag.
        sendMouse(dialog, QEvent::MouseButtonPress, Qt::RightButton, QPoint(10, 10));
        sendMouse(dialog, QEvent::MouseMove, Qt::RightButton, QPoint(60, 60));
        QCOMPARE(dialog->pos(), dropped);
        dialog->clickButton(QStringLiteral("Close"));
    }

    void nextAnswer()
    {
        int hooked = 0;
        WDialog::setAnswer([&hooked](WDialog *) { ++hooked; });
        QList<QString> ran;
        auto *dialog = new WDialog;
        // The dialog closes before its action runs, so the accept() called here decides what
        // exec() returns.
        dialog->addButton(QStringLiteral("Yes"), [&ran, dialog] { ran << "yes"; dialog->accept(); });
        dialog->addButton(QStringLiteral("No"), [&ran] { ran << "no"; });
        // Must be set before exec(), which would otherwise wait for a user.
        WDialog::setNextAnswer(QStringLiteral("No"));
        // The "No" action does not call accept(), so the result stays Rejected.
        QCOMPARE(dialog->exec(), int(QDialog::Rejected));
        QCOMPARE(ran, QList<QString>({"no"}));
        // A queued answer goes before the hook, which therefore has not been called for this
        // dialog.
        QCOMPARE(hooked, 0);

        auto *second = new WDialog;
        second->addButton(QStringLiteral("Yes"), [&ran, second] { ran << "yes"; second->accept(); });
        WDialog::setNextAnswer(QStringLiteral("Yes"));
        QCOMPARE(second->exec(), int(QDialog::Accepted));
        QCOMPARE(ran, QList<QString>({"no", "yes"}));

        // The answers are used up; the hook sees the next one.
        auto *third = new WDialog;
        third->addButton(QStringLiteral("Close"));
        third->setMessage(QStringLiteral("x"), true);
        QCOMPARE(hooked, 1);
        // The hook pressed no button, yet the dialog is not on screen: with a hook set, it is
        // called in place of showing.
        QVERIFY(!third->isVisible());
        delete third;
    }
};

// Supplies main() with the application object that widgets need. The include below brings in the
// moc output for the Q_OBJECT class defined in this source file.
QTEST_MAIN(TestWDialog)
#include "tst_wdialog.moc"
