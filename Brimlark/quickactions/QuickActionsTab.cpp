/*
 * Shows the store's actions as a column of cards in a borderless, transparent scroll area and
 * keeps that column matched to the store. On each store change, sync either updates every card's
 * shown state in place, when kinds and order still match, or deletes and recreates all cards. The
 * tab filters each card's mouse events: a left press records the card and point, a vertical move
 * past the platform's drag distance turns it into a drag that moves the card in both the layout
 * and m_cards, and the release writes the new order to the store only if it differs. m_pressed,
 * m_pressAt and m_dragging carry one gesture across those events, and rebuild clears them.
 */
#include "Brimlark/quickactions/QuickActionsTab.h"

#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/kit/PlainLabel.h"
#include "Brimlark/quickactions/QuickActionsCard.h"
#include "Brimlark/quickactions/QuickActionsStore.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStyleHints>
#include <QVBoxLayout>

QuickActionsTab::QuickActionsTab(QuickActionsStore& store, QWidget* parent)
    : QWidget(parent), m_store(store) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel* header = plainLabel(QStringLiteral("drag to reorder. toggle to show/hide an icon in basic mode."),
                                BrimlarkTheme::monoSemibold11(), BrimlarkTheme::textSecondary(), this);
    header->setWordWrap(true);
    layout->addWidget(header);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // Both bars are hidden, but the content can still scroll; dragTo scrolls it to keep the moved
    // card in view.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setMinimumHeight(280);
    // Transparent Window and Base roles, with no auto fill on the area, viewport or content, let
    // what lies behind the tab show through the list.
    QPalette clear = m_scroll->palette();
    clear.setColor(QPalette::Window, Qt::transparent);
    clear.setColor(QPalette::Base, Qt::transparent);
    m_scroll->setPalette(clear);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget();
    content->setAutoFillBackground(false);
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(8);
    // The trailing stretch keeps the cards packed at the top, and cards are always inserted ahead
    // of it, so a card's layout index equals its index in m_cards.
    m_list->addStretch(1);
    m_scroll->setWidget(content);
    layout->addWidget(m_scroll, 1);

    // Connected before the first build, so every later actionsChanged reaches sync.
    connect(&m_store, &QuickActionsStore::actionsChanged, this, &QuickActionsTab::sync);
    rebuild();
}

// Linear search in display order; a duplicate kind returns the first match.
QuickActionsCard* QuickActionsTab::card(QuickAction::Kind kind) const {
    for (QuickActionsCard* card : m_cards) {
        if (card->kind() == kind)
            return card;
    }
    return nullptr;
}

void QuickActionsTab::sync() {
    const QList<QuickAction>& actions = m_store.actions();
    // Example: store [A, B, C] against cards [A, B, C] with B now disabled only calls setShown;
    // store [A, C, B], or a fourth action, makes sameKinds false and rebuilds everything.
    bool sameKinds = actions.size() == m_cards.size();
    for (qsizetype i = 0; sameKinds && i < actions.size(); ++i)
        sameKinds = actions.at(i).kind == m_cards.at(i)->kind();
    if (!sameKinds) {
        rebuild();
        return;
    }
    for (qsizetype i = 0; i < actions.size(); ++i)
        m_cards.at(i)->setShown(actions.at(i).enabled);
}

void QuickActionsTab::rebuild() {
    // Any press or drag in progress is dropped first, because the card it points at is about to be
    // deleted.
    m_pressed = nullptr;
    m_dragging = false;
    qDeleteAll(m_cards);
    m_cards.clear();
    const QList<QuickAction>& actions = m_store.actions();
    for (qsizetype i = 0; i < actions.size(); ++i) {
        auto* card = new QuickActionsCard(actions.at(i), m_scroll->widget());
        const QuickAction::Kind kind = actions.at(i).kind;
        // The lambda captures the kind, not the index, so a click still toggles the right action
        // after the card has been dragged elsewhere.
        connect(card, &QAbstractButton::clicked, this, [this, kind] { m_store.toggle(kind); });
        // The tab sees each card's mouse events before the card does.
        card->installEventFilter(this);
        // Before the closing stretch.
        m_list->insertWidget(int(i), card);
        m_cards.append(card);
    }
}

// Objects that are not current cards go straight to QWidget's filter. Press and release events are
// never consumed, so the card's own click handling still runs; only moves of the pressed card past
// the drag threshold are consumed.
bool QuickActionsTab::eventFilter(QObject* watched, QEvent* event) {
    auto* card = qobject_cast<QuickActionsCard*>(watched);
    if (!card || !m_cards.contains(card))
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_pressed = card;
            // Stored in the card's coordinates, the same space as later move positions on that
            // card.
            m_pressAt = mouse->position();
            m_dragging = false;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (card != m_pressed || !(mouse->buttons() & Qt::LeftButton))
            break;
        if (!m_dragging) {
            const QPointF moved = mouse->position() - m_pressAt;
            // Only vertical distance counts. Example: with a start distance of 10, a move of 4
            // down and 30 across is still a possible click.
            if (std::abs(moved.y()) < QApplication::styleHints()->startDragDistance())
                break;
            m_dragging = true;
            // Not a click any more: the card lets go of its pressed look and will not fire.
            card->setDown(false);
            card->setLifted(true);
            card->setCursor(Qt::ClosedHandCursor);
        }
        // Mapped from the card into the list content's coordinates, the space of the cards'
        // geometry that dragTo compares against.
        dragTo(card->mapTo(m_scroll->widget(), mouse->position()).y());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || card != m_pressed)
            break;
        if (!m_dragging) {
            // No drag happened: the card's own release then fires clicked, which toggles the
            // action.
            m_pressed = nullptr;
            break; // a click
        }
        // Let go while not down, the card does not fire.
        card->setDown(false);
        // Reached only while dragging, so m_pressed is set when endDrag runs.
        endDrag();
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void QuickActionsTab::dragTo(qreal y) {
    // The place among the other cards: after every one whose middle is above the pointer.
    qsizetype target = 0;
    for (QuickActionsCard* other : std::as_const(m_cards)) {
        if (other != m_pressed && other->geometry().center().y() < y)
            ++target;
    }
    const qsizetype from = m_cards.indexOf(m_pressed);
    // from is -1 when no card is pressed.
    if (from < 0 || target == from)
        return;
    m_cards.move(from, target);
    m_list->removeWidget(m_pressed);
    m_list->insertWidget(int(target), m_pressed);
    // Applies the new positions now, so the next move compares against current centres rather than
    // stale ones.
    m_list->activate();
    // Keeps the dragged card in view with an 8-pixel vertical margin as it nears an edge.
    m_scroll->ensureWidgetVisible(m_pressed, 0, 8);
}

void QuickActionsTab::endDrag() {
    QuickActionsCard* card = m_pressed;
    m_pressed = nullptr;
    m_dragging = false;
    card->setLifted(false);
    card->setCursor(Qt::PointingHandCursor);
    // The store's list in the cards' new order; unchanged, nothing is assigned.
    QList<QuickAction> reordered;
    const QList<QuickAction>& actions = m_store.actions();
    // taken makes each card claim a distinct action, so duplicate kinds are kept in order and not
    // counted twice.
    QList<bool> taken(actions.size(), false);
    for (QuickActionsCard* each : std::as_const(m_cards)) {
        for (qsizetype i = 0; i < actions.size(); ++i) {
            if (!taken.at(i) && actions.at(i).kind == each->kind()) {
                taken[i] = true;
                reordered.append(actions.at(i));
                break;
            }
        }
    }
    if (reordered.size() != actions.size()) {
        // The store changed under the drag: show its list as it is, once the card that is
        // handling the release is done with it.
        QMetaObject::invokeMethod(this, &QuickActionsTab::rebuild, Qt::QueuedConnection);
        return;
    }
    // Only kinds are compared. A drag that leaves every kind where it was assigns nothing.
    bool moved = false;
    for (qsizetype i = 0; i < actions.size() && !moved; ++i)
        moved = reordered.at(i).kind != actions.at(i).kind;
    if (moved)
        m_store.setActions(reordered);
}
