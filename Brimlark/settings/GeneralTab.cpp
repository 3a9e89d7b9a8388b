/*
 * Builds the general settings page: an optional warning that settings were reset, then behavior,
 * appearance and automation sections made of toggle, slider and choice rows. Each row writes to
 * AppState, or to the launch-at-login entry, when used. Each row also listens for the matching
 * change signal and redraws from it, so the page follows changes made elsewhere too. A toggle
 * sends the negation of the stored value rather than its own state. Choice rows map between enum
 * cases and button indexes through allCases order. The launch-at-login switch is reread from the
 * system after a click, on the entry's change notice and each time the page is shown.
 */
#include "Brimlark/settings/GeneralTab.h"

#include "Brimlark/controls/FocusService.h"
#include "Brimlark/core/AppState.h"
#include "Brimlark/core/EnumText.h"
#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/kit/PlainLabel.h"
#include "Brimlark/settings/SettingsChoiceRow.h"
#include "Brimlark/settings/SettingsSliderRow.h"
#include "Brimlark/settings/SettingsToggleRow.h"
#include "launch_at_login/LaunchAtLogin.h"
#include "launch_at_login/Observable.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// The slider works in tenths of a second, so the stored value and the text shown always agree.
constexpr int tenthsPerSecond = 10;
// The slider runs in tenths, so steps 1 to 5 stand for 0.1 s to 0.5 s.
constexpr int shortestDelay = 1;
constexpr int longestDelay = 5;

// Each case's text in allCases order, so button i shows case i.
template <typename E> QStringList rawValues() {
    QStringList values;
    for (E value : allCases<E>())
        values.append(rawValue(value));
    return values;
}

// Returns -1 for a value not in allCases; setSelected(-1) leaves every button unselected.
template <typename E> int caseIndex(E value) {
    return int(allCases<E>().indexOf(value));
}

} // namespace

GeneralTab::GeneralTab(AppState& appState, QWidget* parent) : QWidget(parent), m_appState(appState) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(24);
    // Every setting back at its default: the page says why, and where the old file is.
    if (const QString line = appState.setAsideLine(); !line.isEmpty()) {
        auto* setAside = plainLabel(line, BrimlarkTheme::monoMedium11(), BrimlarkTheme::warning(), this);
        setAside->setObjectName(QStringLiteral("setAsideLine"));
        setAside->setWordWrap(true);
        // Selectable so the text, including where the old file is, can be copied.
        setAside->setTextInteractionFlags(Qt::TextSelectableByMouse);
        page->addWidget(setAside);
    }

    QVBoxLayout* behavior = addSection(page, QStringLiteral("behavior"));
    m_launchAtLogin = new SettingsToggleRow(
        QStringLiteral("launch brimlark at login"),
        QStringLiteral("keep the notch companion ready every time you start your computer."),
        LaunchAtLogin::isEnabled(), this);
    connect(m_launchAtLogin, &QAbstractButton::clicked, this, [this] {
        // The entry's current state, flipped, not the switch's shown state.
        LaunchAtLogin::setEnabled(!LaunchAtLogin::isEnabled());
        // The entry as it now is: a failed write leaves the switch where it was.
        showLaunchAtLogin();
    });
    // Changes to the entry made elsewhere, as reported by the observable, redraw the switch.
    connect(&LaunchAtLogin::Observable::instance(), &LaunchAtLogin::Observable::changed, this,
            &GeneralTab::showLaunchAtLogin);
    behavior->addWidget(m_launchAtLogin);

    m_hover =
        new SettingsToggleRow(QStringLiteral("open the notch on hover"),
                              QStringLiteral("hover near the notch and let brimlark wake up on its own."),
                              appState.hoverToPeekEnabled(), this);
    // The click only writes the store. The switch itself moves when hoverToPeekEnabledChanged
    // comes back.
    connect(m_hover, &QAbstractButton::clicked, this,
            [this] { m_appState.setHoverToPeekEnabled(!m_appState.hoverToPeekEnabled()); });
    // With m_hover as the receiver, the connection ends if the row is destroyed.
    connect(&appState, &AppState::hoverToPeekEnabledChanged, m_hover,
            [this](bool on) { m_hover->setOn(on); });
    behavior->addWidget(m_hover);

    m_delay = new SettingsSliderRow(QStringLiteral("hover open delay"), shortestDelay, longestDelay, this);
    connect(m_delay, &SettingsSliderRow::moved, this,
            [this](int step) { m_appState.setHoverPeekDelay(double(step) / tenthsPerSecond); });
    connect(&appState, &AppState::hoverPeekDelayChanged, this, &GeneralTab::showDelay);
    behavior->addWidget(m_delay);

    m_openMode = new SettingsChoiceRow(QStringLiteral("default open mode"),
                                       rawValues<AppState::DefaultOpenMode>(), this);
    connect(m_openMode, &SettingsChoiceRow::chosen, this, [this](int index) {
        // index is a button index, which lines up with allCases because the labels came from
        // rawValues.
        m_appState.setDefaultOpenMode(allCases<AppState::DefaultOpenMode>().at(index));
    });
    connect(&appState, &AppState::defaultOpenModeChanged, m_openMode,
            [this](AppState::DefaultOpenMode mode) { m_openMode->setSelected(caseIndex(mode)); });
    behavior->addWidget(m_openMode);

    m_intensity = new SettingsChoiceRow(QStringLiteral("animation intensity"),
                                        rawValues<AppState::AnimationIntensity>(), this);
    connect(m_intensity, &SettingsChoiceRow::chosen, this, [this](int index) {
        m_appState.setAnimationIntensity(allCases<AppState::AnimationIntensity>().at(index));
    });
    connect(&appState, &AppState::animationIntensityChanged, m_intensity,
            [this](AppState::AnimationIntensity value) { m_intensity->setSelected(caseIndex(value)); });
    behavior->addWidget(m_intensity);

    QVBoxLayout* appearance = addSection(page, QStringLiteral("appearance"));
    m_material = new SettingsToggleRow(QStringLiteral("use translucent material on cards"),
                                       QStringLiteral("adds a softer glass layer to cards and overlays."),
                                       appState.useMaterialCards(), this);
    connect(m_material, &QAbstractButton::clicked, this,
            [this] { m_appState.setUseMaterialCards(!m_appState.useMaterialCards()); });
    connect(&appState, &AppState::useMaterialCardsChanged, m_material,
            [this](bool on) { m_material->setOn(on); });
    appearance->addWidget(m_material);

    QVBoxLayout* automation = addSection(page, QStringLiteral("automation"));
    m_focusCycling =
        new SettingsToggleRow(QStringLiteral("cycle focus when starting a timer"),
                              QStringLiteral("each new timer runs \"shortcuts run %1\", or your next focus "
                                             "favourite: your own shortcuts program switches the focus mode.")
                                  .arg(FocusService::toggleFocusName),
                              appState.autoCycleFocusOnTimerStart(), this);
    connect(m_focusCycling, &QAbstractButton::clicked, this,
            [this] { m_appState.setAutoCycleFocusOnTimerStart(!m_appState.autoCycleFocusOnTimerStart()); });
    connect(&appState, &AppState::autoCycleFocusOnTimerStartChanged, m_focusCycling,
            [this](bool on) { m_focusCycling->setOn(on); });
    automation->addWidget(m_focusCycling);

    // The change signals only cover later changes, so the selections and delay text are set once
    // here, after every row exists.
    m_openMode->setSelected(caseIndex(appState.defaultOpenMode()));
    m_intensity->setSelected(caseIndex(appState.animationIntensity()));
    showDelay();
}

// Adds a section under a lower-cased caption and returns its layout for the caller to fill with
// rows.
QVBoxLayout* GeneralTab::addSection(QVBoxLayout* page, const QString& title) {
    auto* section = new QVBoxLayout();
    section->setSpacing(12);
    section->addWidget(
        plainLabel(title.toLower(), BrimlarkTheme::monoSemibold11(), BrimlarkTheme::textSecondary(), this));
    page->addLayout(section);
    return section;
}

void GeneralTab::showEvent(QShowEvent* event) {
    // The entry can change behind the page's back (removed by hand, another copy of the program).
    showLaunchAtLogin();
    QWidget::showEvent(event);
}

void GeneralTab::showLaunchAtLogin() {
    m_launchAtLogin->setOn(LaunchAtLogin::isEnabled());
}

void GeneralTab::showDelay() {
    // Example: 0.3 gives the text "0.3s" and position qRound(3.0) = 3. qRound also absorbs float
    // error, so 2.9999 still lands on 3.
    const double delay = m_appState.hoverPeekDelay();
    m_delay->setValueText(QString::asprintf("%.1fs", delay));
    m_delay->setPosition(qRound(delay * tenthsPerSecond));
}
