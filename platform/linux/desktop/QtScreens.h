#pragma once

#include "platform/Screens.h"

class QScreen;
class X11WorkAreas;

// Screens over QGuiApplication's screen list. Linux displays have no notch: every inset is 0.
// The strip reserved at a screen's top is where its available geometry begins below its top edge;
// on X11 the window manager's work area is read as well (X11WorkAreas), since Qt leaves it out of
// the available geometry once there are two screens. A change of either counts as a change of the
// screens.
// No QScreen is kept: descriptions are built on demand from the screens Qt lists at that moment,
// so a screen that was unplugged is never touched again. screensChanged() is emitted once per
// burst of Qt's screen signals (added, removed, primary changed, geometry changed), on a later
// pass of the event loop, after Qt has finished removing a screen and moving its windows.
class QtScreens final : public Screens {
    Q_OBJECT
public:
    explicit QtScreens(QObject* parent = nullptr);
    ~QtScreens() override;

    QList<ScreenDescription> screens() const override;
    std::optional<ScreenDescription> mainScreen() const override;
    std::optional<ScreenDescription> deepestScreen() const override;

    // An empty description for a null screen. `workAreas` may be null (Qt's available geometry alone).
    static ScreenDescription describe(const QScreen* screen, const X11WorkAreas* workAreas = nullptr);

private:
    void watch(QScreen* screen);
    void scheduleChanged();

    bool m_changePending = false;
    X11WorkAreas* m_workAreas = nullptr;
};
