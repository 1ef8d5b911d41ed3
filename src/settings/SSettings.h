// The settings page: every stored setting of the program has a control here, and each
// control writes its key the moment the user changes it (record first, then `configs`).
// Parts that use a setting read the record when they need it; the language applies at
// the next start.
//
// Built once at start-up, right after the downloads page, and kept for the whole run; it
// re-reads nothing afterwards. Everything here runs on the user-interface thread.
//
// The download queue is reached through the window callback given at construction: it is
// called once while the page is built (the stored window, or (-1, 0) when off) and again
// whenever the user changes the hours. from = -1 switches scheduled downloads off;
// otherwise 0 <= from < till <= 24, till 24 meaning midnight at the end of the day.
//
// An empty callback is allowed (no queue to tell).
//
// The main window wires the page in a few lines:
//   auto *settings = new SSettings([downloads](int from, int till) { downloads->Window(from, till); });
//   side->setPage(WSide::Settings, settings);
//   connect(settings->backButton(), &QPushButton::clicked, side, &WSide::openCoursesPage);
#pragma once

#include "widgets/WPane.h"

#include <QString>
#include <QStringList>
#include <functional>

class BButton;
class QComboBox;
class QFormLayout;
class QLabel;
class SoundDevice;
class WSlider;

class SSettings : public WPane
{
    Q_OBJECT
public:
    using Window = std::function<void(int from, int till)>;

    // `sound` lists the output devices; none = the platform's own (Qt Multimedia). It is
    // only asked once, while the page is built.
    explicit SSettings(Window window, const SoundDevice *sound = nullptr, QWidget *parent = nullptr);

    // The hour chosen in "From", -1 when scheduled downloads are off.
    int from() const { return m_from; }
    BButton *helpButton() const { return m_help; }

    // "Default Output Device", then the name of every output of the platform's own realm
    // ("default"), in the system's order.
    static QStringList outputNames(const SoundDevice &sound);
    // Address of the settings help page for a help base ("help.example/en").
    static QString helpAddress(const QString &helpBase);

private:
    // Section builders, in the order they run.
    void InitGeneral(QFormLayout *form);
    void InitDownload(QFormLayout *form);
    void InitNetwork(QFormLayout *form);
    void InitVideo(QFormLayout *form);
    void InitAudio(QFormLayout *form);
    void InitActions(QFormLayout *form);

    // Change handlers, one per control that needs more than storing its value.
    void LanguageChanged(const QString &language);
    void FromChanged(const QString &value);
    void TillChanged(const QString &value);
    void tellQueue(int from, int till);
    void BufferMoved(int value);
    void showBuffer(int value);
    void ResetClicked();
    void Restart();

    QLabel *section(QFormLayout *form, const QString &title);
    // Combo boxes show their items in the interface language and keep the stored form of
    // each as its item data: "Off", "Auto", language and device names as the keys store them.
    QComboBox *combo(const QString &key, const QStringList &values);
    static void addValues(QComboBox *box, const QStringList &values);
    static QString shownValue(const QString &value);
    // Calls `handler` with the stored form of every item chosen, by the user or the page.
    void onChosen(QComboBox *box, std::function<void(const QString &)> handler);
    // Makes the item of `value` current; false, changing nothing, when there is none.
    static bool select(QComboBox *box, const QString &value);
    void check(QFormLayout *form, const QString &key, const QString &text, bool checked);

    // All of this is written and read on the user-interface thread only.
    Window m_window;
    const SoundDevice *m_sound; // only while the page is built
    int m_from = -1;        // hour chosen in "From"; -1 = off
    int m_sections = 0;     // sections built so far; the first gets no top margin
    BButton *m_help = nullptr;
    QComboBox *m_till = nullptr;
    QLabel *m_buffer = nullptr;
    WSlider *m_slider = nullptr;
};
