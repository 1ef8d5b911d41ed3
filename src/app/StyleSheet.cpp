/*
 * Builds the text of the application's Qt style sheet from fixed rules and the colours in Build.
 * It comes in two parts, which Startup::prepare() joins and sets on the application: the general
 * look, then the rules for the keyboard focus. The focus part overrides some of what the first
 * part sets, so the two have to be read together. Both functions keep no state; they read the
 * Build values and return a new string, so a sheet already set does not change by itself.
 */
#include "app/Startup.h"

#include "resources/BuildSettings.h"

namespace Startup {

// Fills an array with complete rules, splicing each colour between two literal halves: with a side
// colour of #123456 the second entry reads WSide {background: #123456}. A bare name matches a
// class and its subclasses, a name after # matches objectName, so renaming either in the code
// silently drops its rule. Some sizes depend on each other. A radio indicator is 10px plus two 2px
// borders, 14px across, so a 7px radius makes it round. A slider handle reaches 5px beyond the 2px
// groove on both sides, 12px in all, so 6px rounds it once hovering makes it 12px wide.
QString styleSheet()
{
    namespace B = Build;
    // One rule per line, concatenated without separators.
    const QString rules[] = {
        QStringLiteral("Win {background: #000; border: 0px}"),
        QStringLiteral("WSide {background: ") + B::sideColor + "}",
        QStringLiteral("#SHead {background: ") + B::accentColor + "}",
        QStringLiteral("#SHead QLabel {color: #FFF; font-size: 17px; font-weight:bold}"),
        QStringLiteral("QToolTip {font-family: qzfont; font-size: 12px; background: #222; color: #FFF; padding: 2px}"),
        QStringLiteral("QLabel, QPushButton, QCheckBox, QRadioButton {color: ") + B::textColor + "; font-family: qzfont; font-size: 14px; padding: 0; border: none; outline: none; margin: 0}",
        QStringLiteral("QCheckBox::indicator {border: 2px solid ") + B::textColor + "; border-radius: 3px; background-color: #EEE; width: 10px; height: 10px; margin-left: 2px}",
        QStringLiteral("QCheckBox::indicator:checked {background-color: ") + B::accentColor + "}",
        QStringLiteral("QGroupBox {border: 0; padding: 0; margin: 0}"),
        QStringLiteral("QRadioButton::indicator {border: 2px solid ") + B::textColor + "; border-radius: 7px; background-color: #FFF; width: 10px; height: 10px}",
        QStringLiteral("QRadioButton::indicator::checked {background-color: ") + B::accentColor + "}",
        QStringLiteral("QLineEdit, QTextEdit, QTimeEdit {padding: 0px; font-family: qzfont; font-size: 14px; background: transparent; color: ") + B::textColor + "; border: 1px solid #777; border-radius: 3px;}",
        QStringLiteral("QTimeEdit:focus, QLineEdit:focus, QTextEdit:focus {border: 1px solid ") + B::accentColor + ";}",
        QStringLiteral("QTimeEdit::up-arrow {image: url(:/img/arw_up.png)}"),
        QStringLiteral("QTimeEdit::down-arrow {image: url(:/img/arw_down.png)}"),
        QStringLiteral("#search QLineEdit {border-top: 0; border-right: 0; border-left: 0px; border-bottom: 1px solid #FFF; border-radius: 0; color: #FFF; padding-bottom: 5px}"),
        QStringLiteral("#search QLineEdit::focus {border-top: 0; border-right: 0; border-left: 0px; border-bottom: 1px solid #FFF; border-radius: 0;}"),
        QStringLiteral("QComboBox {font-size: 14px; padding: 4px; border: 1px solid #999; background: #FFF; color: #444}"),
        QStringLiteral("QComboBox:disabled {background: #CCC; color: #777}"),
        QStringLiteral("QComboBox::drop-down {width: 28px; height: 28px; border: 0}"),
        QStringLiteral("QComboBox::down-arrow {image: url(:/img/arrow_b.svg); width: 12px; height: 12px}"),
        QStringLiteral("QComboBox QAbstractItemView {selection-background-color: ") + B::accentColor + "; selection-color: #FFF; border: 1px solid #999; background: #FFF; color: #444}",
        QStringLiteral("QComboBox QAbstractItemView QScrollBar {background: #FFF}"),
        QStringLiteral("QComboBox QAbstractItemView QScrollBar::handle {background: #888}"),
        QStringLiteral("QScrollArea {background: transparent}"),
        QStringLiteral("QScrollArea > QWidget > QWidget {background: transparent}"),
        QStringLiteral("QScrollBar:horizontal {height: 2px; margin: 0}"),
        QStringLiteral("QScrollBar:vertical {width: 2px; margin: 0}"),
        QStringLiteral("QScrollBar::handle {background: #777}"),
        QStringLiteral("QScrollBar::add-line, QScrollBar::sub-line {border: 0; height: 0}"),
        QStringLiteral("QScrollBar::up-arrow, QScrollBar::down-arrow {border: 0; width: 0; height: 0}"),
        QStringLiteral("QScrollBar::add-page, QScrollBar::sub-page {background: none}"),
        QStringLiteral("QTextBrowser {background: #FFF; color: #000; border: 0; padding-top: 10px}"),
        QStringLiteral("QTextBrowser:focus {border: 0}"),
        QStringLiteral("QTextBrowser QScrollBar::handle {background: ") + B::accentColor + "}",
        QStringLiteral("QSlider {height: 12px}"),
        QStringLiteral("QSlider::groove:horizontal {background: #777; height: 2px}"),
        QStringLiteral("QSlider::handle {width: 0; height: 0; margin-top: -5px; margin-bottom: -5px; border-radius: 6px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 ") + B::handleColorStart + ", stop:1 " + B::handleColorEnd + ")}",
        QStringLiteral("QSlider::handle:hover {width: 12px; height: 12px}"),
        QStringLiteral("QDialog {background-color: #222}"),
        QStringLiteral("QDialog > #head {padding: 7px; border-bottom: 1px solid #000; background: #222}"),
        QStringLiteral("QDialog > #btns {background: #000; padding-top: 1px;}"),
        QStringLiteral("QDialog > #btns QPushButton {color: #FFF; padding: 7px 0 10px; background: #222;}"),
        QStringLiteral("QDialog > #btns QPushButton::disabled {color: #AAA}"),
        QStringLiteral("QListWidget {border: none; show-decoration-selected: 0; outline: 0; font-family: qzfont; font-size: 15px; color: #FFF; background: transparent}"),
        QStringLiteral("QListWidget:item {border: none; outline: none; height: 35px; padding-left: 7px}"),
        QStringLiteral("QListWidget:item:selected {background: ") + B::accentColor + "}",
        QStringLiteral("QMenu {background-color: #222; padding: 1px}"),
        QStringLiteral("QMenu QFrame {background-color: #222}"),
        QStringLiteral("QMenu QLabel {color: #FFF; padding: 4px 50px 6px 5px; font-family: qzfont}"),
        QStringLiteral("QMenu QLabel:hover {background: ") + B::accentColor + "}",
        QStringLiteral("QMenu::item {color: #FFF; padding: 4px 50px 6px 5px; font-family: qzfont}"),
        QStringLiteral("QMenu::item:selected {background: ") + B::accentColor + "}",
        QStringLiteral("QSizeGrip {image: url(:/img/grip.svg); width: 16px; height: 16px}"),
        QStringLiteral("MError {background: rgba(0, 0, 0, 80%)}"),
        QStringLiteral("MError #Foot {border-radius: 5px; background: #DDD}"),
        QStringLiteral("MError #Btns {border-radius: 5px; background: #000}"),
        QStringLiteral("MError QPushButton {padding-top: 3px; padding-bottom: 5px; background: #DDD; color: #000; font-size: 13px}"),
        QStringLiteral("MLoad {background: rgba(0, 0, 0, 80%)}"),
        QStringLiteral("MLoad QPushButton {padding-top: 3px; padding-bottom: 5px; background: #DDD; color: #000; font-size: 13px; border-radius: 5px}"),
        QStringLiteral("#Body {background: #000}"),
        QStringLiteral("#submit {border-radius:5px; background: ") + B::submitColor + "}",
        QStringLiteral("#submit QLabel {font-weight: bold; color: #FFF}"),
        QStringLiteral("#reset {background: ") + B::mutedColor + "; font-weight: bold; color: #FFF; border-radius: 5px; padding-top: 3px; padding-bottom: 6px; margin-top:15px}",
        QStringLiteral("#error {color: ") + B::mutedColor + "}",
        QStringLiteral("#main QLabel {color: #FFF}"),
        QStringLiteral("#sect {border-bottom: 1px solid #777; font-size: 16px; font-weight:bold; margin-bottom: 5px; color: ") + B::headingColor + "}",
        QStringLiteral("#name {font-size: 14px; color: ") + B::headingColor + "}",
        QStringLiteral("#time {font-size: 11px; color: ") + B::textColor + "}",
        QStringLiteral("#desc {font-size: 13px; color: ") + B::textColor + "}",
        QStringLiteral("#course #name {font-size: 14px; font-weight: bold;}"),
        QStringLiteral("#pub {font-size: 13px; font-weight:bold; color: ") + B::textColor + "}",
        QStringLiteral("#size {font-size: 13px; font-weight:bold; color: ") + B::textColor + "}",
        QStringLiteral("WSegment > #head > #name {font-size: 15px; font-weight: bold}"),
    };
    // The array order is kept because Qt lets the later of two equally specific rules win. A more
    // specific selector wins wherever it stands: #course #name sets 14px bold over #name, which
    // still supplies the colour. Each entry has to close its own brace, since nothing is put
    // between entries and an open one would run on into the next.
    QString sheet;
    for (const QString &rule : rules)
        sheet += rule;
    // Ends without the focus rules, which prepare() appends. The label and button rule above sets
    // outline: none, so this part alone shows no outline on a focused button.
    return sheet;
}

// Puts one accent colour into two rules. Their :focus state makes them more specific than the
// plain QPushButton and QComboBox rules, so they beat outline: none and the grey combo box border
// while the widget has the focus, and the plain look returns when it leaves. The combo box border
// keeps its 1px width, so only the colour changes and the contents do not shift.
QString focusStyleSheet()
{
    // Converted once because both rules use it. The text goes into the sheet as it stands, so it
    // has to be something a style sheet reads as a colour, such as #123456.
    const QString accent = QString::fromLatin1(Build::accentColor);
    // The outline is drawn where the style draws a focus rectangle: around the text of a check
    // box or radio button, around a push button, inside an exam button (widgets/FocusFrame.h).
    return QStringLiteral("QPushButton:focus, QCheckBox:focus, QRadioButton:focus, BLoad:focus {outline: 2px solid ")
           + accent + QStringLiteral("}")
           + QStringLiteral("QComboBox:focus {border: 1px solid ") + accent + QStringLiteral("}");
}

} // namespace Startup
