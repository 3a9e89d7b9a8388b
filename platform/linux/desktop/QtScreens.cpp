#include "platform/linux/desktop/QtScreens.h"

#include "platform/linux/x11/X11WorkAreas.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// What the available geometry leaves out at the top of the screen: only the top edge counts, so a
// dock along the left or the bottom moves nothing.
int reservedByAvailableGeometry(const QScreen* screen) {
    const QRect frame = screen->geometry();
    const QRect available = screen->availableGeometry();
    if (available.isEmpty() || !available.intersects(frame))
        return 0;
    const int reserved = available.top() - frame.top();
    return reserved > 0 && reserved < frame.height() ? reserved : 0;
}

int reservedByWorkArea(const QScreen* screen, const X11WorkAreas* workAreas) {
    if (!workAreas || !workAreas->published())
        return 0;
    // The work area is in the root window's pixels; the screen's geometry in Qt's logical ones.
    const double ratio = std::max(screen->devicePixelRatio(), 1.0);
    const QRect frame = screen->geometry();
    const QRect native(QPoint(static_cast<int>(std::lround(frame.x() * ratio)),
                              static_cast<int>(std::lround(frame.y() * ratio))),
                       QSize(static_cast<int>(std::lround(frame.width() * ratio)),
                             static_cast<int>(std::lround(frame.height() * ratio))));
    return static_cast<int>(std::ceil(workAreas->topReserved(native) / ratio));
}

} // namespace

QtScreens::QtScreens(QObject* parent) : Screens(parent) {
    if (!qGuiApp)
        return; // no application, no screens: every query answers empty
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        scheduleChanged();
    });
    // The removed screen is only announced; nothing here reads it.
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this](QScreen*) { scheduleChanged(); });
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this](QScreen*) { scheduleChanged(); });
    const auto all = QGuiApplication::screens();
    for (QScreen* screen : all)
        watch(screen);
    auto* workAreas = new X11WorkAreas(this);
    if (workAreas->isActive()) {
        m_workAreas = workAreas;
        connect(m_workAreas, &X11WorkAreas::changed, this, &QtScreens::scheduleChanged);
    } else {
        delete workAreas;
    }
}

QtScreens::~QtScreens() = default;

void QtScreens::watch(QScreen* screen) {
    // The connection ends with the screen.
    connect(screen, &QScreen::geometryChanged, this, &QtScreens::scheduleChanged);
    // A panel appearing, moving or changing its size.
    connect(screen, &QScreen::availableGeometryChanged, this, &QtScreens::scheduleChanged);
}

void QtScreens::scheduleChanged() {
    if (m_changePending)
        return;
    m_changePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_changePending = false;
            emit screensChanged();
        },
        Qt::QueuedConnection);
}

ScreenDescription QtScreens::describe(const QScreen* screen, const X11WorkAreas* workAreas) {
    ScreenDescription description;
    if (!screen)
        return description;
    description.name = screen->name();
    description.frame = screen->geometry();
    // With one screen both say the same; with two only the work area knows.
    description.topReserved =
        std::max(reservedByAvailableGeometry(screen), reservedByWorkArea(screen, workAreas));
    return description;
}

QList<ScreenDescription> QtScreens::screens() const {
    QList<ScreenDescription> result;
    const auto all = QGuiApplication::screens();
    for (const QScreen* screen : all)
        result.append(describe(screen, m_workAreas));
    return result;
}

std::optional<ScreenDescription> QtScreens::mainScreen() const {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return describe(screen, m_workAreas);
    return std::nullopt;
}

std::optional<ScreenDescription> QtScreens::deepestScreen() const {
    const QScreen* deepest = nullptr;
    const auto all = QGuiApplication::screens();
    for (const QScreen* screen : all) {
        if (!deepest || screen->depth() > deepest->depth())
            deepest = screen;
    }
    if (deepest)
        return describe(deepest, m_workAreas);
    return std::nullopt;
}
