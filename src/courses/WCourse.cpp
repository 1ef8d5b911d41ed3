/*
 * Builds one library card from a course's info document and answers its clicks, menu and dialogs.
 * The constructor fills the title and description, then adds a progress line when the stored
 * records show that the course was begun. Mouse releases and long touches arrive in event(), which
 * passes opening to the host and menus to Menu(). The menu's actions find the course's stored rows
 * by lid and cid and its files by path, which changes when the user picks another folder.
 * Confirmations act later, from a dialog button, so they check that the card still exists and read
 * its state at that moment.
 */
#include "courses/WCourse.h"

#include "courses/CourseDoc.h"
#include "courses/CourseFiles.h"
#include "courses/CourseHost.h"
#include "courses/CourseProgress.h"
#include "courses/IconTable.h"
#include "courses/SCourses.h"
#include "platform/Log.h"
#include "resources/BuildSettings.h"
#include "store/CourseRows.h"
#include "store/LessonProgress.h"
#include "store/PassedExams.h"
#include "store/Settings.h"
#include "widgets/Accessible.h"
#include "widgets/Bidi.h"
#include "widgets/LElide.h"
#include "widgets/LRich.h"
#include "widgets/WDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QGestureEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTapAndHoldGesture>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidgetAction>

WCourse::WCourse(CourseHost *host, const QByteArray &lid, const QByteArray &cid, const QString &path,
                 const QByteArray &info, QWidget *parent)
    : QWidget(parent)
    , lid(lid)
    , cid(cid)
    , path(path)
    , m_host(host)
{
    setObjectName(QStringLiteral("course"));
    // A plain QWidget subclass paints no style-sheet background unless this attribute is set.
    setAttribute(Qt::WA_StyledBackground);
    // Without this the card would get no gesture events, and a long touch could not open the menu.
    grabGesture(Qt::TapAndHoldGesture);
    const QJsonObject doc = Doc::parseInfo(info);
    const QString name = Doc::stringAt(doc, "name");
    const QString desc = Doc::stringAt(doc, "desc");
    searchName = name.toLower();
    searchDesc = desc.toLower();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    // The mark gives the line the interface's direction, while the isolate lets the title keep its
    // own.
    nameLabel = new LElide(directionMark() + isolated(elideTitle(name)), this);
    nameLabel->setObjectName(QStringLiteral("name"));
    // A title is shown as written, even when it looks like markup.
    nameLabel->setTextFormat(Qt::PlainText);
    nameLabel->setCursor(Qt::PointingHandCursor);
    nameLabel->setToolTip(plainToolTip(searchName));
    column->addWidget(nameLabel);
    // With no storage path the label gets an empty folder, not one derived from an empty path.
    descLabel = new LRich(descMarkup(desc), path.isEmpty() ? QString() : Doc::pictureFolder(path), this);
    descLabel->setObjectName(QStringLiteral("desc"));
    descLabel->setWordWrap(true);
    // Selection and link clicks are off, so that the label does not claim clicks meant for the
    // card.
    descLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    descLabel->setContentsMargins(0, 0, 0, 0);
    column->addWidget(descLabel);

    // A reader says the course's name and then its description.
    Accessible::markClickable(this);
    setAccessibleName(Accessible::withoutMarks(name));
    nameLabel->setAccessibleName(accessibleName());
    setAccessibleDescription(Accessible::plainText(desc));
    addProgress(column);
}

// Adds the line with the continue button and the percentage under the description. When it returns
// early the column is untouched and the button, its label and the percentage stay null, which the
// accessors then report.
void WCourse::addProgress(QVBoxLayout *column)
{
    // A course never begun has no progress row: its documents are not read for the card.
    const LessonRecord last = LessonProgress::last(lid, cid);
    CourseRow row;
    // The row is used only after documents() has succeeded; a failed read leaves the card without
    // the line.
    if (last.mid.isEmpty() || !CourseRows::documents(lid, cid, &row))
        return;
    // The index that continueIndex() gives below counts in this order, so both must come from the
    // same data document.
    const CourseOrder order(Doc::parseData(row.data));
    const CourseProgress progress = CourseProgress::read(lid, cid, order, PassedExams::list(lid, cid));
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 2, 0, 0);
    const int next = progress.continueIndex(last.mid);
    // A negative index means there is no item to go on with: the button is left out, but the
    // percentage still shows.
    if (next >= 0) {
        // The identifier is kept in a member because the order is a local, gone by the time of a
        // click.
        m_continueId = order.at(next).id;
        // The text stands in a label: a button's own text is laid out left to right whatever
        // the interface's direction, and the title inside it keeps its own.
        m_continue = new QPushButton(this);
        m_continue->setObjectName(QStringLiteral("continue"));
        m_continue->setCursor(Qt::PointingHandCursor);
        m_continue->setStyleSheet(QStringLiteral("QPushButton {border-radius: 4px; background: ")
                                  + QLatin1String(Build::accentColor) + QStringLiteral("} QLabel {color: #FFF}"));
        auto *inside = new QHBoxLayout(m_continue);
        inside->setContentsMargins(14, 4, 14, 6);
        const QString title = isolated(elideTitle(order.at(next).name, 1500));
        m_continueLabel = new QLabel(directionMark() + tr("Continue: %1").arg(title), m_continue);
        m_continueLabel->setTextFormat(Qt::PlainText);
        // A reader says the words without the marks they are shown with.
        m_continue->setAccessibleName(Accessible::withoutMarks(m_continueLabel->text()));
        // The label lies over the button; letting mouse events through makes a click on the words
        // press the button.
        m_continueLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        inside->addWidget(m_continueLabel);
        // A button sizes itself by its own (empty) text: the label's size is what it needs.
        m_continueLabel->ensurePolished();
        const QMargins margins = inside->contentsMargins();
        // The margins add 14 + 14 to the width and 4 + 6 to the height: a label of 100 by 20
        // pixels needs a button of 128 by 30.
        m_continue->setMinimumSize(m_continueLabel->sizeHint()
                                   + QSize(margins.left() + margins.right(), margins.top() + margins.bottom()));
        m_continue->setToolTip(plainToolTip(order.at(next).name));
        const QPointer<WCourse> self(this);
        // The button takes the left click itself, so the card's own release handling does not open
        // the course as well.
        connect(m_continue, &QPushButton::clicked, this, [self] {
            if (self && self->m_host)
                self->m_host->Continue(self->lid, self->cid, self->m_continueId);
        });
        line->addWidget(m_continue);
    }
    // The stretch pushes the percentage to the far end of the line, with or without a button
    // before it.
    line->addStretch();
    m_percent = new QLabel(tr("%1% done").arg(progress.percent()), this);
    m_percent->setObjectName(QStringLiteral("percent"));
    line->addWidget(m_percent);
    column->addLayout(line);
}

// Wraps the description in a block with its own line height. Only a p or div at the very start,
// after optional white space and in either letter case, is treated as an opening paragraph; a tag
// such as pre does not match, because the name must be followed by white space or the closing
// bracket.
QString WCourse::descMarkup(const QString &desc)
{
    // The mark before an opening paragraph would stand in an empty line of its own, and the
    // paragraph's top margin would add to it: the mark goes inside, the margin goes.
    static const QRegularExpression opening(QStringLiteral("^\\s*<(p|div)(\\s[^>]*)?>"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = opening.match(desc);
    // The description reads in its own direction; an isolate left open at the end of its
    // first paragraph closes there.
    QString body = directionMark() + isolated(desc);
    // The opening tag is written anew: the first capture is its name, the second its attributes
    // with their leading space, so a class given there survives behind the added style. The text
    // after the matched tag follows unchanged, inside the isolate.
    if (match.hasMatch())
        body = QStringLiteral("<%1 style='margin-top: 0'%2>").arg(match.captured(1), match.captured(2))
               + directionMark() + isolated(desc.mid(match.capturedEnd()));
    return QStringLiteral("<div style='line-height: 1.1;'>") + body + QStringLiteral("</div>");
}

// Makes a menu row that is drawn by a label. The action takes ownership of the label and the menu
// owns the action, so deleting the menu frees both. The key identifies the row whatever language
// its text is in.
static QAction *labelAction(QMenu *menu, const QString &text, const QString &key)
{
    auto *action = new QWidgetAction(menu);
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("item"));
    action->setDefaultWidget(label);
    action->setText(text);
    action->setData(key);
    menu->addAction(action);
    return action;
}

// Builds the menu without showing it. The menu is a child of the card, so it goes with the card at
// the latest.
QMenu *WCourse::BuildMenu()
{
    auto *menu = new QMenu(this);
    // The address is put together when the row is chosen, so it uses the help base set at that
    // time.
    connect(labelAction(menu, tr("Support Page"), QStringLiteral("support")), &QAction::triggered, this,
            [this] { openExternal(QUrl(supportAddress())); });
    connect(labelAction(menu, tr("Show Storage Location"), QStringLiteral("show")), &QAction::triggered, this,
            &WCourse::ShowStorage);
    connect(labelAction(menu, tr("Change Storage Location"), QStringLiteral("change")), &QAction::triggered, this,
            &WCourse::ChangeStorage);
    connect(labelAction(menu, tr("Download Whole Course"), QStringLiteral("whole")), &QAction::triggered, this,
            [host = m_host, l = lid, c = cid] {
                if (host)
                    host->DownloadCourse(l, c);
            });
    connect(labelAction(menu, tr("Delete Files"), QStringLiteral("files")), &QAction::triggered, this,
            &WCourse::ConfirmDeleteFiles);
    connect(labelAction(menu, tr("Delete Course"), QStringLiteral("course")), &QAction::triggered, this,
            &WCourse::ConfirmDeleteCourse);
    return menu;
}

// exec() returns once the menu has closed; the menu is then deleted from the event loop, as each
// opening builds a new one.
void WCourse::Menu(const QPoint &pos)
{
    QMenu *menu = BuildMenu();
    menu->exec(pos);
    menu->deleteLater();
}

// Joins the help base and the two identifiers in hexadecimal with slashes. The base must therefore
// carry no scheme and no slash at its end.
QString WCourse::supportAddress() const
{
    return QStringLiteral("https://") + Settings::get().helpBase + QLatin1Char('/') + Doc::hexId(lid)
           + QLatin1Char('/') + Doc::hexId(cid);
}

// Opens the folder in the system's file program. If that fails, a dialog shows the path with a
// button to copy it, so the user can still find the folder.
void WCourse::ShowStorage()
{
    if (openExternal(QUrl::fromLocalFile(path)))
        return;
    qCWarning(logApp).noquote() << "no program opens the folder" << path;
    auto *dialog = new WDialog(this);
    const QString shown = path;
    dialog->addButton(tr("Copy"), [shown] { QApplication::clipboard()->setText(shown); });
    // A folder name may hold an ampersand or an angle bracket; escaping shows it as written.
    dialog->setMessage(shown.toHtmlEscaped(), true);
}

// Records another folder for the course; it moves no files itself. A cancelled choice comes back
// empty and changes nothing.
void WCourse::ChangeStorage()
{
    const QString chosen = SCourses::chooseFolder(this, tr("Choose New Location"), path);
    if (chosen.isEmpty())
        return;
    path = chosen;
    // The label looks for the description's pictures in the folder it was given, so it must be
    // told of the new one.
    descLabel->setPictureFolder(Doc::pictureFolder(path));
    CourseRows::setPath(lid, cid, path);
}

void WCourse::ConfirmDeleteFiles()
{
    auto *dialog = new WDialog(this);
    dialog->addButton(tr("Cancel"));
    const QPointer<WCourse> self(this);
    dialog->addButton(tr("Delete Files"), [self] {
        if (!self)
            return;
        // Only what the course's documents name goes; the folder may hold the user's own files.
        CourseRow row;
        // The documents and the path are read when the user confirms, not when the dialog opens.
        // If the documents cannot be read, nothing is deleted.
        if (CourseRows::documents(self->lid, self->cid, &row))
            CourseFiles::removeCourse(self->path, Doc::parseInfo(row.info), Doc::parseData(row.data));
    });
    dialog->setMessage(tr("Delete %1 Files?").arg(isolated(searchName.toHtmlEscaped())), true);
}

// Asks first, then removes the course's rows and shows the library again. It makes no call to
// delete the course's files, which have their own menu row.
void WCourse::ConfirmDeleteCourse()
{
    auto *dialog = new WDialog(this);
    dialog->addButton(tr("Cancel"));
    const QPointer<WCourse> self(this);
    CourseHost *host = m_host;
    dialog->addButton(tr("Delete Course"), [self, host] {
        if (!self)
            return;
        CourseRows::remove(self->lid, self->cid);
        // The timer lets the button's handler finish before the library is shown again: the dialog
        // is a child of this card and would be destroyed along with it.
        if (host)
            QTimer::singleShot(1, [host] { host->ShowCourses(); });
    });
    dialog->setMessage(tr("Delete %1 Course?").arg(isolated(searchName.toHtmlEscaped())), true);
}

// Handles releases and long touches before QWidget sees them. A disabled card swallows both, and a
// release of another button is consumed without effect.
bool WCourse::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        if (!isEnabled())
            return true;
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (m_host)
                m_host->Course(lid, cid);
        } else if (mouse->button() == Qt::RightButton) {
            // A mouse position is relative to the card, while the menu opens at a screen position.
            Menu(mapToGlobal(mouse->pos()));
        }
        return true;
    }
    case QEvent::Gesture: {
        if (!isEnabled())
            return true;
        auto *gestures = static_cast<QGestureEvent *>(event);
        if (auto *hold = static_cast<QTapAndHoldGesture *>(gestures->gesture(Qt::TapAndHoldGesture))) {
            // A hold reports several states; opening the menu at the start alone keeps one touch
            // from opening it again.
            if (hold->state() == Qt::GestureStarted)
                Menu(hold->position().toPoint());
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::event(event);
}
