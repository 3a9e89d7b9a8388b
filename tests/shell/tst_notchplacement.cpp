#include "Brimlark/shell/GestureManager.h"
#include "Brimlark/shell/NotchWindowManager.h"
#include "Brimlark/surface/NotchHalo.h"
#include "platform/fake/FakeDesktopWindows.h"
#include "platform/linux/desktop/QtScreens.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/TestMain.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QScreen>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qwindowsysteminterface.h>

using Mode = InteractionEngine::Mode;

namespace {

// One screen as Qt reports it: where it is, and what of it the desktop's bars leave (its
// available geometry, the work area).
struct ScreenArea {
    QRect geometry;
    QRect available;
};

} // namespace

Q_DECLARE_METATYPE(QList<ScreenArea>)

// Where the notch, its open panel, its glow and the places that open it end up, over Qt's screens
// and the work areas desktops leave with bars along one edge or another, also when a bar comes or
// goes while the program runs.
class TestNotchPlacement : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ServiceFixture> f;
    std::unique_ptr<QtScreens> screens;
    std::unique_ptr<InteractionEngine> engine;
    std::unique_ptr<FakeDesktopWindows> desktop;
    std::unique_ptr<NotchWindowManager> manager;
    QPointer<NotchHalo> halo;

    // The offscreen platform's screens, the first one primary, then the work area of each.
    static bool configure(const QList<ScreenArea>& displays) {
        using SetConfiguration = void (*)(const QJsonObject&, QPlatformNativeInterface*);
        auto* nativeInterface = QGuiApplication::platformNativeInterface();
        const auto set = nativeInterface
                             ? reinterpret_cast<SetConfiguration>(
                                   nativeInterface->nativeResourceForIntegration("setConfiguration"))
                             : nullptr;
        if (!set)
            return false;
        QJsonArray list;
        for (int i = 0; i < displays.size(); ++i) {
            const QRect g = displays.at(i).geometry;
            list.append(QJsonObject{{"name", QStringLiteral("Screen%1").arg(i)},
                                    {"x", g.x()},
                                    {"y", g.y()},
                                    {"width", g.width()},
                                    {"height", g.height()},
                                    {"logicalDpi", 96},
                                    {"logicalBaseDpi", 96},
                                    {"dpr", 1}});
        }
        set(QJsonObject{{"screens", list}}, nativeInterface);
        return setWorkAreas(displays);
    }
    static bool setWorkAreas(const QList<ScreenArea>& displays) {
        const QList<QScreen*> all = QGuiApplication::screens();
        if (all.size() != displays.size())
            return false;
        for (int i = 0; i < displays.size(); ++i)
            QWindowSystemInterface::handleScreenGeometryChange(all.at(i), displays.at(i).geometry,
                                                               displays.at(i).available);
        QWindowSystemInterface::flushWindowSystemEvents();
        return QGuiApplication::screens().constFirst()->availableGeometry() ==
               displays.constFirst().available;
    }

    void build() {
        NotchRootView::Inputs inputs;
        inputs.interactionEngine = engine.get();
        inputs.makeHaloView = [this](QWidget* parent, std::function<bool()> notched) {
            halo = new NotchHalo(&f->accessibility, std::move(notched), parent);
            return halo.data();
        };
        manager = std::make_unique<NotchWindowManager>(f->services(), inputs, *screens, f->globalInput,
                                                       desktop.get());
        manager->setup();
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            QSKIP("plays with the offscreen platform's screens");
    }
    void init() {
        f = std::make_unique<ServiceFixture>();
        f->appState.setHoverToPeekEnabled(true);
        engine = std::make_unique<InteractionEngine>(f->appState, &f->clock);
        desktop = std::make_unique<FakeDesktopWindows>();
    }
    void cleanup() {
        manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        screens.reset();
        desktop.reset();
        engine.reset();
        f.reset();
    }

    void everythingHangsFromTheTopOfTheUsableScreen_data() {
        QTest::addColumn<QList<ScreenArea>>("displays");
        // Applied after the panel is up: a bar that comes, goes or grows while the program runs.
        QTest::addColumn<QList<ScreenArea>>("later");
        QTest::addColumn<QRect>("closed");
        QTest::addColumn<QRect>("open");
        // The desktop's own bar right above the notch (none: no bar), and the notch's top row.
        QTest::addColumn<QPoint>("onTheBar");
        QTest::addColumn<QPoint>("onTheNotch");

        const QRect hd(0, 0, 1920, 1080);
        const QRect side(1920, 0, 1280, 1024);
        const QList<ScreenArea> same;
        QTest::newRow("nothing reserved") << QList<ScreenArea>{{hd, hd}} << same << QRect(860, 0, 200, 32)
                                          << QRect(598, 0, 724, 388) << QPoint() << QPoint(960, 0);
        QTest::newRow("top bar") << QList<ScreenArea>{{hd, QRect(0, 32, 1920, 1048)}} << same
                                 << QRect(860, 32, 200, 32) << QRect(598, 32, 724, 388) << QPoint(960, 26)
                                 << QPoint(960, 32);
        // A dock along the left shrinks the work area from the left: the centre stays the screen's.
        QTest::newRow("left dock") << QList<ScreenArea>{{hd, QRect(64, 0, 1856, 1080)}} << same
                                   << QRect(860, 0, 200, 32) << QRect(598, 0, 724, 388) << QPoint()
                                   << QPoint(960, 0);
        QTest::newRow("left dock and top panel")
            << QList<ScreenArea>{{hd, QRect(64, 27, 1856, 1053)}} << same << QRect(860, 27, 200, 32)
            << QRect(598, 27, 724, 388) << QPoint(960, 20) << QPoint(960, 27);
        QTest::newRow("bottom panel")
            << QList<ScreenArea>{{hd, QRect(0, 0, 1920, 1032)}} << same << QRect(860, 0, 200, 32)
            << QRect(598, 0, 724, 388) << QPoint() << QPoint(960, 0);
        QTest::newRow("two screens, bar on the main one")
            << QList<ScreenArea>{{hd, QRect(0, 32, 1920, 1048)}, {side, side}} << same
            << QRect(860, 32, 200, 32) << QRect(598, 32, 724, 388) << QPoint(960, 20) << QPoint(960, 32);
        QTest::newRow("two screens, bar on the other one")
            << QList<ScreenArea>{{hd, hd}, {side, QRect(1920, 40, 1280, 984)}} << same
            << QRect(860, 0, 200, 32) << QRect(598, 0, 724, 388) << QPoint() << QPoint(960, 0);
        QTest::newRow("a top panel added while running")
            << QList<ScreenArea>{{hd, hd}} << QList<ScreenArea>{{hd, QRect(0, 48, 1920, 1032)}}
            << QRect(860, 48, 200, 32) << QRect(598, 48, 724, 388) << QPoint(960, 40) << QPoint(960, 48);
        QTest::newRow("the top panel moved to the bottom while running")
            << QList<ScreenArea>{{hd, QRect(0, 48, 1920, 1032)}}
            << QList<ScreenArea>{{hd, QRect(0, 0, 1920, 1032)}} << QRect(860, 0, 200, 32)
            << QRect(598, 0, 724, 388) << QPoint() << QPoint(960, 0);
        // A work area that misses the screen leaves no bar the height of the screen.
        QTest::newRow("work area beside the screen")
            << QList<ScreenArea>{{hd, QRect(1920, 0, 100, 100)}} << same << QRect(860, 0, 200, 32)
            << QRect(598, 0, 724, 388) << QPoint() << QPoint(960, 0);
    }
    void everythingHangsFromTheTopOfTheUsableScreen() {
        QFETCH(QList<ScreenArea>, displays);
        QFETCH(QList<ScreenArea>, later);
        QFETCH(QRect, closed);
        QFETCH(QRect, open);
        QFETCH(QPoint, onTheBar);
        QFETCH(QPoint, onTheNotch);
        QVERIFY(configure(displays));
        screens = std::make_unique<QtScreens>();
        build();
        if (!later.isEmpty()) {
            QVERIFY(setWorkAreas(later));
            QTRY_COMPARE(manager->panel()->geometry().top(), later.constFirst().available.top());
        }

        // The closed notch, with its glow around it stopping at the bar.
        QCOMPARE(manager->panel()->geometry(), closed);
        halo->setActive(ActiveHalo{QUuid::createUuid(), ActiveHalo::Kind::persistent, QColor(Qt::cyan),
                                   HaloSource::hooks, QDateTime::currentDateTimeUtc()});
        const QRect around = NotchHalo::frameAround(closed);
        const QRect glow = manager->haloWindow()->geometry();
        QCOMPARE(glow.bottom(), around.bottom());
        QCOMPARE(glow.top(), onTheBar.isNull() ? around.top() : closed.top());
        // The line is drawn where it would be without the cut.
        QCOMPARE(manager->haloWindow()->mapToGlobal(halo->geometry().topLeft()), around.topLeft());

        // Hovering: the notch's top counts, the bar above it does not; nor does a scroll there.
        GestureManager gestures(
            *engine, {}, {}, [] { return 6; }, *screens, &f->clock);
        QVERIFY(gestures.isInNotchZone(onTheNotch));
        if (!onTheBar.isNull()) {
            QVERIFY(!gestures.isInNotchZone(onTheBar));
            f->globalInput.movePointer(onTheBar);
            QCoreApplication::processEvents();
            QVERIFY(!manager->hoverRegionActive());
        }
        f->globalInput.movePointer(onTheNotch);
        QCoreApplication::processEvents();
        QVERIFY(manager->hoverRegionActive());

        // The open panel hangs from the same line; a click on the bar above it is a click outside.
        manager->applyMode(Mode::basic(), false);
        QCOMPARE(manager->panel()->geometry(), open);
        if (!onTheBar.isNull()) {
            engine->setLastOpenTrigger(InteractionEngine::InteractionTrigger::click);
            engine->setMode(Mode::basic());
            emit f->globalInput.mouseDownOutside(Qt::LeftButton, QPoint(open.left() + 40, open.top() - 2));
            QCoreApplication::processEvents();
            QCOMPARE(engine->mode(), Mode::hidden());
        }
    }
};

BRIMLARK_TEST_MAIN(TestNotchPlacement)
#include "tst_notchplacement.moc"
