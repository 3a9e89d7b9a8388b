/*
 * Builds one settings row's recorder: a rounded record button and a clear button, whose look and
 * texts refresh() derives from four states checked in order: recording, a stored shortcut (plain
 * or failed), an unreadable stored value, and nothing stored. startRecording() installs a local
 * event monitor and, while the window is active, grabs the keyboard and marks this recorder active
 * in the registry. handleKeyDown() turns the next non-modifier press into a stored Shortcut unless
 * it is Escape, lacks Ctrl, Alt or Meta outside the function keys, or belongs to another name.
 * Every path out of recording goes through stopRecording(), which undoes the grab, the registry
 * flag and the refusal.
 */
#include "Brimlark/shortcuts/BrimlarkShortcutRecorder.h"

#include "Brimlark/kit/BrimlarkRoundedButton.h"
#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/kit/ColorBlend.h"
#include "Brimlark/kit/SymbolIcon.h"
#include "KeyboardShortcuts/CarbonKeyboardShortcuts.h"
#include "KeyboardShortcuts/KeyboardShortcuts.h"
#include "KeyboardShortcuts/LocalEventMonitor.h"
#include "KeyboardShortcuts/Utilities.h"
#include "platform/HotKeys.h"
#include "platform/KeyCodes.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>

using namespace KeyboardShortcuts;

namespace {

// Compared against the native scan code mapped through KeyCodes::carbonKeyCode, so a press counts
// as Escape when either Qt's key value or the mapped native code says so.
constexpr int escapeKeyCode = 53;

// Every state of the record button shares padding 10 by 5, corner radius 6 and the monospace
// semibold font; only fill, stroke and text colour vary from state to state.
BrimlarkRoundedButton::Look recordLook(const QColor& fill, const QColor& stroke, const QColor& text) {
    BrimlarkRoundedButton::Look look;
    look.fill = fill;
    look.stroke = stroke;
    look.text = text;
    look.horizontalPadding = 10;
    look.verticalPadding = 5;
    look.cornerRadius = 6;
    look.font = BrimlarkTheme::monoSemibold12();
    return look;
}

} // namespace

BrimlarkShortcutRecorder::BrimlarkShortcutRecorder(const Name& name, const QColor& tint,
                                                   CarbonKeyboardShortcuts* registry, QWidget* parent)
    : QWidget(parent), m_name(name), m_tint(tint), m_registry(registry) {
    // The members used by refresh() must all exist before the final refresh() call, which replaces
    // the empty look and text given to the record button below.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_recordButton = new BrimlarkRoundedButton(QString(), recordLook({}, {}, {}), this);
    m_recordButton->setMinimumWidth(120);
    // Clicking always goes to startRecording, which also cancels a running recording, so one
    // button both starts and stops.
    connect(m_recordButton, &QAbstractButton::clicked, this, &BrimlarkShortcutRecorder::startRecording);
    layout->addWidget(m_recordButton, 0, Qt::AlignVCenter);

    m_clearButton = new QToolButton(this);
    m_clearButton->setIcon(symbolIcon(QStringLiteral("xmark.circle.fill"), BrimlarkTheme::textTertiary()));
    m_clearButton->setIconSize(QSize(13, 13));
    m_clearButton->setAutoRaise(true);
    // Reached by Tab (a click leaves the focus where it is), with the kit's ring while it has it.
    m_clearButton->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"
                       "QToolButton:focus { border: 2px solid %1; border-radius: 4px; }")
            .arg(BrimlarkTheme::accent().name()));
    m_clearButton->setFocusPolicy(Qt::TabFocus);
    m_clearButton->setCursor(Qt::PointingHandCursor);
    m_clearButton->setAccessibleName(QStringLiteral("clear shortcut"));
    m_clearButton->setToolTip(QStringLiteral("clear shortcut"));
    connect(m_clearButton, &QAbstractButton::clicked, this, &BrimlarkShortcutRecorder::clearShortcut);
    layout->addWidget(m_clearButton, 0, Qt::AlignVCenter);

    // With a null registry the row never hears of failed grabs or desktop assignments, and
    // updateFailed() keeps m_failed false.
    if (registry) {
        connect(registry, &CarbonKeyboardShortcuts::registrationFailed, this,
                [this](const Shortcut& shortcut, int status) {
                    // Failures of every name arrive on this one signal; only a failure for the
                    // very combination this row shows marks it failed.
                    if (m_currentShortcut && *m_currentShortcut == shortcut) {
                        m_failed = true;
                        m_failure = status;
                        refresh();
                    }
                });
        // What the desktop assigned arrives after the desktop has answered.
        connect(registry, &CarbonKeyboardShortcuts::assignmentsChanged, this,
                &BrimlarkShortcutRecorder::refresh);
    }
    // Draws the empty state; the stored combination is read only once the row is shown, in
    // showEvent.
    refresh();
}

void BrimlarkShortcutRecorder::setRowLabel(const QString& label) {
    // Only the clear button's name takes the label; the record button's accessible name is rebuilt
    // by refresh() from the state alone.
    m_clearButton->setAccessibleName(QStringLiteral("clear shortcut for ") + label);
}

BrimlarkShortcutRecorder::~BrimlarkShortcutRecorder() {
    // The monitor goes first so no key reaches handleKeyDown while the object is torn down; then
    // the grab is let go and, if recording was still on, the registry hears this recorder is no
    // longer active.
    m_eventMonitor.reset();
    holdKeyboard(false);
    if (m_isRecording && m_registry)
        m_registry->setRecorderActive(this, false);
}

void BrimlarkShortcutRecorder::startRecording() {
    if (m_isRecording) {
        stopRecording(); // a second click cancels
        return;
    }
    m_isRecording = true;
    // The registry flag and the grab follow whether the window is active right now; event() moves
    // both whenever activation changes later.
    if (m_registry)
        m_registry->setRecorderActive(this, isActiveWindow());
    holdKeyboard(isActiveWindow());
    // ShortcutOverride arrives before KeyPress for the same key: accepting it stops the program's
    // own shortcuts, and the press that follows is what handleKeyDown receives.
    m_eventMonitor = std::make_unique<LocalEventMonitor>(
        QList<QEvent::Type>{QEvent::ShortcutOverride, QEvent::KeyPress}, [this](QEvent* event) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (event->type() == QEvent::KeyPress)
                return handleKeyDown(key);
            // Claiming the key keeps every shortcut of the program from firing; it then comes as a
            // key press.
            if (isModifierKey(*key))
                return false;
            event->accept();
            return true;
        });
    // Started only once fully built, so the first event already finds m_isRecording true.
    m_eventMonitor->start();
    // Switches the button to the tinted "press keys" look.
    refresh();
}

void BrimlarkShortcutRecorder::setRefusal(const QString& refusal) {
    // An equal refusal emits nothing, so repeated stops do not touch the label under the row.
    if (refusal == m_refusal)
        return;
    m_refusal = refusal;
    emit refusalChanged(m_refusal);
}

void BrimlarkShortcutRecorder::stopRecording() {
    // Runs also when not recording (on hide, or after handleKeyDown), so the monitor, the refusal
    // and the look are reset every time, while the grab and the registry flag change only on a
    // real transition from recording.
    m_eventMonitor.reset();
    setRefusal(QString());
    const bool wasRecording = m_isRecording;
    m_isRecording = false;
    if (wasRecording) {
        holdKeyboard(false);
        if (m_registry)
            m_registry->setRecorderActive(this, false);
    }
    refresh();
}

void BrimlarkShortcutRecorder::holdKeyboard(bool hold) {
    // An active grab of the keyboard: a combination the window manager or another program grabs
    // (openbox's Super+D) then comes here instead of running there.
    if (hold == m_holdsKeyboard)
        return;
    m_holdsKeyboard = hold;
    if (hold)
        grabKeyboard();
    else
        releaseKeyboard();
}

bool BrimlarkShortcutRecorder::handleKeyDown(QKeyEvent* event) {
    // Modifier keys come before their key: recording waits for it, and they go on as usual.
    if (isModifierKey(*event))
        return false;
    // Either test is enough; Escape ends recording without storing anything.
    if (event->key() == Qt::Key_Escape || KeyCodes::carbonKeyCode(event->nativeScanCode()) == escapeKeyCode) {
        stopRecording();
        return true;
    }
    // A global grab of a key without Control, Option or Command would take it from every
    // application; only the function keys may stand alone (Shift does not count).
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held == Qt::NoModifier && !functionKeys().contains(event->key())) {
        // The press is consumed but recording goes on, so the user can try another combination at
        // once.
        beep();
        return true;
    }
    // When fromEvent gives nothing, nothing is stored and the code falls through to end recording.
    if (const std::optional<Shortcut> shortcut = Shortcut::fromEvent(*event)) {
        // The row's own combination again is no clash.
        const bool again = m_currentShortcut && *m_currentShortcut == *shortcut;
        const QString owner = m_ownerOf && !again ? m_ownerOf(*shortcut) : QString();
        // A refusal keeps recording running, so the line under the row stays until another press
        // is taken, Escape is pressed or the button cancels.
        if (!owner.isEmpty()) {
            beep();
            setRefusal(QStringLiteral("%1 is already the shortcut for %2: press another, or escape")
                           .arg(shortcut->description(), owner));
            return true;
        }
        // The stored value and m_currentShortcut change together; m_unreadable clears because a
        // readable value now replaces the one kept aside.
        setShortcut(*shortcut, m_name);
        m_currentShortcut = shortcut;
        m_unreadable = false;
    }
    // Ending takes the grabs again, the new one among them: a refusal is heard from here on.
    stopRecording();
    // updateFailed runs after stopRecording has retaken the grabs, so isEnabled(m_name) reflects
    // the new combination; it ends in refresh().
    updateFailed();
    return true;
}

void BrimlarkShortcutRecorder::loadCurrentShortcut() {
    // m_unreadable feeds the third branch of refresh(), which shows only when no shortcut is
    // current.
    m_unreadable = keepAsideUnreadable(m_name);
    m_currentShortcut = getShortcut(m_name);
    updateFailed();
}

void BrimlarkShortcutRecorder::clearShortcut() {
    // No shortcut, not the default: a name with one keeps it off across restarts.
    setShortcut(std::nullopt, m_name);
    // The clear button hides in refresh() because no shortcut is current; m_unreadable is cleared
    // too, so the row shows the plain "record shortcut" state.
    m_currentShortcut.reset();
    m_unreadable = false;
    updateFailed();
}

void BrimlarkShortcutRecorder::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Reloaded each time the row is shown, so a value changed while it was hidden appears; refresh
    // comes through updateFailed.
    loadCurrentShortcut();
}

void BrimlarkShortcutRecorder::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Hiding always stops recording and lets go of any grab; when not recording this only resets
    // the refusal and redraws.
    stopRecording();
}

bool BrimlarkShortcutRecorder::event(QEvent* event) {
    // Keys go to the window that has the keyboard: while another one has it, a recording row
    // hears nothing, and the hot keys need not wait for it.
    const bool activation =
        event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate;
    // Outside recording activation changes nothing; the base class still handles the event either
    // way.
    if (activation && m_isRecording) {
        if (m_registry)
            m_registry->setRecorderActive(this, event->type() == QEvent::WindowActivate);
        holdKeyboard(event->type() == QEvent::WindowActivate);
    }
    return QWidget::event(event);
}

void BrimlarkShortcutRecorder::updateFailed() {
    // Failed needs a registry, a current shortcut, a registry enabled as a whole, and this name
    // not enabled in it; a registry that is off as a whole therefore marks no row failed.
    m_failed = m_registry && m_currentShortcut && m_registry->isEnabled() && !m_registry->isEnabled(m_name);
    // The status is read only for a failed row; otherwise it is reset to 0.
    m_failure = m_failed ? m_registry->failure(*m_currentShortcut) : 0;
    refresh();
}

// Turns m_failure into the sentence for the tooltip and the accessible description, naming the
// stored combination; any status not listed gets the "another program holds it" text.
QString BrimlarkShortcutRecorder::failureText(const QString& combination) const {
    switch (m_failure) {
    case HotKeys::keptByDesktop:
        return QStringLiteral("The desktop keeps %1 for itself (GNOME tiles windows with Super+Left and "
                              "Super+Right), so it never reaches Brimlark. Record another combination.")
            .arg(combination);
    case HotKeys::refusedByDesktop:
        return QStringLiteral("The desktop did not take %1: its dialog was declined, or it does not know "
                              "this copy of Brimlark. Record it again to ask the desktop again.")
            .arg(combination);
    case HotKeys::unavailable: {
        // The registry's own explanation, when it has one, replaces the general sentence entirely.
        const QString problem = m_registry ? m_registry->problem() : QString();
        return problem.isEmpty() ? QStringLiteral("No global shortcut works in this session, so %1 does "
                                                  "nothing outside Brimlark.")
                                       .arg(combination)
                                 : problem;
    }
    default:
        return QStringLiteral("Another program holds %1, so it does not work here. Record another "
                              "combination or free it in that program.")
            .arg(combination);
    }
}

void BrimlarkShortcutRecorder::refresh() {
    QString text;
    QString accessibleName;
    QString accessibleDescription;
    BrimlarkRoundedButton::Look look;
    // Recording wins over every stored state, so a failed or unreadable row still shows "press
    // keys" while it records.
    if (m_isRecording) {
        text = QStringLiteral("press keys\u2026");
        accessibleName = QStringLiteral("recording shortcut, press keys or escape to cancel");
        look = recordLook(ColorBlend::faded(m_tint, 0.12), m_tint, m_tint);
    } else if (m_currentShortcut) {
        const QString stored = m_currentShortcut->description();
        // The assigned trigger is asked for only when the desktop assigns and the grab did not
        // fail; an empty answer means the desktop has not told yet and the stored text is shown.
        const bool desktopAssigns = m_registry && m_registry->desktopAssignsCombinations();
        const QString assigned =
            desktopAssigns && !m_failed ? m_registry->assignedTrigger(m_name) : QString();
        // Where the desktop decides, the row shows what it assigned, which may differ from what was asked.
        const QString description = assigned.isEmpty() ? stored : assigned;
        text = description;
        accessibleName = QStringLiteral("current shortcut: %1. click to re-record.").arg(description);
        if (m_failed) {
            const QColor& danger = BrimlarkTheme::danger();
            look = recordLook(BrimlarkTheme::notchBlack(), ColorBlend::faded(danger, 0.55), danger);
            // The tooltip explains with the stored combination, since a failed row never shows an
            // assigned one.
            accessibleDescription = failureText(stored);
            // Only the two desktop statuses add a suffix on the button; other failures show just
            // the combination in the danger colours.
            if (m_failure == HotKeys::keptByDesktop)
                text = QStringLiteral("%1 \u00b7 kept by GNOME").arg(stored);
            else if (m_failure == HotKeys::refusedByDesktop)
                text = QStringLiteral("%1 \u00b7 not taken").arg(stored);
        } else {
            look = recordLook(BrimlarkTheme::notchBlack(), ColorBlend::faded(m_tint, 0.55),
                              BrimlarkTheme::textPrimary());
            if (desktopAssigns) {
                // Three cases: nothing assigned yet, assigned as asked, or assigned differently;
                // the last names both combinations.
                accessibleDescription =
                    assigned.isEmpty()
                        ? QStringLiteral("Brimlark asked the desktop for %1; the desktop decides. Record "
                                         "again to ask it again.")
                              .arg(stored)
                    : assigned == stored
                        ? QStringLiteral("The desktop assigned %1. Record again to ask it for another.")
                              .arg(assigned)
                        : QStringLiteral(
                              "The desktop assigned %1 (Brimlark asked for %2). Record again to ask "
                              "it again.")
                              .arg(assigned, stored);
            }
        }
    } else if (m_unreadable) {
        // Reached only with no current shortcut, so the row has no clear button here.
        const QColor& danger = BrimlarkTheme::danger();
        text = QStringLiteral("unreadable shortcut");
        accessibleName = QStringLiteral("unreadable shortcut. click to record one.");
        look = recordLook(BrimlarkTheme::notchBlack(), ColorBlend::faded(danger, 0.55), danger);
        accessibleDescription =
            QStringLiteral("The stored shortcut could not be read, so none works here. It is "
                           "kept in the settings file under %1. Record one to replace it.")
                .arg(unreadableKey(m_name));
    } else {
        // The empty state has no tooltip; its accessible name is the visible text.
        text = QStringLiteral("record shortcut");
        accessibleName = text;
        look = recordLook(BrimlarkTheme::notchBlack(), BrimlarkTheme::strokeStrong(),
                          BrimlarkTheme::textSecondary());
    }
    m_recordButton->setLook(look);
    m_recordButton->setText(text);
    m_recordButton->setAccessibleName(accessibleName);
    m_recordButton->setAccessibleDescription(accessibleDescription);
    m_recordButton->setToolTip(accessibleDescription);
    // The clear button shows only while a shortcut is current and no recording runs.
    m_clearButton->setVisible(!m_isRecording && m_currentShortcut.has_value());
}
