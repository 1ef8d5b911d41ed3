#include "settings/SSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QUrl>

#include "engine/audio/QtSoundDevice.h"
#include "platform/Relaunch.h"
#include "resources/BuildSettings.h"
#include "store/Settings.h"
#include "store/Store.h"
#include "widgets/BButton.h"
#include "widgets/WDialog.h"
#include "widgets/WSlider.h"

namespace {
const QString defaultDevice = QStringLiteral("Default Output Device");
const QString off = QStringLiteral("Off");
constexpr int comboHeight = 30;
} // namespace

SSettings::SSettings(Window window, const SoundDevice *sound, QWidget *parent)
    : WPane(parent), m_window(std::move(window)), m_sound(sound)
{
    title()->setText(tr("Settings"));
    m_help = new BButton(QStringLiteral("help"), tr("Settings Help"), 18, 30);
    headerRow()->addWidget(m_help);
    connect(m_help, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(helpAddress(Settings::get().helpBase))); });

    auto *form = new QFormLayout(content());
    form->setContentsMargins(15, 15, 15, 15);
    form->setHorizontalSpacing(15);
    form->setVerticalSpacing(10);
    form->setLabelAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    form->setFormAlignment(Qt::AlignLeading | Qt::AlignTop);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);

    InitGeneral(form);
    InitDownload(form);
    InitNetwork(form);
    InitVideo(form);
    InitAudio(form);
    InitActions(form);
    form->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_sound = nullptr; // asked only while building
}

QStringList SSettings::outputNames(const SoundDevice &sound)
{
    QStringList names{defaultDevice};
    const QVector<SoundOutputInfo> outputs = sound.outputs();
    for (const SoundOutputInfo &output : outputs) {
        if (output.realm == QLatin1String("default"))
            names << output.name;
    }
    return names;
}

QString SSettings::helpAddress(const QString &helpBase)
{
    return QStringLiteral("https://") + helpBase + QStringLiteral("/player/help/setting");
}

QLabel *SSettings::section(QFormLayout *form, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("sect"));
    label->setIndent(0); // its border would indent the text away from the rows' edge
    label->setContentsMargins(0, m_sections++ == 0 ? 0 : 15, 0, 5);
    form->addRow(label);
    return label;
}

QString SSettings::shownValue(const QString &value)
{
    // The stored values that are words; numbers and device names show as they are.
    static const char *const words[] = {QT_TR_NOOP("Off"),     QT_TR_NOOP("Auto"),  QT_TR_NOOP("Default Output Device"),
                                        QT_TR_NOOP("English"), QT_TR_NOOP("Farsi"), QT_TR_NOOP("Kurdi"),
                                        QT_TR_NOOP("Arabic")};
    for (const char *word : words) {
        if (value == QLatin1String(word))
            return tr(word);
    }
    return value;
}

void SSettings::onChosen(QComboBox *box, std::function<void(const QString &)> handler)
{
    // An emptied box (index -1) chose nothing.
    connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [box, handler](int index) {
        if (index >= 0)
            handler(box->itemData(index).toString());
    });
}

bool SSettings::select(QComboBox *box, const QString &value)
{
    const int index = box->findData(value);
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    return true;
}

void SSettings::addValues(QComboBox *box, const QStringList &values)
{
    for (const QString &value : values)
        box->addItem(shownValue(value), value);
}

QComboBox *SSettings::combo(const QString &key, const QStringList &values)
{
    auto *box = new QComboBox;
    box->setObjectName(key);
    addValues(box, values);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->setFixedHeight(comboHeight);
    // Hours, rates and device names read the same way in either direction.
    box->setLayoutDirection(Qt::LeftToRight);
    return box;
}

void SSettings::check(QFormLayout *form, const QString &key, const QString &text, bool checked)
{
    auto *box = new QCheckBox(text);
    box->setObjectName(key);
    box->setChecked(checked);
    connect(box, &QCheckBox::clicked, this, [key](bool on) { Store::writeSetting(key, on); });
    form->addRow(box);
}

void SSettings::InitGeneral(QFormLayout *form)
{
    const Settings &s = Settings::get();
    section(form, tr("General Settings"));

    QComboBox *language = combo(QStringLiteral("plang"),
                                QString::fromUtf8(Build::languageList).split(QLatin1Char('&')));
    // Set before connecting: showing the stored language is no change of language.
    select(language, s.plang);
    onChosen(language, [this](const QString &value) { LanguageChanged(value); });
    form->addRow(tr("Language"), language);

    check(form, QStringLiteral("pcont"), tr("Continue Playback"), s.pcont);
    check(form, QStringLiteral("ppause"), tr("Pause on Focus Lost"), s.ppause);
    check(form, QStringLiteral("pnext"), tr("Next Item"), s.pnext);
}

void SSettings::LanguageChanged(const QString &language)
{
    Store::writeSetting(QStringLiteral("plang"), language);
    auto *dialog = new WDialog(this);
    dialog->addButton(tr("Later"));
    dialog->addButton(tr("Restart"), [this] { Restart(); });
    dialog->setMessage(tr("Language Change Restart."), true);
}

void SSettings::Restart()
{
    // The main window's exit sequence stores the position, speed and volume; the new
    // instance starts only after that, and only when the window really closed.
    QWidget *top = window();
    top->close();
    if (!top->isVisible())
        Platform::relaunch();
}

void SSettings::InitDownload(QFormLayout *form)
{
    section(form, tr("Night Download"));

    QStringList hours{off};
    for (int h = 0; h < 24; ++h)
        hours << QString::number(h);
    QComboBox *fromBox = combo(QStringLiteral("dlfrom"), hours);
    m_till = combo(QStringLiteral("dltill"), {off});
    m_till->setEnabled(false);
    form->addRow(tr("From"), fromBox);
    form->addRow(tr("Till"), m_till);

    auto *warn = new QLabel(QStringLiteral("<div>") + tr("Dl Warn.") + QStringLiteral("</div>"));
    warn->setWordWrap(true);
    form->addRow(warn);

    onChosen(fromBox, [this](const QString &value) { FromChanged(value); });
    onChosen(m_till, [this](const QString &value) { TillChanged(value); });

    const int stored = Settings::get().dlfrom;
    // An hour that matches no item shows "Off", so the queue is told the same.
    if (stored == -1 || !select(fromBox, QString::number(stored))) { // else FromChanged ran
        m_from = -1;
        tellQueue(-1, 0);
    }
}

void SSettings::FromChanged(const QString &value)
{
    const bool on = value != off;
    const int hour = on ? value.toInt() : -1;
    Store::writeSetting(QStringLiteral("dlfrom"), hour);
    m_till->setEnabled(on);
    if (!on) {
        m_from = -1;
        tellQueue(-1, 0);
        return;
    }

    const QSignalBlocker block(m_till);
    // The window ends after it starts, on the same day; a stored end beyond midnight is
    // taken as midnight.
    const int till = qBound(hour + 1, Settings::get().dltill, 24);
    m_till->clear();
    QStringList hours;
    for (int h = hour + 1; h <= 24; ++h)
        hours << QString::number(h);
    addValues(m_till, hours);
    Store::writeSetting(QStringLiteral("dltill"), till);
    select(m_till, QString::number(till));
    m_from = hour;
    tellQueue(hour, till);
}

void SSettings::tellQueue(int from, int till)
{
    if (m_window)
        m_window(from, till);
}

void SSettings::TillChanged(const QString &value)
{
    const int till = value.toInt(); // 0 when not a number
    Store::writeSetting(QStringLiteral("dltill"), till);
    tellQueue(m_from, till);
}

void SSettings::InitNetwork(QFormLayout *form)
{
    const Settings &s = Settings::get();
    section(form, tr("Network Settings"));

    m_buffer = new QLabel;
    m_buffer->setObjectName(QStringLiteral("buffer"));
    // Wide enough for the longest value in this font, so the text never clips and the
    // slider does not move while it is dragged.
    m_buffer->ensurePolished();
    const int longest = m_buffer->fontMetrics().horizontalAdvance(tr("Buffer") + QStringLiteral(" 99MB"));
    m_buffer->setFixedWidth(qMax(70, longest + 2));
    m_slider = new WSlider;
    m_slider->setObjectName(QStringLiteral("pcache"));
    m_slider->setRange(1, 99);
    m_slider->setLayoutDirection(Qt::LeftToRight);
    m_slider->setValue(s.pcache);
    m_slider->setAccessibleName(tr("Buffer"));
    showBuffer(m_slider->value());
    connect(m_slider, &QSlider::valueChanged, this, &SSettings::BufferMoved);
    connect(m_slider, &QSlider::sliderReleased, this,
            [this] { Store::writeSetting(QStringLiteral("pcache"), m_slider->value()); });
    form->addRow(m_buffer, m_slider);

    check(form, QStringLiteral("vlow"), tr("Download Low Complexity File"), s.vlow);
}

void SSettings::showBuffer(int value)
{
    m_buffer->setText(tr("Buffer") + QLatin1Char(' ') + QString::number(value) + QStringLiteral("MB"));
    m_slider->setAccessibleDescription(QString::number(value) + QStringLiteral("MB"));
}

void SSettings::BufferMoved(int value)
{
    showBuffer(value);
    // A drag is stored when it ends. A wheel step has no release to wait for, so a change
    // that comes without the handle held is stored once the event that made it is over;
    // a press moves the value just before it takes the handle, and is left to its release.
    if (!m_slider->isSliderDown()) {
        QTimer::singleShot(0, this, [this] {
            if (!m_slider->isSliderDown() && m_slider->value() != Settings::get().pcache)
                Store::writeSetting(QStringLiteral("pcache"), m_slider->value());
        });
    }
}

void SSettings::InitVideo(QFormLayout *form)
{
    const Settings &s = Settings::get();
    section(form, tr("Video Settings"));
    check(form, QStringLiteral("vgpu"), tr("Render Video Using GPU"), s.vgpu);

    auto *group = new QGroupBox;
    group->setFlat(true);
    auto *row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    // 25 pixels apart where the row has room; the gaps give way before the row would
    // push the page past the side bar's width.
    row->setSpacing(0);
    const QString names[] = {tr("High"), tr("Medium"), tr("Low")};
    for (int quality = 1; quality <= 3; ++quality) {
        if (quality > 1)
            row->addSpacerItem(new QSpacerItem(25, 0, QSizePolicy::Preferred, QSizePolicy::Minimum));
        auto *button = new QRadioButton(names[quality - 1]);
        button->setObjectName(QStringLiteral("vquality%1").arg(quality));
        button->setChecked(s.vquality == quality);
        connect(button, &QRadioButton::clicked, this, [quality](bool checked) {
            if (checked)
                Store::writeSetting(QStringLiteral("vquality"), quality);
        });
        row->addWidget(button);
    }
    row->addStretch();
    form->addRow(tr("Quality"), group);
}

void SSettings::InitAudio(QFormLayout *form)
{
    const Settings &s = Settings::get();
    section(form, tr("Audio Settings"));

    QtSoundDevice platform;
    QComboBox *device = combo(QStringLiteral("adevice"), outputNames(m_sound ? *m_sound : platform));
    // Sized to its names, but never wider than the side bar leaves it: the page has no
    // horizontal scrolling, so one long device name would push every row past the edge.
    device->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    device->setMinimumContentsLength(12);
    select(device, s.adevice);
    onChosen(device, [](const QString &value) { Store::writeSetting(QStringLiteral("adevice"), value); });
    form->addRow(tr("Device"), device);

    QComboBox *sample = combo(QStringLiteral("asample"), {QStringLiteral("Auto"), QStringLiteral("Float"),
                                                          QStringLiteral("Int16"), QStringLiteral("Int32"),
                                                          QStringLiteral("UInt8")});
    select(sample, s.asample);
    onChosen(sample, [](const QString &value) { Store::writeSetting(QStringLiteral("asample"), value); });
    form->addRow(tr("Sample Type"), sample);

    QStringList rates{QStringLiteral("Auto")};
    for (int rate : {48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000})
        rates << QString::number(rate);
    QComboBox *rate = combo(QStringLiteral("arate"), rates);
    select(rate, s.arate == 0 ? QStringLiteral("Auto") : QString::number(s.arate));
    onChosen(rate, [](const QString &value) {
        Store::writeSetting(QStringLiteral("arate"), value == QLatin1String("Auto") ? 0 : value.toInt());
    });
    form->addRow(tr("Sample Rate"), rate);

    // Both are numbers in the record; a flag's "1" and "0" are what they store.
    check(form, QStringLiteral("amono"), tr("Mono Audio"), s.amono != 0);
    check(form, QStringLiteral("aamp"), tr("Amplify Audio"), s.aamp != 0);
}

void SSettings::InitActions(QFormLayout *form)
{
    auto *reset = new QPushButton(tr("Reset Database"));
    reset->setObjectName(QStringLiteral("reset"));
    reset->setFlat(true);
    reset->setCursor(Qt::PointingHandCursor);
    connect(reset, &QPushButton::clicked, this, &SSettings::ResetClicked);
    form->addRow(reset);
}

void SSettings::ResetClicked()
{
    auto *dialog = new WDialog(this);
    dialog->addButton(tr("Cancel"));
    // Removes the database only; the courses' storage folders stay as they are.
    dialog->addButton(tr("Reset DB"), [] { Store::reset(Platform::relaunch); });
    dialog->setMessage(tr("Reset Database?"), true);
}
