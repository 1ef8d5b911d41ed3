/*
 * Turns one media element of the course document into a playable item record and a row with marks
 * for its state. The constructor fills the record, then places three hidden marks in the layout
 * that the base class made. Two refreshes keep them current: refreshMarks() follows the progress
 * board, and refreshVerified() follows the local file and its checksum. The file marks and the
 * menu both look at the variant that useLow() picks. Opening, downloading and deleting are passed
 * to the host.
 */
#include "courses/WMedia.h"

#include "courses/CourseDoc.h"
#include "courses/CourseHost.h"
#include "courses/IconTable.h"
#include "courses/ProgressBoard.h"
#include "engine/MediaCheck.h"
#include "resources/BuildSettings.h"
#include "store/Settings.h"
#include "widgets/Bidi.h"
#include "widgets/WDialog.h"

#include <QApplication>
#include <algorithm>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QThreadPool>
#include <QGestureEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTapAndHoldGesture>
#include <QWidgetAction>

// The element's time is in milliseconds: 330500 gives the base class 330 seconds, shown as 5:30,
// while durationMs keeps the full value.
WMedia::WMedia(int number, const QJsonObject &element, WSegment *segment, WExam *gate, const QString &folder,
               SCourse *page, CourseHost *host)
    : WContent(RowKind::Media, number, element, segment, gate, host, Doc::intAt(element, "time") / 1000, folder)
    , folder(folder)
    , page(page)
{
    MediaItem::id = itemId;
    video = Doc::stringAt(element, "type") == QLatin1String("vid");
    name = Doc::stringAt(element, "name");
    // The picture is read from the picture folder by name; a name that would leave the
    // folder is never used as a path.
    picture = Doc::stringAt(element, "img");
    if (!Doc::isPlainFileName(picture))
        picture.clear();
    const QJsonArray sizes = Doc::arrayAt(element, "size");
    // The base must be named, as QWidget has a size() too and the plain name would be ambiguous.
    // In each of these arrays entry 0 is the normal file and entry 1 the low variant.
    MediaItem::size = Doc::intAt(sizes, 0);
    lowSize = Doc::intAt(sizes, 1);
    const QJsonArray hosts = Doc::arrayAt(element, "cdn");
    hostMask = Doc::intAt(hosts, 0);
    lowHostMask = Doc::intAt(hosts, 1);
    durationMs = Doc::intAt(element, "time");
    const QJsonArray shas = Doc::arrayAt(element, "sha");
    sha = Doc::shaAt(shas, 0);
    lowSha = Doc::shaAt(shas, 1);
    for (const QJsonValue &value : Doc::arrayAt(element, "items")) {
        const QJsonObject o = Doc::toObject(value);
        chapters.append(Chapter{Doc::stringAt(o, "name"), Doc::intAt(o, "time")});
    }
    grabGesture(Qt::TapAndHoldGesture);

    m_verified = new QLabel(QStringLiteral("\u2713"), this);
    m_verified->setObjectName(QStringLiteral("verified"));
    m_verified->setToolTip(tr("Checked: the same as the publisher's copy."));
    // A white check on a small accent-coloured disc: it reads on a plain row and on the
    // current row's highlight alike, a little apart from the time and the icon.
    m_verified->setStyleSheet(QStringLiteral("QLabel {background: ") + QLatin1String(Build::accentColor)
                              + QStringLiteral("; color: #FFF; border-radius: 7px; font-size: 11px; font-weight: bold;"
                                               " margin-left: 4px; margin-right: 4px}"));
    m_verified->setAlignment(Qt::AlignCenter);
    // The extra 8 pixels hold the style's side margins of 4 each, so the coloured part stays 14 by
    // 14 and its radius of 7 makes it a circle.
    m_verified->setFixedSize(verifiedDisc + 8, verifiedDisc);
    m_verified->hide();
    m_done = new QLabel(QStringLiteral("\u2714"), this);
    m_done->setObjectName(QStringLiteral("done"));
    m_done->setToolTip(tr("Done"));
    // Green, apart from the blue of the checked file, and white on it: it reads on a plain
    // row and on the current row's highlight alike.
    m_done->setStyleSheet(QStringLiteral("QLabel {background: #2E9E5B; color: #FFF; border-radius: 7px; font-size: 10px;"
                                         " font-weight: bold}"));
    m_done->setAlignment(Qt::AlignCenter);
    m_done->setFixedSize(verifiedDisc, verifiedDisc);
    m_done->setContentsMargins(0, 0, 0, 0);
    m_done->hide();
    m_downloaded = new QLabel(this);
    m_downloaded->setObjectName(QStringLiteral("downloaded"));
    m_downloaded->setPixmap(iconTable().value(QStringLiteral("downloaded")));
    m_downloaded->setToolTip(tr("Downloaded: plays without the network."));
    m_downloaded->setContentsMargins(4, 0, 0, 0);
    m_downloaded->hide();
    // Positions are asked for anew before each insertion because the earlier ones shift them. With
    // the title at index 2, the gap goes to 3 and the done mark to 4. Both file marks go directly
    // before the icon, so the order there is downloaded, verified, icon.
    if (auto *row = qobject_cast<QHBoxLayout *>(iconLabel()->parentWidget()->layout())) {
        row->insertSpacing(row->indexOf(titleLabel()) + 1, 6);
        row->insertWidget(row->indexOf(titleLabel()) + 2, m_done);
        row->insertWidget(row->indexOf(iconLabel()), m_downloaded);
        row->insertWidget(row->indexOf(iconLabel()), m_verified);
    }
    // A fetcher that completes the file checks it, a deletion forgets it: the mark follows.
    connect(MediaCheck::notifier(), &MediaCheckNotifier::changed, this, [this](const QString &path) {
        if (path == filePath(useLow()))
            refreshVerified();
    });
    // Both refreshes need the marks made above. The base constructor could not have made these
    // calls, since a virtual call there does not reach this class.
    refreshVerified();
    refreshMarks();
}

// Updates the done mark and the watched share from the progress board, after the base class has
// refreshed its own marks.
void WMedia::refreshMarks()
{
    WContent::refreshMarks();
    const ProgressBoard *board = ProgressBoard::get();
    const int index = board->indexOf(itemId);
    m_done->setVisible(board->progress().done(index));
    // A finished lesson counts as fully watched, even when the recorded share is smaller.
    const double share = board->progress().done(index) ? 1.0 : board->progress().share(index);
    // The line is repainted only when the share has changed, as a change on the board may concern
    // other items.
    if (share != m_share) {
        m_share = share;
        update();
    }
}

// Draws the watched line over what the base class painted, so the base must paint first. Nothing
// is drawn for a share of zero.
void WMedia::paintEvent(QPaintEvent *event)
{
    WContent::paintEvent(event);
    if (m_share <= 0)
        return;
    // Inside the row's side margins, along its bottom edge.
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    // In a row 300 wide and 40 high with side margins of 10, the track starts at 10, 37 and
    // measures 280 by 2, one pixel above the bottom edge.
    const QRect track(margins.left(), height() - lineHeight - 1, width() - margins.left() - margins.right(),
                      lineHeight);
    // Adding 0.5 rounds to the nearest pixel: a share of 0.333 of 280 gives 93. A share above 1 is
    // cut to the full track.
    const int filled = int(track.width() * std::min(1.0, m_share) + 0.5);
    QPainter painter(this);
    painter.fillRect(track, QColor(128, 128, 128, 90));
    QRect part = track;
    part.setWidth(filled);
    // In a right-to-left interface the filled part keeps its width but starts from the right end.
    if (isRightToLeft())
        part.moveRight(track.right());
    painter.fillRect(part, QColor(QLatin1String(Build::accentColor)));
}

// Sets the downloaded and verified marks from the file on disk. The first needs only the full
// length; the second also needs an expected hash and a good check.
void WMedia::refreshVerified()
{
    const bool low = useLow();
    const QByteArray expected = hash(low);
    const QString path = filePath(low);
    const qint64 wanted = low ? lowSize : MediaItem::size;
    // Without the test for a positive size, an item with no stated size and no file would count as
    // downloaded, because 0 is not less than 0.
    m_downloaded->setVisible(wanted > 0 && localSize(low) >= wanted);
    if (expected.isEmpty() || localSize(low) < wanted) {
        m_verified->hide();
        return;
    }
    // Only a good result shows the mark; an unknown one hides it and starts a check. That job
    // holds copies of the path and the hash, so it does not depend on the row still existing.
    const MediaCheck::State state = MediaCheck::known(path);
    m_verified->setVisible(state == MediaCheck::State::Good);
    // Not checked in this run: hashed off the user-interface thread; the notifier brings
    // the outcome back.
    if (state == MediaCheck::State::Unknown)
        QThreadPool::globalInstance()->start([path, expected] { MediaCheck::check(path, expected); });
}

// The setting is read at each call, so a change takes effect at the next refresh or menu. A low
// size of 0 means the item has no such variant.
bool WMedia::useLow() const
{
    return Settings::get().vlow && lowSize != 0;
}

QString WMedia::filePath(bool low) const
{
    return Doc::mediaFilePath(folder, MediaItem::id, low);
}

// The disk is asked each time, so the answer follows downloads and deletions. A folder of that
// name counts as 0.
qint64 WMedia::localSize(bool low) const
{
    const QFileInfo info(filePath(low));
    return info.isFile() ? info.size() : 0;
}

// The label draws the row and belongs to the action, which belongs to the menu. The key tells the
// rows apart in any language.
static QWidgetAction *labelAction(QMenu *menu, const QString &text, const QString &key)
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

// Offers what the file's state allows. With 100 bytes expected, a missing file gives only the
// download row, a file of 40 bytes gives both, and a complete one only the delete row. No stated
// size and no file give an empty menu.
QMenu *WMedia::BuildMenu()
{
    auto *menu = new QMenu(this);
    const bool low = useLow();
    const QFileInfo file(filePath(low));
    const qint64 length = file.isFile() ? file.size() : 0;
    const QPointer<WMedia> self(this);
    if (length < (low ? lowSize : MediaItem::size)) {
        QAction *add = labelAction(menu, tr("Add to Download List"), QStringLiteral("download"));
        // The variant is captured, so the download is for the one measured above even if the
        // setting changes while the menu is open.
        connect(add, &QAction::triggered, this, [self, low] {
            if (self && self->host)
                self->host->AddDownload(self, low);
        });
    }
    if (file.isFile()) {
        QAction *remove = labelAction(menu, tr("Delete File"), QStringLiteral("delete"));
        connect(remove, &QAction::triggered, this, [self] {
            if (!self)
                return;
            auto *dialog = new WDialog(self);
            dialog->addButton(tr("Cancel"));
            // The dialog is answered later than the menu, so the row is checked again before the
            // host is asked to remove the files.
            dialog->addButton(tr("Delete File"), [self] {
                if (self && self->host)
                    self->host->RemoveFiles(self);
            });
            dialog->setMessage(tr("Delete %1 File?").arg(isolated(self->name.toHtmlEscaped())), true);
        });
    }
    return menu;
}

// Shows the menu at a screen position, and skips an empty one, which would have nothing to choose.
void WMedia::Menu(const QPoint &pos)
{
    QMenu *menu = BuildMenu();
    if (!menu->isEmpty())
        menu->exec(pos);
    menu->deleteLater();
}

// Takes releases before the base class does, so its mouseReleaseEvent() is not called for them. A
// disabled row neither opens nor shows a menu.
bool WMedia::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        if (!isEnabled())
            return true;
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (host)
                host->OpenItem(this);
        } else if (mouse->button() == Qt::RightButton) {
            Menu(mapToGlobal(mouse->pos()));
        }
        return true;
    }
    case QEvent::Gesture: {
        if (!isEnabled())
            return true;
        auto *gestures = static_cast<QGestureEvent *>(event);
        if (auto *hold = static_cast<QTapAndHoldGesture *>(gestures->gesture(Qt::TapAndHoldGesture))) {
            // The menu opens once, when the hold is recognised; its later states are consumed
            // without effect.
            if (hold->state() == Qt::GestureStarted)
                Menu(hold->position().toPoint());
            return true;
        }
        break;
    }
    default:
        break;
    }
    return WContent::event(event);
}
