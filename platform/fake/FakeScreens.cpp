/*
 * Holds the screens a test sets and answers the main and deepest screen by their indexes into that
 * list; notchedLaptop() and plain() build descriptions to pass in.
 */
#include "platform/fake/FakeScreens.h"

void FakeScreens::setScreens(const QList<ScreenDescription>& screens, int mainIndex, int deepestIndex) {
    m_screens = screens;
    m_mainIndex = mainIndex;
    m_deepestIndex = deepestIndex;
    // Emitted only after the list and both indexes are set, so a slot sees them consistent.
    emit screensChanged();
}

std::optional<ScreenDescription> FakeScreens::pick(int index) const {
    // -1, or any index past the end (0 on an empty list), gives no screen.
    if (index < 0 || index >= m_screens.size())
        return std::nullopt;
    return m_screens.at(index);
}

ScreenDescription FakeScreens::notchedLaptop(const QString& name) {
    ScreenDescription screen;
    screen.name = name;
    screen.frame = QRect(0, 0, 1512, 982);
    screen.topSafeAreaInset = 32;
    // 663.5 + 663.5 + the 185-wide notch = 1512, the frame's width.
    screen.auxiliaryTopLeftWidth = 663.5;
    screen.auxiliaryTopRightWidth = 663.5;
    return screen;
}

ScreenDescription FakeScreens::plain(const QString& name, const QRect& frame, int topReserved) {
    ScreenDescription screen;
    screen.name = name;
    screen.frame = frame;
    screen.topReserved = topReserved;
    return screen;
}
