#pragma once

#include "Brimlark/quickactions/QuickAction.h"

#include <QList>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;
class QuickActionsCard;
class QuickActionsStore;

// The settings page on which the user picks the quick actions basic mode shows: one card per
// stored action, in stored order. A click on a card flips that action through the store, which
// saves at once; a card dragged up or down moves among the others as the pointer goes, and the
// new order is assigned to the store when it is let go (a drag is never also a click). The page
// follows every change of the store's list.
class QuickActionsTab : public QWidget {
    Q_OBJECT
public:
    explicit QuickActionsTab(QuickActionsStore& store, QWidget* parent = nullptr);

    const QList<QuickActionsCard*>& cards() const { return m_cards; }
    // The first card of `kind`, or null.
    QuickActionsCard* card(QuickAction::Kind kind) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    void rebuild();
    // Moves the dragged card to where the pointer, at `y` in the list's coordinates, puts it.
    void dragTo(qreal y);
    void endDrag();

    QuickActionsStore& m_store;
    QScrollArea* m_scroll;
    QVBoxLayout* m_list;
    QList<QuickActionsCard*> m_cards;
    // The card under a pressed button, where the press was (in the card), and whether it has
    // moved far enough to be a drag.
    QuickActionsCard* m_pressed = nullptr;
    QPointF m_pressAt;
    bool m_dragging = false;
};
