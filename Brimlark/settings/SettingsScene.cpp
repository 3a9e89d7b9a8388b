#include "Brimlark/settings/SettingsScene.h"

#include "Brimlark/aihooks/views/AIHooksTab.h"
#include "Brimlark/apps/AppBatchTab.h"
#include "Brimlark/controls/FocusTab.h"
#include "Brimlark/controls/MirrorTab.h"
#include "Brimlark/core/AppState.h"
#include "Brimlark/core/EnumText.h"
#include "Brimlark/core/SaveFailure.h"
#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/kit/PlainLabel.h"
#include "Brimlark/quickactions/QuickActionsTab.h"
#include "Brimlark/settings/AboutTab.h"
#include "Brimlark/settings/GeneralTab.h"
#include "Brimlark/settings/PermissionsTab.h"
#include "Brimlark/settings/SettingsCloseButton.h"
#include "Brimlark/settings/SettingsSidebarRow.h"
#include "Brimlark/shortcuts/ShortcutsTab.h"
#include "Brimlark/surface/GlowTab.h"
#include "Brimlark/surface/HaloController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtMath>

SettingsScene::SettingsScene(const PanelServices& services, Context context, SettingsTab selection,
                             QWidget* parent)
    : QWidget(parent), m_services(services), m_context(std::move(context)), m_halo(m_context.halo),
      m_selection(selection) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sceneWidth, sceneHeight);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    outer->setSpacing(0);

    auto* sidebar = new QWidget(this);
    sidebar->setFixedWidth(228);
    auto* rows = new QVBoxLayout(sidebar);
    rows->setContentsMargins(22, 32, 10, 16);
    rows->setSpacing(2);
    for (SettingsTab tab : allCases<SettingsTab>()) {
        auto* row = new SettingsSidebarRow(tab, sidebar);
        connect(row, &QAbstractButton::clicked, this, [this, tab] { setSelection(tab); });
        rows->addWidget(row);
        m_rows.append(row);
    }
    rows->addStretch(1);
    outer->addWidget(sidebar);

    auto* divider = new QWidget(this);
    divider->setFixedWidth(1);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, BrimlarkTheme::stroke());
    divider->setPalette(dividerPalette);
    outer->addWidget(divider);

    auto* detail = new QVBoxLayout();
    detail->setSpacing(0);
    // Keeps the scroll bar clear of the card's rounded corners.
    detail->setContentsMargins(0, 0, 14, 28);
    auto* header = new QHBoxLayout();
    header->setContentsMargins(54, 46, 54, 16);
    header->setSpacing(16);
    m_title =
        plainLabel(QString(), BrimlarkTheme::monoFont(24, QFont::Bold), BrimlarkTheme::textPrimary(), this);
    // The title takes the free width, so a longer one never waits for a re-layout to fit.
    header->addWidget(m_title, 1);
    auto* close = new SettingsCloseButton(this);
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (m_context.close)
            m_context.close();
    });
    header->addWidget(close);
    detail->addLayout(header);

    // While the settings file cannot be written, one line under the title says so.
    m_saveLine = plainLabel(QString(), BrimlarkTheme::monoMedium11(), BrimlarkTheme::warning(), this);
    m_saveLine->setObjectName(QStringLiteral("saveLine"));
    m_saveLine->setWordWrap(true);
    m_saveLine->setContentsMargins(54, 0, 54, 8);
    detail->addWidget(m_saveLine);
    if (m_services.appState) {
        connect(m_services.appState, &AppState::saveErrorChanged, this, &SettingsScene::showSaveError);
        showSaveError(m_services.appState->saveError());
    } else {
        showSaveError(QString());
    }

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes from the sidebar straight to the page's first control, which the area scrolls to;
    // the area itself is no stop that shows nothing.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The card shows through the scrolling area.
    QPalette clear = m_scroll->palette();
    clear.setColor(QPalette::Window, Qt::transparent);
    clear.setColor(QPalette::Base, Qt::transparent);
    m_scroll->setPalette(clear);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->verticalScrollBar()->setStyleSheet(BrimlarkTheme::thinScrollBarStyle());
    m_pages = new QWidget();
    m_pages->setAutoFillBackground(false);
    m_pageLayout = new QVBoxLayout(m_pages);
    m_pageLayout->setContentsMargins(54, 10, 60, 42);
    m_pageLayout->setSpacing(24);
    // The pages go before it; a hidden one takes no room.
    m_pageLayout->addStretch(1);
    m_scroll->setWidget(m_pages);
    detail->addWidget(m_scroll, 1);
    outer->addLayout(detail, 1);

    if (m_halo)
        connect(m_halo, &QObject::destroyed, this, &SettingsScene::dropGlowPage);

    setSelection(m_selection);
}

QString SettingsScene::saveLine() const {
    return m_saveLine->text();
}

void SettingsScene::showSaveError(const QString& error) {
    m_saveLine->setText(SaveFailure::line(QStringLiteral("settings"), error));
    m_saveLine->setVisible(!error.isEmpty());
}

void SettingsScene::setSelection(SettingsTab tab) {
    // The page shown stays as it is, scrolled where the user left it.
    if (tab == m_selection && m_shown)
        return;
    m_selection = tab;
    for (SettingsSidebarRow* row : std::as_const(m_rows))
        row->setSelected(row->tab() == tab);
    m_title->setText(SettingsTabs::title(tab));
    showPage();
}

void SettingsScene::showPage() {
    QWidget* page = m_built.value(m_selection);
    if (page) {
        refreshKeptPage(page);
    } else {
        page = buildPage(m_selection);
        m_built.insert(m_selection, page);
        m_pageLayout->insertWidget(m_pageLayout->count() - 1, page);
    }
    if (m_shown && m_shown != page)
        m_shown->hide();
    page->show();
    m_shown = page;
    // A page chosen in the sidebar opens at its top, wherever it was left.
    m_scroll->verticalScrollBar()->setValue(0);
}

QWidget* SettingsScene::buildPage(SettingsTab tab) {
    if (tab == SettingsTab::general && m_services.appState)
        return new GeneralTab(*m_services.appState, m_pages);
    if (tab == SettingsTab::glow && m_halo && m_services.appState && m_services.aiHooks)
        return new GlowTab(*m_services.appState, *m_halo, *m_services.aiHooks, m_pages);
    if (tab == SettingsTab::quickActions && m_services.quickActions)
        return new QuickActionsTab(*m_services.quickActions, m_pages);
    if (tab == SettingsTab::aiHooks && m_services.aiHooks && m_services.appState)
        return new AIHooksTab(*m_services.aiHooks, *m_services.appState, m_pages);
    if (tab == SettingsTab::focus && m_services.focus && m_services.workspace)
        return new FocusTab(*m_services.focus, *m_services.workspace, m_pages);
    if (tab == SettingsTab::appBatch && m_context.apps)
        return new AppBatchTab(*m_context.apps, m_pages);
    if (tab == SettingsTab::shortcuts && m_context.shortcutStore)
        return new ShortcutsTab(m_context.shortcutRegistry, m_pages);
    if (tab == SettingsTab::mirror && m_services.mirror)
        return new MirrorTab(*m_services.mirror, m_pages);
    if (tab == SettingsTab::permissions && m_services.permissions)
        return new PermissionsTab(*m_services.permissions, m_pages);
    if (tab == SettingsTab::about)
        return new AboutTab(AboutTab::builtVersion(), AboutTab::builtBuild(), m_pages);
    return plainLabel(SettingsTabs::title(tab), BrimlarkTheme::monoMedium13(), BrimlarkTheme::textTertiary(),
                      m_pages);
}

void SettingsScene::refreshKeptPage(QWidget* page) {
    // The rest follows its services' signals, or reads them again in its show event.
    if (auto* hooks = qobject_cast<AIHooksTab*>(page))
        hooks->forgetTest();
    else if (auto* focus = qobject_cast<FocusTab*>(page))
        focus->showShortcutsApplication();
    else if (auto* permissions = qobject_cast<PermissionsTab*>(page))
        permissions->showSystemSettings();
}

void SettingsScene::dropGlowPage() {
    // The glow page holds on to the glow: it goes with it, and the page says only its title from
    // then on.
    QWidget* glow = m_built.take(SettingsTab::glow);
    if (!glow)
        return;
    const bool shown = glow == m_shown;
    if (shown)
        m_shown = nullptr;
    delete glow;
    if (shown)
        showPage();
}

QPainterPath SettingsScene::cardOutline() {
    QPainterPath outline;
    outline.addRoundedRect(
        QRectF(cardPadding, cardPadding, sceneWidth - 2 * cardPadding, sceneHeight - 2 * cardPadding),
        cornerRadius, cornerRadius);
    return outline;
}

void SettingsScene::paintEvent(QPaintEvent*) {
    // The card never changes: drawn once at the screen's pixel ratio, then copied on every paint.
    const qreal ratio = devicePixelRatioF();
    if (m_card.isNull() || !qFuzzyCompare(m_card.devicePixelRatio(), ratio)) {
        m_card = QPixmap(QSize(qCeil(sceneWidth * ratio), qCeil(sceneHeight * ratio)));
        m_card.setDevicePixelRatio(ratio);
        m_card.fill(Qt::transparent);
        QPainter card(&m_card);
        card.setRenderHint(QPainter::Antialiasing);
        card.fillPath(cardOutline(), BrimlarkTheme::notchBlack());
        // The ring runs half a point inside the card's edge, so all of it lies on the card: the
        // outermost pixels of the card are the ring's, whole.
        const QRectF ring(cardPadding + 0.5, cardPadding + 0.5, sceneWidth - 2 * cardPadding - 1.0,
                          sceneHeight - 2 * cardPadding - 1.0);
        card.setPen(QPen(BrimlarkTheme::strokeStrong(), 1));
        card.setBrush(Qt::NoBrush);
        card.drawRoundedRect(ring, cornerRadius - 0.5, cornerRadius - 0.5);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_card);
}
