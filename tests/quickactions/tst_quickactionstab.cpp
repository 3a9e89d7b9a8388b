#include "Brimlark/core/EnumText.h"
#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/quickactions/QuickActionLook.h"
#include "Brimlark/quickactions/QuickActionsCard.h"
#include "Brimlark/quickactions/QuickActionsKnob.h"
#include "Brimlark/quickactions/QuickActionsStore.h"
#include "Brimlark/quickactions/QuickActionsTab.h"
#include "platform/UserDefaults.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

using Kind = QuickAction::Kind;

// The tab on a dark page over a settings file of the test's own.
struct Page {
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    std::unique_ptr<QuickActionsStore> store;
    QWidget window;
    QuickActionsTab* tab = nullptr;

    explicit Page(const QByteArray& stored = {}) {
        if (!stored.isEmpty())
            defaults.setData(QString::fromLatin1(QuickActionsStore::storageKey), stored);
        store = std::make_unique<QuickActionsStore>(defaults);
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, BrimlarkTheme::notchBlack());
        window.setPalette(palette);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(24, 24, 24, 24);
        tab = new QuickActionsTab(*store, &window);
        layout->addWidget(tab);
        window.resize(560, 720);
        window.show();
    }

    QStringList titles() const {
        QStringList names;
        for (QuickActionsCard* card : tab->cards())
            names << card->text();
        return names;
    }

    // What a new store over the same file reads for `kind`.
    bool storedEnabled(Kind kind) const {
        UserDefaults reread(defaults.filePath());
        QuickActionsStore again(reread);
        for (const QuickAction& action : again.actions()) {
            if (action.kind == kind)
                return action.enabled;
        }
        return false;
    }
};

} // namespace

class TestQuickActionsTab : public QObject {
    Q_OBJECT
private slots:
    void cardClickFlipsSubtitleAndStore_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("hidden");
        for (Kind kind : {Kind::muteMic, Kind::googleSearch})
            QTest::newRow(qPrintable(rawValue(kind))) << kind << "visible in basic mode."
                                                      << "hidden from basic mode.";
        // Basic mode never shows the focus button: its card does not claim otherwise.
        QTest::newRow("focus") << Kind::focus << "never shown in basic mode."
                               << "never shown in basic mode.";
    }

    // A click anywhere on a card flips it, in the store, on disk and on screen; focus included.
    void cardClickFlipsSubtitleAndStore() {
        QFETCH(Kind, kind);
        QFETCH(QString, shown);
        QFETCH(QString, hidden);
        Page page;
        QuickActionsCard* card = page.tab->card(kind);
        QCOMPARE(card->subtitle(), shown);
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 3, card->height() / 2));
        QCOMPARE(card->subtitle(), hidden);
        QVERIFY(!card->knob()->isOn());
        QVERIFY(!page.storedEnabled(kind));
        QTest::mouseClick(card, Qt::LeftButton, {}, card->knob()->geometry().center());
        QCOMPARE(card->subtitle(), shown);
        QVERIFY(page.storedEnabled(kind));
        QCOMPARE(page.tab->cards().size(), 8);
    }

    // The cards follow the stored order, and the store's changes from elsewhere.
    void cardsFollowTheStoredOrder() {
        Page page(R"([{"kind":"mirror","enabled":false},{"kind":"dnd","enabled":true}])");
        QCOMPARE(page.titles(), QStringList({"mirror", "notifications", "mute mic", "timer", "calculator",
                                             "google search", "apps", "focus"}));
        QCOMPARE(page.tab->cards().first()->subtitle(), QStringLiteral("hidden from basic mode."));
        QList<QuickAction> reordered = page.store->actions();
        std::reverse(reordered.begin(), reordered.end());
        page.store->setActions(reordered);
        QCOMPARE(page.titles().first(), QStringLiteral("focus"));
        QCOMPARE(page.titles().last(), QStringLiteral("mirror"));
    }

    // A card dragged up or down takes its new place, on screen, in the store and on disk, and the
    // drag flips nothing; a press that hardly moves is still a click.
    void aDraggedCardTakesItsNewPlace_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");     // the card over whose middle the pointer is let go
        QTest::addColumn<int>("placed"); // -1: the order stays
        QTest::addColumn<bool>("flipped");
        QTest::newRow("down two places") << 0 << 2 << 2 << false;
        QTest::newRow("up one") << 3 << 2 << 2 << false;
        QTest::newRow("past the last") << 1 << 7 << 7 << false;
        QTest::newRow("a press that hardly moves is a click") << 2 << 2 << -1 << true;
        QTest::newRow("down and back again") << 4 << 4 << -1 << false;
    }
    void aDraggedCardTakesItsNewPlace() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, placed);
        QFETCH(bool, flipped);
        Page page;
        QVERIFY(QTest::qWaitForWindowExposed(&page.window));
        const QStringList before = page.titles();
        QuickActionsCard* card = page.tab->cards().at(from);
        const Kind kind = card->kind();
        const bool enabledBefore = page.storedEnabled(kind);
        // At the middles as the page measures them.
        const QPoint start = card->mapTo(&page.window, QPoint(card->width() / 3, card->rect().center().y()));
        QuickActionsCard* over = page.tab->cards().at(to);
        QPoint end = over->mapTo(&page.window, QPoint(card->width() / 3, over->rect().center().y()));
        end.ry() += to > from ? 10 : to < from ? -10 : 0;
        if (flipped)
            end = start + QPoint(0, 2);
        // Through a far point first when the drag comes back where it began.
        QList<QPoint> stops{end};
        if (!flipped && to == from)
            stops = {start + QPoint(0, card->height() * 2), start};
        const auto send = [&](QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
            const QPointF local = card->mapFrom(&page.window, at);
            QMouseEvent event(type, local, card->mapToGlobal(local), Qt::LeftButton, buttons, {});
            QApplication::sendEvent(card, &event);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        QPoint at = start;
        for (const QPoint& stop : stops) {
            for (int step = 1; step <= 8; ++step)
                send(QEvent::MouseMove, at + (stop - at) * step / 8, Qt::LeftButton);
            at = stop;
        }
        send(QEvent::MouseButtonRelease, at, Qt::NoButton);

        QStringList expected = before;
        if (placed >= 0)
            expected.move(from, placed);
        QCOMPARE(page.titles(), expected);
        QCOMPARE(page.storedEnabled(kind), flipped ? !enabledBefore : enabledBefore);
        QVERIFY(!card->isLifted() && !card->isDown());
        // As stored: a new store over the file reads the same order.
        UserDefaults reread(page.defaults.filePath());
        QuickActionsStore again(reread);
        QStringList stored;
        for (const QuickAction& action : again.actions())
            stored << QuickActionLook::title(action.kind);
        QCOMPARE(stored, expected);
    }

    void screenshots() {
        Page page;
        brimlark::test::saveScreenshot(&page.window, QStringLiteral("quick-actions-tab-all-shown"));
        for (QuickActionsCard* card : page.tab->cards())
            card->click();
        for (QuickActionsCard* card : page.tab->cards())
            QCOMPARE(card->subtitle(), card->kind() == QuickAction::Kind::focus
                                           ? QStringLiteral("never shown in basic mode.")
                                           : QStringLiteral("hidden from basic mode."));
        QVERIFY(page.store->enabledActions().isEmpty());
        QTest::qWait(BrimlarkTheme::quickEase().durationMs() + 100); // the knobs slide over
        brimlark::test::saveScreenshot(&page.window, QStringLiteral("quick-actions-tab-all-hidden"));
    }
};

BRIMLARK_TEST_MAIN(TestQuickActionsTab)
#include "tst_quickactionstab.moc"
