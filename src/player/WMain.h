// The media area: the video surface under full-size overlays (picture, loading, exam,
// text, error), the two auto-hiding bars and the idle splash.
//
// Built in two stages: the constructor makes WLogo and WHead; build() (called by Win once
// its icon table exists) makes the overlays and the control bar and starts laying out.
//
// The exam, text and error overlays are other folders' classes. Until one is handed in
// with setOverlay an empty frame holds its place in the stack. WMain hides and sizes
// them; what they show is passed on through the signals examFolder, textRequested,
// examRequested and errorRequested, which the overlay's owner connects to
// MExam::Folder, MText::Show, MExam::Show and MError::Show.
#pragma once

#include <QWidget>

class BButton;
class LFeedback;
class MImage;
class MKeys;
class MLoad;
class MVideo;
class QLabel;
class WFoot;
class WHead;
class WLogo;
struct AVFrame;
struct MediaItem;

class WMain : public QWidget
{
    Q_OBJECT
public:
    enum Overlay { Exam, Text, Error, OverlayCount };
    // The side-bar toggle floats in the lowest and rightmost toggleRoom pixels.
    static constexpr int toggleRoom = 48;

    explicit WMain(QWidget *parent = nullptr);
    ~WMain() override;

    // Second construction stage.
    void build();
    // Puts a later overlay in the place of its stand-in (or of the one given before),
    // deleting that; WMain owns the overlay from now on.
    void setOverlay(Overlay kind, QWidget *overlay);
    QWidget *overlay(Overlay kind) const { return m_overlays[kind]; }

    // From then on paints are freed unseen and loading reports dropped.
    void setClosing(bool closing) { m_closing = closing; }
    // Once the decoder's threads have ended: closes and takes the reports still queued for
    // this area, so the pictures among them are freed rather than dropped with the queue
    // when the area is destroyed. Only the decoder posts to the media area.
    void closeAndDrain();

    // Surface rectangle for a video of vw x vh in a w x h area, aspect kept, centred.
    static QRect fitRect(int w, int h, int vw, int vh);

    MVideo *surface() const { return m_surface; }
    WLogo *logo() const { return m_logo; }
    WHead *head() const { return m_head; }
    WFoot *foot() const { return m_foot; }
    MImage *image() const { return m_image; }
    MLoad *loading() const { return m_load; }
    BButton *sideToggle() const { return m_sideToggle; }
    QLabel *notice() const { return m_notice; }
    // The transient label over the picture (above the bars, below the title bar).
    LFeedback *feedback() const { return m_feedback; }
    // The card of keys and mouse actions ("?"): above everything but the title bar.
    MKeys *keys() const { return m_keys; }
    bool isBuilt() const { return m_built; }
    bool isActive() const { return m_active; }
    int idleTicks() const { return m_idleTicks; }
    QString sideIcon() const;

public slots:
    void prepare(const QString &pictureName, const QString &courseFolder);
    void begin(MediaItem *item, int width, int height);
    void hideAll();
    void showIdle();
    void showText(QObject *item);
    void showExam(QObject *item);
    void showError(int code, int detail, const QString &text);
    void showPicture();
    void onLoading(double progress, const QString &text = QString());
    void onPaint(AVFrame *frame);
    // The item plays without sound (no output could be had): a notice over the picture,
    // kept until a later report says otherwise or nothing plays.
    void setSilent(bool on);
    void setSideOpen(bool open);
    void setSideBelow(bool below);
    void tick(bool activity);

signals:
    void examFolder(const QString &folder);
    void textRequested(QObject *item);
    void examRequested(QObject *item);
    void errorRequested(int code, int detail, const QString &text);
    // The media area's own side-bar button.
    void sideClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void ensureSurface();
    void relayout();
    void applySideIcons();

    // Everything below is read and written on the user-interface thread only.
    MVideo *m_surface = nullptr;
    bool m_surfaceGpu = false;    // the surface is the OpenGL one (vgpu on, and a GPU to use)
    int m_surfaceQuality = 0;
    int m_videoWidth = 1280;
    int m_videoHeight = 720;
    bool m_built = false;
    bool m_active = false;
    bool m_closing = false;
    bool m_sideOpen = true;
    bool m_sideBelow = false;
    int m_idleTicks = 0;
    QString m_defaultPicture;
    QString m_folder;

    WLogo *m_logo;
    WHead *m_head;
    MImage *m_image = nullptr;
    MLoad *m_load = nullptr;
    QWidget *m_overlays[OverlayCount] = {};
    BButton *m_sideToggle = nullptr;
    QLabel *m_notice = nullptr;
    WFoot *m_foot = nullptr;
    LFeedback *m_feedback = nullptr;
    MKeys *m_keys = nullptr;
};
