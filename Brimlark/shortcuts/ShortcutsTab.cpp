/*
 * Builds the settings shortcuts page: an introduction, a notice when the desktop assigns
 * combinations, a problem line that follows the registry's assignmentsChanged, and one RowCard per
 * default row holding the label, a BrimlarkShortcutRecorder and a hidden refusal line. Each
 * recorder gets an ownerOf callback that checks every manager name except its own, and its
 * refusalChanged signal shows or hides the line under it.
 */
#include "Brimlark/shortcuts/ShortcutsTab.h"

#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/kit/PlainLabel.h"
#include "Brimlark/shortcuts/BrimlarkShortcutRecorder.h"
#include "Brimlark/shortcuts/ShortcutNames.h"
#include "KeyboardShortcuts/CarbonKeyboardShortcuts.h"
#include "KeyboardShortcuts/KeyboardShortcuts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMetaEnum>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// One row's rounded card: the surface fill inside a hairline of the stroke colour.
class RowCard final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset puts the one-pixel hairline on whole pixels instead of blurring it
        // over two; the corners have radius 10.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        painter.fillPath(shape, BrimlarkTheme::surface());
        painter.setPen(QPen(BrimlarkTheme::stroke(), 1));
        painter.drawPath(shape);
    }
};

} // namespace

QList<ShortcutsTab::Row> ShortcutsTab::defaultRows() {
    using Name = KeyboardShortcutManager::Name;
    // The order here is the order of the rows on the page and of recorders().
    const QList<QPair<QString, Name>> entries = {
        {QStringLiteral("open basic mode"), Name::toggleBasic},
        {QStringLiteral("open advanced mode"), Name::toggleAdvanced},
        {QStringLiteral("next page"), Name::nextPage},
        {QStringLiteral("previous page"), Name::prevPage},
        {QStringLiteral("play or pause media"), Name::playPause},
        {QStringLiteral("next track"), Name::nextTrack},
        {QStringLiteral("previous track"), Name::prevTrack},
        {QStringLiteral("toggle mic mute"), Name::muteMic},
        {QStringLiteral("toggle dnd"), Name::toggleDND},
        {QStringLiteral("timer 15 min"), Name::timer15},
        {QStringLiteral("timer 30 min"), Name::timer30},
        {QStringLiteral("timer 60 min"), Name::timer60},
        {QStringLiteral("open notes"), Name::openNotes},
        {QStringLiteral("open mirror"), Name::openMirror},
        {QStringLiteral("launch app batch"), Name::launchAppBatch},
    };
    QList<Row> rows;
    // rows.size() is the index of the row being appended, so tints alternate: rows 0, 2, 4 take
    // accent and rows 1, 3, 5 warning.
    for (const auto& [label, name] : entries)
        rows.append({label, name, rows.size() % 2 == 0 ? BrimlarkTheme::accent() : BrimlarkTheme::warning()});
    return rows;
}

QString ShortcutsTab::ownerOf(const KeyboardShortcuts::Shortcut& shortcut,
                              KeyboardShortcutManager::Name except) {
    // Every name the manager registers, those without a row (focus cycling) too: they fire alike.
    const QMetaEnum names = QMetaEnum::fromType<KeyboardShortcutManager::Name>();
    for (int index = 0; index < names.keyCount(); ++index) {
        const auto name = static_cast<KeyboardShortcutManager::Name>(names.value(index));
        // The asking row's own name is skipped, so its current combination never counts as a clash
        // with itself.
        if (name == except)
            continue;
        const KeyboardShortcuts::Name stored = shortcutName(name);
        // The first name found wins; if two names share a combination only one is named.
        if (KeyboardShortcuts::getShortcut(stored) == shortcut)
            return shortcutLabel(stored);
    }
    return {};
}

ShortcutsTab::ShortcutsTab(KeyboardShortcuts::CarbonKeyboardShortcuts* registry, QWidget* parent)
    : QWidget(parent), m_rows(defaultRows()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    QLabel* introduction = plainLabel(
        QStringLiteral("brimlark is gesture first, but the fast lane should still feel sharp and easy "
                       "to scan."),
        BrimlarkTheme::monoRegular13(), BrimlarkTheme::textSecondary(), this);
    introduction->setWordWrap(true);
    layout->addWidget(introduction);
    // A null registry gets no notice.
    if (registry && registry->desktopAssignsCombinations()) {
        m_desktopNotice = plainLabel(
            QStringLiteral("your desktop decides which keys each shortcut gets: every row shows what it "
                           "assigned, and recording a shortcut asks it again. keys the desktop keeps for "
                           "itself are marked."),
            BrimlarkTheme::monoRegular13(), BrimlarkTheme::textSecondary(), this);
        m_desktopNotice->setWordWrap(true);
        layout->addWidget(m_desktopNotice);
    }
    // Why no shortcut works here (no application ID, no session), as the hot keys tell it.
    m_problem = plainLabel(QString(), BrimlarkTheme::monoRegular13(), BrimlarkTheme::danger(), this);
    m_problem->setWordWrap(true);
    layout->addWidget(m_problem);
    // Run once now and again on each assignmentsChanged, so the line appears, changes or hides as
    // the registry's problem text does.
    const auto showProblem = [this, registry] {
        const QString problem = registry ? registry->problem() : QString();
        m_problem->setText(problem);
        m_problem->setVisible(!problem.isEmpty());
    };
    showProblem();
    if (registry)
        connect(registry, &KeyboardShortcuts::CarbonKeyboardShortcuts::assignmentsChanged, this, showProblem);

    auto* list = new QVBoxLayout();
    list->setSpacing(8);
    for (const Row& row : std::as_const(m_rows)) {
        auto* card = new RowCard(this);
        auto* lines = new QVBoxLayout(card);
        lines->setContentsMargins(12, 8, 12, 8);
        lines->setSpacing(6);
        auto* line = new QHBoxLayout();
        line->setSpacing(12);
        line->addWidget(
            plainLabel(row.label, BrimlarkTheme::monoSemibold12(), BrimlarkTheme::textPrimary(), card));
        line->addStretch(1);
        // The recorder works on the stored name; the row keeps the enum value for ownerOf.
        const KeyboardShortcuts::Name name = shortcutName(row.name);
        auto* recorder = new BrimlarkShortcutRecorder(name, row.tint, registry, card);
        recorder->setRowLabel(row.label);
        // Each callback captures its own row's name by value, so every row excludes only itself.
        recorder->setOwnerOf(
            [own = row.name](const KeyboardShortcuts::Shortcut& shortcut) { return ownerOf(shortcut, own); });
        line->addWidget(recorder);
        lines->addLayout(line);
        // Why the combination just pressed was not taken, under the row that was recording.
        QLabel* refusal =
            plainLabel(QString(), BrimlarkTheme::monoRegular12(), BrimlarkTheme::warning(), card);
        refusal->setObjectName(QStringLiteral("refusal"));
        refusal->setWordWrap(true);
        refusal->hide();
        lines->addWidget(refusal);
        // The label is the connection's context, so the connection ends with the label; an empty
        // refusal hides it again.
        connect(recorder, &BrimlarkShortcutRecorder::refusalChanged, refusal, [refusal](const QString& text) {
            refusal->setText(text);
            refusal->setVisible(!text.isEmpty());
        });
        m_recorders.append(recorder);
        list->addWidget(card);
    }
    layout->addLayout(list);
}
