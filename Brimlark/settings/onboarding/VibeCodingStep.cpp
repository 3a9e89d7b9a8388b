/*
 * Builds the onboarding step where the user picks which coding tools may have hooks installed,
 * picks a rule preset, connects the tools and sees each tool's access and connection state. Each
 * option row and preset chip writes straight to AppState when clicked and then redraws from
 * AppState, so the stored settings, not the cards' own checked state, decide what looks selected.
 * The three redraw slots, showOptions, showPreset and showStatuses, run once at the end of
 * construction and again whenever AppState or AIHooksService signals a change. The two connect
 * buttons hand the install to AIHooksService.
 */
#include "Brimlark/settings/onboarding/VibeCodingStep.h"

#include "Brimlark/aihooks/AIHooksService.h"
#include "Brimlark/kit/AccessibleCheckBox.h"
#include "Brimlark/kit/AccessibleRadioButton.h"
#include "Brimlark/kit/BrimlarkStatusBadge.h"
#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/kit/ColorBlend.h"
#include "Brimlark/kit/PlainLabel.h"
#include "Brimlark/settings/SelectionKnob.h"
#include "Brimlark/settings/onboarding/OnboardingButtonStyle.h"
#include "Brimlark/settings/onboarding/OnboardingCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Lays out the heading, option rows, preset chips, buttons and status rows from top to bottom. The
// row builders record their widgets in m_options, m_chips, m_claude and m_codex, which the redraw
// slots walk later.
VibeCodingStep::VibeCodingStep(AIHooksService& service, AppState& appState, QWidget* parent)
    : QWidget(parent), m_service(service), m_appState(appState) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(plainLabel(tr("connect your coding tools"),
                                 BrimlarkTheme::monoFont(19, QFont::DemiBold), BrimlarkTheme::textPrimary(),
                                 this));
    auto* subtitle = plainLabel(tr("connect once. brimlark only shows approvals, finishes, and errors."),
                                BrimlarkTheme::monoRegular13(), BrimlarkTheme::textSecondary(), this);
    subtitle->setWordWrap(true);
    column->addWidget(subtitle);

    auto* options = new QVBoxLayout();
    options->setSpacing(8);
    // Capturing the reference by value would try to copy the AppState, so the getter and setter
    // lambdas capture its address instead.
    AppState* state = &appState;
    // Each row gets a getter and setter pair for one AppState flag. The row keeps the getter for
    // redrawing and calls both on a click.
    options->addWidget(hookOptionRow(
        QStringLiteral("sparkles"), BrimlarkTheme::warning(), QStringLiteral("manage claude"),
        QStringLiteral("grant once"), [state] { return state->allowClaudeHookInstall(); },
        [state](bool on) { state->setAllowClaudeHookInstall(on); }));
    options->addWidget(hookOptionRow(
        QStringLiteral("terminal.fill"), BrimlarkTheme::accent(), QStringLiteral("manage codex"),
        QStringLiteral("grant once"), [state] { return state->allowCodexHookInstall(); },
        [state](bool on) { state->setAllowCodexHookInstall(on); }));
    options->addWidget(hookOptionRow(
        QStringLiteral("waveform.path.ecg"), BrimlarkTheme::accent(),
        QStringLiteral("show other local hooks"), QStringLiteral("include helper scripts"),
        [state] { return state->showOtherHookClients(); },
        [state](bool on) { state->setShowOtherHookClients(on); }));
    column->addLayout(options);

    auto* ruleSet = new QVBoxLayout();
    ruleSet->setSpacing(6);
    ruleSet->addWidget(
        plainLabel(tr("rule set"), BrimlarkTheme::monoSemibold12(), BrimlarkTheme::textSecondary(), this));
    auto* chips = new QHBoxLayout();
    chips->setSpacing(8);
    // Stretch factor 1 on each of the three chips splits the row's width equally among them.
    chips->addWidget(presetChip(Preset::approvalsOnly, QStringLiteral("approvals only")), 1);
    chips->addWidget(presetChip(Preset::focused, QStringLiteral("focused")), 1);
    chips->addWidget(presetChip(Preset::fullFeed, QStringLiteral("full feed")), 1);
    ruleSet->addLayout(chips);
    column->addLayout(ruleSet);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    // Kept as a member because showOptions enables it only while at least one tool is allowed. The
    // connect both button needs no such check, so it stays local.
    m_connectSelected = new QPushButton(tr("connect selected"), this);
    OnboardingButtonStyle(true).apply(m_connectSelected);
    connect(m_connectSelected, &QPushButton::clicked, this, &VibeCodingStep::connectSelected);
    buttons->addWidget(m_connectSelected);
    auto* connectBothButton = new QPushButton(tr("connect both"), this);
    OnboardingButtonStyle(false).apply(connectBothButton);
    connect(connectBothButton, &QPushButton::clicked, this, &VibeCodingStep::connectBoth);
    buttons->addWidget(connectBothButton);
    // The trailing stretch keeps both buttons packed at the left.
    buttons->addStretch(1);
    column->addLayout(buttons);

    auto* statuses = new QVBoxLayout();
    statuses->setSpacing(8);
    // Each call fills the ToolStatus it is given with the row card and its badges, which
    // showStatuses then shows or hides.
    statuses->addWidget(toolStatusRow(QStringLiteral("claude"), m_claude));
    statuses->addWidget(toolStatusRow(QStringLiteral("codex"), m_codex));
    column->addLayout(statuses);
    column->addStretch(1);

    // Any change to these flags or to the preset, wherever it is made, redraws the matching cards.
    connect(&appState, &AppState::allowClaudeHookInstallChanged, this, &VibeCodingStep::showOptions);
    connect(&appState, &AppState::allowCodexHookInstallChanged, this, &VibeCodingStep::showOptions);
    connect(&appState, &AppState::showOtherHookClientsChanged, this, &VibeCodingStep::showOptions);
    connect(&appState, &AppState::hookRulePresetChanged, this, &VibeCodingStep::showPreset);
    connect(&service, &AIHooksService::hookAccessStatusChanged, this, &VibeCodingStep::showStatuses);
    connect(&service, &AIHooksService::hookInstallationStatusChanged, this, &VibeCodingStep::showStatuses);
    // The first redraw sets checked states, knob positions, the connect selected button's
    // enablement and badge visibility, so the step opens matching the current settings and service
    // state.
    showOptions();
    showPreset();
    showStatuses();
}

// Builds one checkable card for a boolean setting: an icon, a title, a wrapped subtitle and a
// SelectionKnob that starts from value(). The click lambda holds its own copies of value and
// store, which is why value can still be moved into m_options at the end.
QWidget* VibeCodingStep::hookOptionRow(const QString& icon, const QColor& tint, const QString& title,
                                       const QString& subtitle, std::function<bool()> value,
                                       std::function<void(bool)> store) {
    auto* card = new OnboardingCard({}, true, this);
    card->setText(title);
    card->setAccessibleName(title);
    AccessibleCheckBox::expose(card);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    row->addWidget(OnboardingCard::symbol(icon, tint, 13, 22, card));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(3);
    texts->addWidget(plainLabel(title, BrimlarkTheme::monoSemibold12(), BrimlarkTheme::textPrimary(), card));
    auto* under = plainLabel(subtitle, BrimlarkTheme::monoRegular10(), BrimlarkTheme::textSecondary(), card);
    under->setWordWrap(true);
    texts->addWidget(under);
    row->addLayout(texts, 1);
    auto* knob = new SelectionKnob(value(), card);
    row->addWidget(knob);
    connect(card, &QAbstractButton::clicked, this, [this, value, store] {
        // Flips the stored flag from its stored value, not from the card's toggled checked state,
        // so the two cannot drift apart. For example, a flag that reads false is stored as true
        // whatever the card now shows.
        store(!value());
        // The click toggled the card; the setting decides what is checked.
        showOptions();
    });
    // The tint is kept so showOptions can draw an enabled card's border in a faded form of that
    // row's own icon colour.
    m_options.append({card, knob, tint, std::move(value)});
    return card;
}

// Works like an option row, except the card is exposed as a radio button and a click stores this
// chip's preset. showPreset then checks only the chip that matches AppState.
QWidget* VibeCodingStep::presetChip(Preset preset, const QString& label) {
    auto* card = new OnboardingCard({}, true, this);
    card->setText(label);
    card->setAccessibleName(label);
    AccessibleRadioButton::expose(card);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(8, 6, 8, 6);
    auto* text = plainLabel(label, BrimlarkTheme::monoMedium10(), BrimlarkTheme::textSecondary(), card);
    text->setAlignment(Qt::AlignCenter);
    row->addWidget(text);
    connect(card, &QAbstractButton::clicked, this, [this, preset] {
        m_appState.setHookRulePreset(preset);
        showPreset();
    });
    m_chips.append({preset, card, text});
    return card;
}

// Fills status with the row card, the tool name used for the accessible name, and four badges: two
// for access and two for connection. showStatuses shows one badge from each pair.
QWidget* VibeCodingStep::toolStatusRow(const QString& tool, ToolStatus& status) {
    auto* card = new OnboardingCard({BrimlarkTheme::surface(), QColor(), 10}, false, this);
    // The object name is the tool name followed by Status, so each tool's row can be found by
    // name.
    card->setObjectName(tool + QStringLiteral("Status"));
    status.row = card;
    status.tool = tool;
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    row->addWidget(plainLabel(tool, BrimlarkTheme::monoSemibold12(), BrimlarkTheme::textPrimary(), card));
    row->addStretch(1);
    status.granted =
        new BrimlarkStatusBadge(QStringLiteral("access ready"), BrimlarkTheme::accent(), false, card);
    status.needsAccess =
        new BrimlarkStatusBadge(QStringLiteral("needs access"), BrimlarkTheme::warning(), false, card);
    status.connected =
        new BrimlarkStatusBadge(QStringLiteral("connected"), BrimlarkTheme::accent(), false, card);
    status.notConnected =
        new BrimlarkStatusBadge(QStringLiteral("not connected"), BrimlarkTheme::textTertiary(), false, card);
    for (BrimlarkStatusBadge* badge :
         {status.granted, status.needsAccess, status.connected, status.notConnected})
        row->addWidget(badge);
    return card;
}

void VibeCodingStep::showOptions() {
    // Reads each setting afresh and pushes it to the card's checked state, its border and its
    // knob. isVisible() is passed to the knob along with the value.
    for (const Option& option : std::as_const(m_options)) {
        const bool on = option.value();
        option.card->setChecked(on);
        // An enabled card takes its tint faded by 0.7 as the border colour; a disabled card uses
        // the theme stroke.
        option.card->setLook({BrimlarkTheme::surface(),
                              on ? ColorBlend::faded(option.tint, 0.7) : BrimlarkTheme::stroke(), 10});
        option.knob->setOn(on, isVisible());
    }
    // Enabled when either allow flag is true. With both flags false, the button is disabled.
    m_connectSelected->setEnabled(m_appState.allowClaudeHookInstall() || m_appState.allowCodexHookInstall());
}

void VibeCodingStep::showPreset() {
    for (const Chip& chip : std::as_const(m_chips)) {
        // At most one chip matches, since each chip holds a different preset. The matching chip
        // gets a warning-tinted fill and border, and its label's text colour is changed through
        // the label's palette.
        const bool selected = m_appState.hookRulePreset() == chip.preset;
        chip.card->setChecked(selected);
        chip.card->setLook(
            {selected ? ColorBlend::faded(BrimlarkTheme::warning(), 0.18) : BrimlarkTheme::surface(),
             selected ? BrimlarkTheme::warning() : BrimlarkTheme::stroke(), 16});
        QPalette palette = chip.label->palette();
        palette.setColor(QPalette::WindowText,
                         selected ? BrimlarkTheme::textPrimary() : BrimlarkTheme::textSecondary());
        chip.label->setPalette(palette);
    }
}

void VibeCodingStep::showStatuses() {
    // Both statuses are read on every call, so either service signal redraws both tools' rows.
    const AIHookAccessStatus access = m_service.hookAccessStatus();
    const AIHookInstallationStatus installed = m_service.hookInstallationStatus();
    const auto show = [](const ToolStatus& status, bool granted, bool connected) {
        status.granted->setVisible(granted);
        status.needsAccess->setVisible(!granted);
        status.connected->setVisible(connected);
        status.notConnected->setVisible(!connected);
        // Read as one control: the tool, then its two badges as they show.
        const BrimlarkStatusBadge* reach = granted ? status.granted : status.needsAccess;
        const BrimlarkStatusBadge* link = connected ? status.connected : status.notConnected;
        status.row->setAccessibleName(status.tool + QStringLiteral(": ") + reach->label() +
                                      QStringLiteral(", ") + link->label());
    };
    show(m_claude, access.claudeGranted, installed.claudeInstalled);
    show(m_codex, access.codexGranted, installed.codexInstalled);
}

void VibeCodingStep::connectSelected() {
    // The service connects the tools its own settings allow.
    const AppState& settings = m_service.appState();
    m_service.installHooks(settings.allowClaudeHookInstall(), settings.allowCodexHookInstall());
}

// Both allow flags are stored as on before the service is asked to install for both tools, so the
// settings record both as allowed.
void VibeCodingStep::connectBoth() {
    AppState& settings = m_service.appState();
    settings.setAllowClaudeHookInstall(true);
    settings.setAllowCodexHookInstall(true);
    m_service.installHooks(true, true);
}
