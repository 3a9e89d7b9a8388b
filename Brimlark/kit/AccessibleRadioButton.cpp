#include "Brimlark/kit/AccessibleRadioButton.h"

#include <QAbstractButton>
#include <QAccessibleWidget>

namespace {

constexpr const char* exposedProperty = "brimlarkAccessibleRadioButton";

class RadioButtonInterface final : public QAccessibleWidget {
public:
    explicit RadioButtonInterface(QAbstractButton* button)
        : QAccessibleWidget(button, QAccessible::RadioButton) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        return state;
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) {
            const QString name = button()->accessibleName();
            return name.isEmpty() ? button()->text() : name;
        }
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override { return {pressAction()}; }

    // Qt's own button toggles the checked state without a click, which leaves the choice unsaved
    // and a second button checked; here every action is the click.
    void doAction(const QString& name) override {
        if ((name == pressAction() || name == toggleAction()) && button()->isEnabled())
            button()->click();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* radioButtonFactory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType() || !object->property(exposedProperty).toBool())
        return nullptr;
    if (auto* button = qobject_cast<QAbstractButton*>(object))
        return new RadioButtonInterface(button);
    return nullptr;
}

} // namespace

namespace AccessibleRadioButton {

void expose(QAbstractButton* button) {
    static const bool installed = [] {
        QAccessible::installFactory(radioButtonFactory);
        return true;
    }();
    (void)installed;
    button->setProperty(exposedProperty, true);
    button->setCheckable(true);
    // A reader that asked about the button before (its text was set) holds Qt's own reading of
    // it, whose toggle checks without a click: that one goes, and the next question makes ours.
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(button);
    if (read && !dynamic_cast<RadioButtonInterface*>(read))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(read));
}

} // namespace AccessibleRadioButton
