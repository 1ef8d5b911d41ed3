#include "courses/SCourses.h"

#include "courses/CourseHost.h"
#include "courses/CourseImport.h"
#include "courses/WCourse.h"
#include "platform/Log.h"
#include "store/CourseRows.h"
#include "widgets/BButton.h"
#include "widgets/SlicedColumn.h"
#include "widgets/WDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// The library's own icons live in this static library's resources.
static void initCourseResources()
{
    Q_INIT_RESOURCE(courses);
}

static SCourses::FolderChooser &folderChooser()
{
    static SCourses::FolderChooser chooser;
    return chooser;
}

void SCourses::setFolderChooser(FolderChooser chooser)
{
    folderChooser() = std::move(chooser);
}

QString SCourses::chooseFolder(QWidget *parent, const QString &title, const QString &start)
{
    if (folderChooser())
        return folderChooser()(parent, title, start);
    return QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
}

SCourses::SCourses(CourseHost *host, QWidget *parent)
    : WSPane(parent)
    , m_host(host)
{
    initCourseResources();
    setObjectName(QStringLiteral("courses"));
    backButton()->hide();
    title()->setText(tr("Courses List"));
    m_add = new BButton(QStringLiteral("addcourse"), tr("Add Course"), 18, 30);
    m_downloads = new BButton(QStringLiteral("download"), tr("Scheduled Downloads"), 18, 30);
    m_settings = new BButton(QStringLiteral("setting"), tr("Settings"), 18, 30);
    headerRow()->addWidget(m_add);
    headerRow()->addWidget(m_downloads);
    headerRow()->addWidget(m_settings);
    connect(m_add, &QPushButton::clicked, this, &SCourses::AddCourse);
}

QList<WCourse *> SCourses::cards()
{
    if (m_cards)
        m_cards->finish();
    // In list order: the first cards, then those of each block.
    return m_list ? m_list->findChildren<WCourse *>() : QList<WCourse *>();
}

bool SCourses::building() const
{
    return m_cards && m_cards->building();
}

bool SCourses::passes(const WCourse *card) const
{
    return m_filter.isEmpty() || card->searchName.contains(m_filter) || card->searchDesc.contains(m_filter);
}

bool SCourses::Load()
{
    closeSearch();
    delete m_cards;
    m_cards = nullptr;
    m_rows.clear();
    m_filter.clear();
    if (QWidget *old = scrollArea()->takeWidget())
        old->deleteLater();
    m_notice = nullptr;
    m_list = new QWidget;
    m_layout = new QVBoxLayout(m_list);
    m_layout->setContentsMargins(15, 15, 15, 15);
    m_layout->setSpacing(15);
    // The list goes into the scroll area once filled: a widget put into a visible scroll
    // area stays hidden until shown, and shown with it are the cards already inside.
    struct Place {
        QScrollArea *area;
        QWidget *list;
        ~Place()
        {
            area->setWidget(list);
            list->show();
        }
    } place{scrollArea(), m_list};

    QSqlError error;
    const QVector<CourseRow> rows = CourseRows::list(&error);
    if (error.isValid()) {
        if (m_host)
            m_host->ReportDbError(error);
        hide();
        return false;
    }
    if (rows.isEmpty()) {
        // An empty side bar would leave no way forward: say so and offer the import.
        m_notice = makeNotice();
        m_layout->addWidget(m_notice);
        show();
        setEnabled(true);
        return false;
    }
    m_layout->addStretch();
    m_rows = rows;
    m_cards = new SlicedColumn(m_layout, 0, rows.size(), [this](int i, QWidget *parent) {
        const CourseRow &row = m_rows.at(i);
        auto *card = new WCourse(m_host, row.lid, row.cid, row.path, row.info, parent);
        card->setVisible(passes(card));
        return card;
    }, this);
    m_cards->start();
    show();
    setEnabled(true);
    return true;
}

QWidget *SCourses::makeNotice()
{
    auto *notice = new QWidget(m_list);
    notice->setObjectName(QStringLiteral("notice"));
    auto *column = new QVBoxLayout(notice);
    column->setContentsMargins(0, 20, 0, 0);
    column->setSpacing(15);
    auto *label = new QLabel(tr("No courses yet."), notice);
    label->setObjectName(QStringLiteral("desc"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    auto *button = new QPushButton(tr("Add Course"), notice);
    button->setObjectName(QStringLiteral("add"));
    button->setCursor(Qt::PointingHandCursor);
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch();
    connect(button, &QPushButton::clicked, this, &SCourses::AddCourse);
    return notice;
}

void SCourses::Filter(const QString &text)
{
    m_filter = text;
    if (!m_list)
        return;
    // A card shown in a visible list lays the list out at once; with the layouts held,
    // the list is laid out once, when every card has its new state.
    const QList<QWidget *> blocks = m_cards ? m_cards->blocks() : QList<QWidget *>();
    QList<QLayout *> held{m_layout};
    for (QWidget *block : blocks)
        held << block->layout();
    for (QLayout *layout : qAsConst(held))
        layout->setEnabled(false);
    for (WCourse *card : m_list->findChildren<WCourse *>())
        card->setVisible(passes(card));
    if (m_cards)
        m_cards->showBlocks();
    for (QLayout *layout : qAsConst(held))
        layout->setEnabled(true);
    // A block tells the list its new height only once laid out itself: the list forgets the
    // old heights now. Then the scroll area gives the list its new height, so that the list
    // is laid out once, at that height, and not once more when the area follows.
    for (QWidget *block : blocks)
        block->updateGeometry();
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(scrollArea(), &request);
    for (QLayout *layout : qAsConst(held))
        layout->activate();
}

void SCourses::Leave()
{
    closeSearch();
    hide();
}

void SCourses::AddCourse()
{
    const QString folder = chooseFolder(this, tr("Add Course"), QDir::homePath());
    if (folder.isEmpty())
        return;
    const CourseImport::Result result = CourseImport::import(folder);
    if (!result.ok) {
        if (result.sqlError.isValid() && m_host && m_host->ReportDbError(result.sqlError))
            return;
        qCWarning(logApp).noquote() << "course not added:" << result.error;
        auto *dialog = new WDialog(window());
        dialog->addButton(tr("Close"));
        dialog->setMessage(result.error.toHtmlEscaped(), true);
        return;
    }
    Load();
    emit imported(result.lid, result.cid);
}
