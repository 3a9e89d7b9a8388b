#pragma once

#include "Brimlark/shortcuts/KeyboardShortcutManager.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class BrimlarkShortcutRecorder;
class QLabel;

namespace KeyboardShortcuts {
class CarbonKeyboardShortcuts;
class Shortcut;
} // namespace KeyboardShortcuts

// The settings' shortcuts page: a line of introduction and one row per global shortcut, its label
// and its recorder, tinted accent and warning in turn. Focus cycling has no row. Where the desktop
// decides the combinations (the portal) a second line says so; why no shortcut works in this
// session, when the hot keys know, is shown below in the danger colour. A row refuses a combination
// another name has (focus cycling included) and says under itself which name has it.
class ShortcutsTab : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString label;
        KeyboardShortcutManager::Name name;
        QColor tint;
    };

    // The fifteen rows, "open basic mode" to "launch app batch".
    static QList<Row> defaultRows();
    // What the user calls the manager's name, other than `except`, whose stored combination is
    // `shortcut`; empty when none has it.
    static QString ownerOf(const KeyboardShortcuts::Shortcut& shortcut, KeyboardShortcutManager::Name except);

    // `registry` (may be null) is handed to every row's recorder.
    explicit ShortcutsTab(KeyboardShortcuts::CarbonKeyboardShortcuts* registry, QWidget* parent = nullptr);

    const QList<Row>& rows() const { return m_rows; }
    // The recorders, in row order.
    const QList<BrimlarkShortcutRecorder*>& recorders() const { return m_recorders; }
    // The line that says the desktop decides; null where the program grabs keys itself.
    QLabel* desktopNotice() const { return m_desktopNotice; }
    // The line that says why no shortcut works; hidden when nothing stands in the way.
    QLabel* problemLine() const { return m_problem; }

private:
    QList<Row> m_rows;
    QList<BrimlarkShortcutRecorder*> m_recorders;
    QLabel* m_desktopNotice = nullptr;
    QLabel* m_problem = nullptr;
};
