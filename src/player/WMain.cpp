#include "player/WMain.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QWindow>

#include "engine/MVideoC.h"
#include "engine/MVideoG.h"
#include "engine/MediaItem.h"
#include "engine/OpenGLProbe.h"
#include "player/LFeedback.h"
#include "player/MImage.h"
#include "player/MKeys.h"
#include "player/WFoot.h"
#include "player/WHead.h"
#include "player/WLogo.h"
#include "store/Settings.h"
#include "widgets/Accessible.h"
#include "widgets/BButton.h"
#include "widgets/MLoad.h"

namespace {

bool gpuSurface()
{
    return Settings::get().vgpu && OpenGLProbe::hardware();
}

// A window made for raster painting alone never loads the OpenGL driver (several tens of
// MiB, with a software renderer). The first OpenGL surface makes the window again, this
// time with OpenGL composition, which an OpenGL widget needs; that happens once, when the
// setting was switched on during the run.
void allowOpenGL(QWidget *window)
{
    if (!QCoreApplication::testAttribute(Qt::AA_ForceRasterWidgets))
        return;
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets, false);
    QWindow *handle = window->windowHandle();
    if (!handle || handle->surfaceType() == QSurface::RasterGLSurface)
        return;
    const bool visible = window->isVisible();
    const QRect geometry = window->geometry();
    const Qt::WindowStates states = window->windowState();
    if (visible)
        window->hide();
    handle->destroy();
    handle->setSurfaceType(QSurface::RasterGLSurface);
    if (visible) {
        window->setGeometry(geometry);
        window->setWindowState(states);
        window->show();
    }
}

} // namespace

WMain::WMain(QWidget *parent) : QWidget(parent)
{
    // Before the main window is first shown, which is when its native window is made.
    if (!gpuSurface())
        QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets, true);
    setObjectName(QStringLiteral("main"));
    setMinimumSize(250, 197);
    setAttribute(Qt::WA_Hover);
    m_logo = new WLogo(this);
    m_head = new WHead(this);
}

WMain::~WMain() = default; // the surface is a child widget; its frame goes with it

void WMain::build()
{
    if (m_built)
        return;
    // Creation order is the stacking order, bottom first.
    m_image = new MImage(this);
    m_notice = new QLabel(this);
    // Announced when it shows, as the other passing messages over the picture; marked
    // before its text asks for its accessible interface.
    Accessible::setRole(m_notice, QAccessible::AlertMessage);
    m_notice->setText(tr("No sound device: playing without sound"));
    m_notice->setObjectName(QStringLiteral("notice"));
    m_notice->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 0.6); color: white; border-radius: 4px;"
                                           " padding: 6px 12px"));
    m_notice->hide();
    m_load = new MLoad(this);
    // The title bar floats over the card's top, the side-bar toggle over its bottom.
    m_load->setFloatingBars(WHead::barHeight, toggleRoom);
    for (int kind : {Exam, Text}) {
        m_overlays[kind] = new QFrame(this);
        m_overlays[kind]->hide();
    }
    m_sideToggle = new BButton(QStringLiteral("side_on"), tr("Toggle Sidebar"), 22, 34, 0, 0, this);
    m_sideToggle->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 0.4); border-radius: 3px"));
    m_sideToggle->hide();
    m_overlays[Error] = new QFrame(this);
    m_overlays[Error]->hide();
    m_foot = new WFoot(this);
    m_feedback = new LFeedback(this);
    m_keys = new MKeys(this);
    connect(m_sideToggle, &QPushButton::clicked, this, &WMain::sideClicked);

    // The key card also opens over the idle splash.
    m_logo->raise();
    m_keys->raise();
    m_head->raise();
    hideAll();
    m_built = true;
    applySideIcons();
    relayout();
}

void WMain::setOverlay(Overlay kind, QWidget *overlay)
{
    QWidget *old = m_overlays[kind];
    if (old == overlay)
        return;
    m_overlays[kind] = overlay;
    if (overlay) {
        overlay->setParent(this);
        overlay->hide();
        if (old)
            overlay->stackUnder(old);
    }
    delete old;
    relayout();
}

QRect WMain::fitRect(int w, int h, int vw, int vh)
{
    if (vw <= 0 || vh <= 0)
        return QRect(0, 0, w, h);
    const int fitWidth = qRound(double(h) * vw / vh);
    const int fitHeight = qRound(double(w) * vh / vw);
    if (h < fitHeight)
        return QRect(qRound((w - fitWidth) / 2.0), 0, fitWidth, h);
    return QRect(0, qRound((h - fitHeight) / 2.0), w, fitHeight);
}

void WMain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void WMain::relayout()
{
    const int w = width();
    const int h = height();
    m_logo->setGeometry(0, 0, w, h);
    m_head->setGeometry(0, 0, w, m_head->height());
    if (!m_built)
        return;
    const QRect fit = fitRect(w, h, m_videoWidth, m_videoHeight);
    if (m_surface)
        m_surface->setGeometry(fit.topLeft(), fit.size());
    for (QWidget *cover : {static_cast<QWidget *>(m_load), m_overlays[Exam], m_overlays[Text],
                           static_cast<QWidget *>(m_image), m_overlays[Error]}) {
        if (cover)
            cover->setGeometry(0, 0, w, h);
    }
    m_sideToggle->move(w - toggleRoom, h - toggleRoom);
    // Centred under the title bar, so it reads the same either way round.
    const QSize notice = m_notice->sizeHint().boundedTo(QSize(w, h));
    m_notice->setGeometry((w - notice.width()) / 2, qMin(h - notice.height(), m_head->height() + 12),
                          notice.width(), notice.height());
    m_foot->setGeometry(0, h - m_foot->height(), w, m_foot->height());
    // An item without video has its picture over the whole area (fitRect of 0 x 0).
    m_feedback->setPicture(fit);
    m_keys->place();
}

void WMain::ensureSurface()
{
    const Settings &settings = Settings::get();
    const bool gpu = gpuSurface();
    if (m_surface && m_surfaceGpu == gpu && m_surfaceQuality == settings.vquality)
        return;
    delete m_surface;
    m_surface = nullptr;
    if (gpu) {
        allowOpenGL(window());
        m_surface = new MVideoG(this);
    } else {
        m_surface = new MVideoC(this, settings.vquality);
    }
    m_surface->widget()->lower();
    m_surfaceGpu = gpu;
    m_surfaceQuality = settings.vquality;
    relayout();
}

void WMain::prepare(const QString &pictureName, const QString &courseFolder)
{
    if (m_load)
        m_load->dismiss();
    m_folder = courseFolder;
    emit examFolder(courseFolder);
    m_defaultPicture = pictureName;
    if (m_image) {
        m_image->setFolder(courseFolder);
        m_image->setImage(pictureName);
    }
    ensureSurface();
}

void WMain::begin(MediaItem *item, int width, int height)
{
    m_active = true;
    m_videoWidth = width;
    m_videoHeight = height;
    if (m_foot)
        m_foot->setMedia(item);
    if (m_load)
        m_load->dismiss();
    if (m_image)
        m_image->hide();
    // The splash would cover the item; Win normally hid it with the loading ring already.
    m_logo->hide();
    if (width == 0 || height == 0) {
        if (m_image) {
            const QString own = item ? item->picture : QString();
            m_image->setImage(own.isEmpty() ? m_defaultPicture : own);
        }
    } else {
        ensureSurface();
        m_surface->setVideoSize(width, height);
    }
    if (m_built) {
        m_idleTicks = 0;
        m_foot->show();
        if (m_head->isHidden())
            m_head->show();
        setCursor(Qt::ArrowCursor);
    }
    relayout();
}

void WMain::setSilent(bool on)
{
    if (!m_built)
        return;
    m_notice->setVisible(on);
    relayout();
}

void WMain::hideAll()
{
    m_active = false;
    if (m_notice)
        m_notice->hide();
    if (m_load)
        m_load->dismiss();
    for (QWidget *cover : m_overlays) {
        if (cover)
            cover->hide();
    }
    if (m_image)
        m_image->hide();
    if (m_foot)
        m_foot->hide();
    if (m_sideToggle)
        m_sideToggle->hide();
    if (m_feedback)
        m_feedback->hide();
    if (m_surface)
        m_surface->setVideoSize(0, 0);
}

void WMain::showIdle()
{
    hideAll();
    m_logo->show();
}

void WMain::showText(QObject *item)
{
    hideAll();
    if (m_sideToggle)
        m_sideToggle->show();
    emit textRequested(item);
    tick(true);
}

void WMain::showExam(QObject *item)
{
    hideAll();
    if (m_sideToggle)
        m_sideToggle->show();
    emit examRequested(item);
    tick(true);
}

void WMain::showError(int code, int detail, const QString &text)
{
    hideAll();
    // The card takes the splash's place (the splash lies above the overlays, under the bars).
    m_logo->hide();
    emit errorRequested(code, detail, text);
}

void WMain::showPicture()
{
    hideAll();
    if (m_image)
        m_image->setImage(m_defaultPicture);
}

void WMain::onLoading(double progress, const QString &text)
{
    if (m_closing)
        return;
    m_logo->hide();
    if (m_overlays[Error])
        m_overlays[Error]->hide();
    if (m_load)
        m_load->setProgress(progress, text);
}

void WMain::closeAndDrain()
{
    m_closing = true;
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void WMain::onPaint(AVFrame *frame)
{
    if (m_closing || !m_surface) {
        av_frame_free(&frame);
        return;
    }
    m_surface->setFrame(frame);
    if (m_load && !m_load->isHidden())
        m_load->dismiss();
}

QString WMain::sideIcon() const
{
    if (!m_sideOpen)
        return QStringLiteral("side");
    return m_sideBelow ? QStringLiteral("side_on_v") : QStringLiteral("side_on");
}

void WMain::applySideIcons()
{
    if (m_sideToggle)
        m_sideToggle->setIconName(sideIcon());
    if (m_foot)
        m_foot->sideButton()->setIconName(sideIcon());
}

void WMain::setSideOpen(bool open)
{
    m_sideOpen = open;
    applySideIcons();
}

void WMain::setSideBelow(bool below)
{
    m_sideBelow = below;
    applySideIcons();
}

void WMain::tick(bool activity)
{
    int c = 0;
    if (activity) {
        m_idleTicks = 0;
    } else {
        // Only the third quiet second hides the bars; the others change nothing.
        if (++m_idleTicks != 3)
            return;
        c = 3;
    }
    if (m_foot)
        m_foot->setVisible(m_active && c == 0);
    if (m_head->isHidden() == (c == 0)) {
        m_head->setVisible(c == 0);
        const bool blank = window()->isFullScreen() && c != 0;
        setCursor(blank ? Qt::BlankCursor : Qt::ArrowCursor);
    }
}

bool WMain::event(QEvent *event)
{
    if (event->type() == QEvent::HoverMove)
        tick(true);
    return QWidget::event(event);
}
