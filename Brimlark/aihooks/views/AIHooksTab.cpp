/*
 * Builds the AI hooks settings tab from the service and AppState. It holds a status row with a
 * test button, a "connect once" section with a row per tool, a rule-set section with preset
 * buttons and an other-tools toggle, and an optional message line. Nothing is updated in place:
 * any watched change signal makes rebuild() discard the content widget and build it afresh. So
 * each build* method only reads current state and returns new widgets. Clicks forward to the
 * service or AppState, and their change signals lead back to rebuild(). The test result text in
 * m_testText lives outside the content, so it survives rebuilds.
 */
#include "Brimlark/aihooks/views/AIHooksTab.h"

#include "Brimlark/aihooks/AIHooksService.h"
#include "Brimlark/aihooks/views/AIHooksCheckRow.h"
#include "Brimlark/aihooks/views/AIHooksConnectedBadge.h"
#include "Brimlark/aihooks/views/AIHooksDot.h"
#include "Brimlark/core/AppState.h"
#include "Brimlark/kit/AccessibleRadioButton.h"
#include "Brimlark/kit/BrimlarkRoundedButton.h"
#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/kit/PlainLabel.h"
#include "Brimlark/kit/SymbolIcon.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using Preset = AppState::HookRulePreset;

QColor toolTint(AIHookTool tool) {
    // Codex gets the accent colour; every other tool gets the warning colour.
    return tool == AIHookTool::codex ? BrimlarkTheme::accent() : BrimlarkTheme::warning();
}

QString toolSymbol(AIHookTool tool) {
    return tool == AIHookTool::codex ? QStringLiteral("terminal.fill") : QStringLiteral("sparkles");
}

QString presetLabel(Preset preset) {
    // fullFeed breaks out to the final return, so any value not matched above also reads "full
    // feed".
    switch (preset) {
    case Preset::approvalsOnly:
        return QStringLiteral("approvals only");
    case Preset::focused:
        return QStringLiteral("focused");
    case Preset::fullFeed:
        break;
    }
    return QStringLiteral("full feed");
}

} // namespace

AIHooksTab::AIHooksTab(AIHooksService& service, AppState& appState, QWidget* parent)
    : QWidget(parent), m_service(&service), m_appState(appState) {
    // The stretch is added first; rebuild() inserts each new content widget at index 0, above it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The tab keeps its natural height at the top of whatever room it gets.
    layout->addStretch(1);
    // Each signal triggers a full rebuild on its own. A change that emits both access and
    // installation signals rebuilds twice.
    connect(&service, &AIHooksService::isListeningChanged, this, &AIHooksTab::rebuild);
    connect(&service, &AIHooksService::hookAccessStatusChanged, this, &AIHooksTab::rebuild);
    connect(&service, &AIHooksService::hookInstallationStatusChanged, this, &AIHooksTab::rebuild);
    connect(&service, &AIHooksService::lastErrorChanged, this, &AIHooksTab::rebuild);
    connect(&service, &AIHooksService::portProblemChanged, this, &AIHooksTab::rebuild);
    connect(&service, &AIHooksService::lastInstallMessageChanged, this, &AIHooksTab::rebuild);
    connect(&appState, &AppState::hookRulePresetChanged, this, &AIHooksTab::rebuild);
    connect(&appState, &AppState::showOtherHookClientsChanged, this, &AIHooksTab::rebuild);
    rebuild();
}

bool AIHooksTab::anyToolConnected() const {
    const auto installed = m_service->hookInstallationStatus();
    // Only installed hooks count; granted folder access alone leaves this false.
    return installed.codexInstalled || installed.claudeInstalled;
}

QString AIHooksTab::statusTitle() const {
    const auto installed = m_service->hookInstallationStatus();
    // Exactly one installed tool is named. Reaching the "ready" line means both are installed,
    // since each single case returned earlier.
    if (installed.codexInstalled && !installed.claudeInstalled)
        return QStringLiteral("codex is connected");
    if (installed.claudeInstalled && !installed.codexInstalled)
        return QStringLiteral("claude is connected");
    if (anyToolConnected())
        return QStringLiteral("ai hooks are ready");
    return QStringLiteral("connect a coding tool");
}

QString AIHooksTab::statusSubtitle() const {
    return anyToolConnected() ? QStringLiteral("local only. approvals, finishes, and errors.")
                              : QStringLiteral("grant access once and connect codex or claude.");
}

QString AIHooksTab::toolStateText(AIHookTool tool) const {
    const auto installed = m_service->hookInstallationStatus();
    const auto access = m_service->hookAccessStatus();
    const bool isInstalled = tool == AIHookTool::codex ? installed.codexInstalled : installed.claudeInstalled;
    const bool isGranted = tool == AIHookTool::codex ? access.codexGranted : access.claudeGranted;
    // Installed wins over granted here, while buildToolRow checks the grant first. So a tool with
    // hooks but no grant reads "connected and ready" beside a "grant access" button.
    if (isInstalled)
        return QStringLiteral("connected and ready");
    if (isGranted)
        return QStringLiteral("access granted, ready to connect");
    return QStringLiteral("needs one-time folder access");
}

QString AIHooksTab::messageText() const {
    // The error alone ("address already in use") does not say whose program holds the port.
    if (!m_service->portProblem().isEmpty())
        return m_service->portProblem() + QStringLiteral(": the hooks cannot reach brimlark. trying again.");
    if (!m_service->lastError().isEmpty())
        return m_service->lastError().toLower();
    return m_service->lastInstallMessage().toLower();
}

QColor AIHooksTab::messageColor() const {
    // Danger whenever either of the first two branches of messageText() applies; accent only for
    // an install message.
    return m_service->lastError().isEmpty() && m_service->portProblem().isEmpty() ? BrimlarkTheme::accent()
                                                                                  : BrimlarkTheme::danger();
}

void AIHooksTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Asks the service to refresh its status each time the tab is shown. The tab itself changes
    // only through the signals connected in the constructor.
    if (m_service)
        m_service->refreshStatus();
}

void AIHooksTab::rebuild() {
    if (!m_service)
        return;
    // The old content may hold the button whose press led here, so it goes on the next turn.
    if (m_content) {
        // Hidden and taken out of the layout at once, so the old content neither shows nor takes
        // room until deleteLater runs.
        m_content->hide();
        layout()->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    column->addWidget(buildStatusRow(m_content));
    column->addWidget(buildSection(
        m_content, QStringLiteral("connect once"),
        {buildToolRow(m_content, AIHookTool::codex), buildToolRow(m_content, AIHookTool::claude)}));

    auto* others = new AIHooksCheckRow(tr("include other local tools"), m_content);
    others->setObjectName(QStringLiteral("otherToolsRow"));
    others->setOn(m_appState.showOtherHookClients());
    // The click flips the stored setting rather than the row. The row's shown state is always read
    // from AppState via setOn() on the next build.
    connect(others, &QAbstractButton::clicked, this,
            [this] { m_appState.setShowOtherHookClients(!m_appState.showOtherHookClients()); });
    column->addWidget(buildSection(m_content, QStringLiteral("show only important coding moments"),
                                   {buildPresetRow(m_content), others}));

    const QString message = messageText();
    if (!message.isEmpty()) {
        auto* line = plainLabel(message, BrimlarkTheme::monoMedium10(), messageColor(), m_content);
        line->setObjectName(QStringLiteral("messageLine"));
        line->setWordWrap(true);
        column->addWidget(line);
    }
    // Index 0 puts the content above the constructor's stretch, at the top of the tab.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_content);
}

QWidget* AIHooksTab::buildStatusRow(QWidget* parent) {
    auto* status = new QWidget(parent);
    auto* row = new QHBoxLayout(status);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    // Accent while the service listens, danger otherwise.
    row->addWidget(new AIHooksDot(
        m_service->isListening() ? BrimlarkTheme::accent() : BrimlarkTheme::danger(), 8, status));
    auto* titles = new QVBoxLayout();
    titles->setSpacing(3);
    titles->addWidget(
        plainLabel(statusTitle(), BrimlarkTheme::monoSemibold13(), BrimlarkTheme::textPrimary(), status));
    titles->addWidget(
        plainLabel(statusSubtitle(), BrimlarkTheme::monoRegular12(), BrimlarkTheme::textSecondary(), status));
    row->addLayout(titles);
    row->addStretch(1);
    auto* test = new BrimlarkRoundedButton(
        QStringLiteral("send test"), BrimlarkRoundedButton::Look::outlined(BrimlarkTheme::warning()), status);
    // Disabled until at least one tool has hooks installed.
    test->setEnabled(anyToolConnected());
    connect(test, &QAbstractButton::clicked, this, [this] {
        if (!m_service)
            return;
        // The lists are searched right after sendTestEvent() returns. The test counts as arrived
        // only if the service holds it in events() by then, and is shown or hidden depending on
        // visibleEvents().
        const QUuid id = m_service->sendTestEvent();
        const auto has = [&id](const QList<HookEvent>& events) {
            return std::any_of(events.cbegin(), events.cend(),
                               [&id](const HookEvent& e) { return e.id == id; });
        };
        // The test is a "working" event, which the quieter rule sets keep off the notch: the user
        // is told it arrived all the same, and where it went.
        if (!has(m_service->events()))
            m_testText = QStringLiteral("test event did not arrive");
        else if (has(m_service->visibleEvents()))
            m_testText = QStringLiteral("test event arrived");
        else
            m_testText = QStringLiteral("test event arrived · hidden by this rule set");
        // Rebuilds so the new m_testText shows. The text then stays on every later rebuild until
        // the next press replaces it.
        rebuild();
    });
    if (!m_testText.isEmpty()) {
        auto* said =
            plainLabel(m_testText, BrimlarkTheme::monoRegular10(), BrimlarkTheme::textSecondary(), status);
        said->setObjectName(QStringLiteral("testLine"));
        said->setAccessibleName(m_testText);
        row->addWidget(said);
    }
    row->addWidget(test);
    return status;
}

// Rows are built with the content as parent and reparented here, so each ends up owned by its
// section.
QWidget* AIHooksTab::buildSection(QWidget* parent, const QString& caption, const QList<QWidget*>& rows) {
    auto* section = new QWidget(parent);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(
        plainLabel(caption, BrimlarkTheme::monoSemibold11(), BrimlarkTheme::textSecondary(), section));
    for (QWidget* row : rows) {
        row->setParent(section);
        column->addWidget(row);
    }
    return section;
}

QWidget* AIHooksTab::buildToolRow(QWidget* parent, AIHookTool tool) {
    const QColor tint = toolTint(tool);
    const auto installed = m_service->hookInstallationStatus();
    const auto access = m_service->hookAccessStatus();
    const bool isInstalled = tool == AIHookTool::codex ? installed.codexInstalled : installed.claudeInstalled;
    const bool isGranted = tool == AIHookTool::codex ? access.codexGranted : access.claudeGranted;

    auto* toolRow = new QWidget(parent);
    // The object name is the tool's key plus "Row", so each tool row can be found by name.
    toolRow->setObjectName(aiHookToolKey(tool) + QStringLiteral("Row"));
    auto* row = new QHBoxLayout(toolRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* symbol = new QLabel(toolRow);
    // The symbol is as tall as one line of the 11-point semibold font and rendered at the widget's
    // pixel ratio. The fixed width keeps the texts of both tool rows lined up.
    const int symbolSize = QFontMetrics(BrimlarkTheme::monoSemibold11()).height();
    symbol->setPixmap(
        symbolPixmap(toolSymbol(tool), tint, QSize(symbolSize, symbolSize), devicePixelRatioF()));
    symbol->setFixedWidth(18);
    symbol->setAlignment(Qt::AlignCenter);
    row->addWidget(symbol);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(plainLabel(aiHookToolKey(tool), BrimlarkTheme::monoSemibold12(),
                                BrimlarkTheme::textPrimary(), toolRow));
    texts->addWidget(plainLabel(toolStateText(tool), BrimlarkTheme::monoRegular12(),
                                BrimlarkTheme::textSecondary(), toolRow));
    row->addLayout(texts);
    row->addStretch(1);

    // A lost folder grant asks for the folder again, even with the hooks still in place.
    if (!isGranted) {
        // The three cases, in order: no grant gives a grant button; a grant without hooks gives a
        // connect button; both give the connected badge.
        auto* grant = new BrimlarkRoundedButton(QStringLiteral("grant access"),
                                                BrimlarkRoundedButton::Look::outlined(tint), toolRow);
        connect(grant, &QAbstractButton::clicked, this, [this, tool] {
            if (m_service)
                m_service->grantAccess(tool);
        });
        row->addWidget(grant);
    } else if (!isInstalled) {
        auto* connectButton = new BrimlarkRoundedButton(QStringLiteral("connect"),
                                                        BrimlarkRoundedButton::Look::filled(tint), toolRow);
        connect(connectButton, &QAbstractButton::clicked, this, [this, tool] {
            if (m_service)
                m_service->installHooks(tool == AIHookTool::claude, tool == AIHookTool::codex);
        });
        row->addWidget(connectButton);
    } else {
        row->addWidget(new AIHooksConnectedBadge(tint, toolRow));
    }
    return toolRow;
}

QWidget* AIHooksTab::buildPresetRow(QWidget* parent) {
    auto* presets = new QWidget(parent);
    presets->setObjectName(QStringLiteral("presetRow"));
    auto* row = new QHBoxLayout(presets);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // All three presets get Expanding width and stretch 1, so they share the row equally; only the
    // selected one is drawn filled.
    for (Preset preset : {Preset::approvalsOnly, Preset::focused, Preset::fullFeed}) {
        const bool selected = m_appState.hookRulePreset() == preset;
        BrimlarkRoundedButton::Look look{selected ? BrimlarkTheme::warning() : BrimlarkTheme::notchBlack(),
                                         selected ? BrimlarkTheme::warning() : BrimlarkTheme::stroke(),
                                         selected ? BrimlarkTheme::black() : BrimlarkTheme::textPrimary(), 0,
                                         10};
        auto* option = new BrimlarkRoundedButton(presetLabel(preset), look, presets);
        option->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        option->setAccessibleName(presetLabel(preset));
        AccessibleRadioButton::expose(option);
        option->setChecked(selected);
        // Clicking the already selected preset toggles its button off. Resetting it from the
        // stored preset keeps it checked even if no rebuild follows.
        connect(option, &QAbstractButton::clicked, this, [this, option, preset] {
            // The click toggled the option; the stored rule set decides what is checked.
            option->setChecked(m_appState.hookRulePreset() == preset);
            m_appState.setHookRulePreset(preset);
        });
        row->addWidget(option, 1);
    }
    return presets;
}
