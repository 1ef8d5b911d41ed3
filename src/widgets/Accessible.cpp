/*
 * Keeps a widget's role, clickable flag and expanded state as dynamic properties on the widget
 * itself and answers accessibility queries from them. The first setRole() call installs a factory;
 * when Qt asks for an interface, the factory builds one for a widget that carries a role and
 * declines the rest. The interface reads the flag and the expanded state afresh at each query, but
 * takes the role once, at construction. The text helpers turn markup or marked-up titles into bare
 * words for names.
 */
#include "widgets/Accessible.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QWidget>

namespace {

const char roleProperty[] = "corvantaAccessibleRole";
const char expandedProperty[] = "corvantaAccessibleExpanded";
const char clickableProperty[] = "corvantaAccessibleClickable";

// A marked widget: its role, the press action of a clickable one, and the expanded state
// where it has one.
// Name and description are the widget's accessibleName and accessibleDescription.
class MarkedInterface : public QAccessibleWidget
{
public:
    explicit MarkedInterface(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Role(widget->property(roleProperty).toInt()))
    {
    }

    // A marked label (a passing message) says what it shows unless it is named otherwise.
    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty()) {
            if (auto *label = qobject_cast<QLabel *>(widget()))
                text = Accessible::plainText(label->text());
        }
        return text;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Three cases: a property never set leaves the widget not expandable at all, while a
        // stored false reports it as expandable and collapsed.
        const QVariant expanded = widget()->property(expandedProperty);
        if (expanded.isValid()) {
            s.expandable = true;
            s.expanded = expanded.toBool();
            s.collapsed = !expanded.toBool();
        }
        return s;
    }

    QStringList actionNames() const override
    {
        if (!Accessible::isClickable(widget()))
            return QAccessibleWidget::actionNames();
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &name) override
    {
        if (name != pressAction() || !Accessible::isClickable(widget())) {
            QAccessibleWidget::doAction(name);
            return;
        }
        // As a click: the widgets act on the left button's release over them.
        QPointer<QWidget> target = widget();
        const QPointF centre = QRectF(target->rect()).center();
        const QPointF global = target->mapToGlobal(centre.toPoint());
        QMouseEvent press(QEvent::MouseButtonPress, centre, centre, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        // The press handler may delete the widget; the QPointer is then null and the release must
        // not be sent.
        if (!target)
            return;
        // On a release the button set holds what is still down, so the left button is the cause
        // but no longer listed.
        QMouseEvent release(QEvent::MouseButtonRelease, centre, centre, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(target, &release);
    }
};

QAccessibleInterface *markedFactory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget && widget->property(roleProperty).isValid())
        return new MarkedInterface(widget);
    // Null lets Qt go on to its other factories, so unmarked widgets keep their standard
    // interfaces.
    return nullptr;
}

} // namespace

namespace Accessible {

void setRole(QWidget *widget, QAccessible::Role role)
{
    // A static initialiser runs once, so later calls do not register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(markedFactory);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(roleProperty, int(role));
}

void markClickable(QWidget *widget, QAccessible::Role role)
{
    setRole(widget, role);
    widget->setProperty(clickableProperty, true);
}

bool isClickable(const QWidget *widget)
{
    return widget->property(clickableProperty).toBool();
}

void setExpanded(QWidget *widget, bool expanded)
{
    const QVariant before = widget->property(expandedProperty);
    // Stored before the event goes out, so a reader that queries state() in response sees the new
    // value. A first call notifies even for false, since the widget has only now become
    // expandable.
    widget->setProperty(expandedProperty, expanded);
    if (before.isValid() && before.toBool() == expanded)
        return;
    // In a change event these flags name what changed, not the new values, hence both are true.
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

QString withoutMarks(const QString &text)
{
    // Zero-width space, direction marks, embeddings and isolates; the joiners (Persian's
    // zero-width non-joiner among them) belong to the words.
    static const QRegularExpression marks(
        QStringLiteral("[\\x{200B}\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    QString plain = text;
    plain.remove(marks);
    // U+FFFC stands for an embedded object such as a picture. It goes before simplified(), which
    // then closes the gap: two spaces left around a picture become one.
    plain.remove(QChar(QChar::ObjectReplacementCharacter));
    return plain.simplified();
}

QString plainText(const QString &text)
{
    return withoutMarks(Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text);
}

} // namespace Accessible
