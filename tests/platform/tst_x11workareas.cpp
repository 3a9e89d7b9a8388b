#include "platform/linux/desktop/QtScreens.h"
#include "platform/linux/x11/X11WorkAreas.h"
#include "tests/support/RequiredServers.h"
#include "tests/support/TestMain.h"
#include "tests/support/X11Desktop.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>

#include <array>
#include <cstring>

Q_DECLARE_METATYPE(std::optional<QRect>)

// The strip a desktop keeps at the top of each screen, as the window manager publishes it: the rule
// over what was read, and a real window manager's `_NET_WORKAREA` beside a dock that holds a strut.
class TestX11WorkAreas : public QObject {
    Q_OBJECT
private:
    // Maps a dock of the test's own along the top (or, with `bottom`, the bottom) edge of the root
    // window, `thickness` high, reserving that strip through _NET_WM_STRUT_PARTIAL.
    static xcb_window_t mapDock(X11Desktop& x, int width, int height, int thickness, bool bottom) {
        xcb_connection_t* c = x.connection();
        const xcb_window_t dock = xcb_generate_id(c);
        const int y = bottom ? height - thickness : 0;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, dock, x.root(), 0, static_cast<int16_t>(y),
                          static_cast<uint16_t>(width), static_cast<uint16_t>(thickness), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t type = x.atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, dock, x.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32,
                            1, &type);
        setStrut(x, dock, width, thickness, bottom);
        xcb_map_window(c, dock);
        xcb_flush(c);
        return dock;
    }
    static void setStrut(X11Desktop& x, xcb_window_t dock, int width, int thickness, bool bottom) {
        // left, right, top, bottom, then the start and end of each: left_y, right_y, top_x, bottom_x.
        quint32 strut[12] = {};
        strut[bottom ? 3 : 2] = quint32(thickness);
        strut[bottom ? 10 : 8] = 0;
        strut[bottom ? 11 : 9] = quint32(width - 1);
        xcb_change_property(x.connection(), XCB_PROP_MODE_REPLACE, dock, x.atom("_NET_WM_STRUT_PARTIAL"),
                            XCB_ATOM_CARDINAL, 32, 12, strut);
        xcb_flush(x.connection());
    }

private slots:
    void topReservedRule_data() {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QList<QRect>>("monitors");
        QTest::addColumn<std::optional<QRect>>("desktop");
        QTest::addColumn<QList<QRect>>("struts");
        QTest::addColumn<int>("reserved");

        const QRect left(0, 0, 1920, 1080);
        const QRect right(1920, 0, 1280, 1024);
        const std::optional<QRect> none;
        QTest::newRow("nothing published") << left << QList<QRect>() << none << QList<QRect>() << 0;
        QTest::newRow("top panel") << left << QList<QRect>() << std::optional(QRect(0, 27, 1920, 1053))
                                   << QList<QRect>() << 27;
        QTest::newRow("left and bottom panels")
            << left << QList<QRect>() << std::optional(QRect(48, 0, 1872, 1040)) << QList<QRect>() << 0;
        // One rectangle over both screens and no strut to say where: its top counts on each.
        QTest::newRow("desktop-wide area, first screen")
            << left << QList<QRect>() << std::optional(QRect(0, 32, 3200, 992)) << QList<QRect>() << 32;
        QTest::newRow("desktop-wide area, second screen")
            << right << QList<QRect>() << std::optional(QRect(0, 32, 3200, 992)) << QList<QRect>() << 32;
        // Per monitor: the bar of one screen is not the other's.
        QTest::newRow("per monitor, the bar's screen")
            << left << QList{QRect(0, 32, 1920, 1048), right} << std::optional(QRect(0, 32, 3200, 992))
            << QList<QRect>() << 32;
        QTest::newRow("per monitor, the other screen")
            << right << QList{QRect(0, 32, 1920, 1048), right} << std::optional(QRect(0, 32, 3200, 992))
            << QList<QRect>() << 0;
        QTest::newRow("screen below the bar's screen")
            << QRect(0, 1080, 1920, 1080) << QList<QRect>() << std::optional(QRect(0, 32, 1920, 2128))
            << QList<QRect>() << 0;
        QTest::newRow("area missing the screen")
            << right << QList<QRect>() << std::optional(QRect(0, 32, 1920, 1048)) << QList<QRect>() << 0;
        // Struts along the top say which screens the desktop-wide strip is on.
        const std::optional<QRect> spanning(QRect(0, 40, 3200, 984));
        const QList<QRect> leftPanel{QRect(0, 0, 1920, 40)};
        QTest::newRow("strut over the first screen, first screen")
            << left << QList<QRect>() << spanning << leftPanel << 40;
        QTest::newRow("strut over the first screen, second screen")
            << right << QList<QRect>() << spanning << leftPanel << 0;
        QTest::newRow("strut over both screens")
            << right << QList<QRect>() << spanning << QList<QRect>{QRect(0, 0, 3200, 40)} << 40;
        QTest::newRow("strut the manager leaves out")
            << left << QList<QRect>() << std::optional(QRect(0, 0, 3200, 1024)) << leftPanel << 0;
        QTest::newRow("area starting below the screen")
            << left << QList<QRect>() << std::optional(QRect(0, 1200, 1920, 100)) << QList<QRect>() << 0;
    }
    void topReservedRule() {
        QFETCH(QRect, screen);
        QFETCH(QList<QRect>, monitors);
        QFETCH(std::optional<QRect>, desktop);
        QFETCH(QList<QRect>, struts);
        QFETCH(int, reserved);
        QCOMPARE(X11WorkAreas::topReservedOf(screen, monitors, desktop, struts), reserved);
    }

    // Openbox computes the work area from the dock's strut; the screen's description follows it as
    // the dock's strut changes, and forgets it when the dock goes.
    void readsTheWorkAreaBesideADock() {
        BRIMLARK_REQUIRE_SERVER(X11Desktop::available(), X11Desktop::server);
        BRIMLARK_REQUIRE_SERVER(X11Desktop::installed(QStringLiteral("openbox")),
                                "the window manager openbox (scripts/install-deps.sh)");
        X11Desktop x;
        QVERIFY(x.connected());
        QVERIFY2(x.startWindowManager(), qPrintable(x.error()));
        const QRect frame = QGuiApplication::primaryScreen()->geometry();
        QtScreens screens;
        const auto reserved = [&] { return screens.mainScreen().value_or(ScreenDescription()).topReserved; };
        QCOMPARE(reserved(), 0);
        QSignalSpy changed(&screens, &Screens::screensChanged);
        // The window manager's own word, beside what Qt makes of it for one screen.
        X11WorkAreas areas;
        QVERIFY(areas.isActive());
        QSignalSpy areasChanged(&areas, &X11WorkAreas::changed);

        const xcb_window_t dock = mapDock(x, frame.width(), frame.height(), 40, false);
        QTRY_COMPARE_WITH_TIMEOUT(x.property(x.root(), "_NET_WORKAREA").value(1), 40u, X11Desktop::timeoutMs);
        QTRY_VERIFY(!changed.isEmpty());
        QTRY_COMPARE(reserved(), 40);
        QTRY_VERIFY(!areasChanged.isEmpty());
        QCOMPARE(areas.topReserved(frame), 40);

        // The panel grows.
        setStrut(x, dock, frame.width(), 56, false);
        QTRY_COMPARE_WITH_TIMEOUT(reserved(), 56, X11Desktop::timeoutMs);

        // Moved to the bottom edge: nothing is reserved at the top any more.
        xcb_configure_window(x.connection(), dock, XCB_CONFIG_WINDOW_Y,
                             std::array<quint32, 1>{quint32(frame.height() - 56)}.data());
        setStrut(x, dock, frame.width(), 56, true);
        QTRY_COMPARE_WITH_TIMEOUT(reserved(), 0, X11Desktop::timeoutMs);
        QCOMPARE(x.property(x.root(), "_NET_WORKAREA").value(3), quint32(frame.height() - 56));

        // Back at the top, then gone.
        setStrut(x, dock, frame.width(), 30, false);
        QTRY_COMPARE_WITH_TIMEOUT(reserved(), 30, X11Desktop::timeoutMs);
        xcb_destroy_window(x.connection(), dock);
        xcb_flush(x.connection());
        QTRY_COMPARE_WITH_TIMEOUT(reserved(), 0, X11Desktop::timeoutMs);
    }
};

BRIMLARK_TEST_MAIN(TestX11WorkAreas)
#include "tst_x11workareas.moc"
