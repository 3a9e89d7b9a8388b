/*
 * Keeps the panel's mode (hidden, peek, basic, or advanced on a page) and moves it in answer to
 * triggers, hover reports and page steps. Every change goes through setMode, which ignores a
 * repeat, emits modeChanged with the old mode, stores the page of an advanced mode in AppState and
 * stops both timers. open picks the target from the trigger and the stored default open mode.
 * Hover reports from two watchers feed a delayed opening while hidden, which opens basic only if
 * the panel is still hidden when it fires.
 */
#include "Brimlark/core/InteractionEngine.h"

#include "Brimlark/core/AdvancedPage.h"
#include "Brimlark/core/AppState.h"
#include "Brimlark/core/Logging.h"

#include <cmath>

QString InteractionEngine::Mode::toString() const {
    switch (m_kind) {
    case Kind::advanced:
        return QStringLiteral("advanced(page: %1)").arg(m_page);
    case Kind::hidden:
        return QStringLiteral("hidden");
    case Kind::peek:
        return QStringLiteral("peek");
    case Kind::basic:
        return QStringLiteral("basic");
    }
    return {};
}

InteractionEngine::InteractionEngine(AppState& appState, Clock* clock, QObject* parent)
    : QObject(parent), m_appState(appState), m_hideAfterPeekTimer(clock->createTimer(this)),
      m_hoverActivationTimer(clock->createTimer(this)) {
    connect(m_hoverActivationTimer, &ClockTimer::timeout, this, [this] {
        // A timeout that lands after the panel opened some other way does nothing.
        if (m_mode != Mode::hidden())
            return;
        m_lastOpenTrigger = InteractionTrigger::hover;
        setMode(Mode::basic());
    });
}

void InteractionEngine::setMode(const Mode& mode) {
    if (mode == m_mode)
        return;
    const Mode previous = m_mode;
    qCDebug(lcInteraction, "mode %s → %s", qUtf8Printable(previous.toString()),
            qUtf8Printable(mode.toString()));
    m_mode = mode;
    emit modeChanged(m_mode, previous);
    // Stored so lastAdvancedMode returns to this page.
    if (m_mode.isAdvanced())
        m_appState.setLastAdvancedPage(m_mode.page());
    // Any change ends a pending peek hide and a pending hover opening, so neither acts on the new
    // mode.
    cancelHideAfterPeek();
    m_hoverActivationTimer->stop();
}

InteractionEngine::Mode InteractionEngine::lastAdvancedMode() const {
    return Mode::advanced(AdvancedPages::normalizedPage(m_appState.lastAdvancedPage()));
}

InteractionEngine::Mode InteractionEngine::targetMode(InteractionTrigger trigger) const {
    switch (trigger) {
    case InteractionTrigger::hover:
        return Mode::basic();
    case InteractionTrigger::click:
    case InteractionTrigger::shortcut:
        // Click and shortcut follow the default open mode; a gesture always goes to the last
        // advanced page.
        return m_appState.defaultOpenMode() == AppState::DefaultOpenMode::advanced ? lastAdvancedMode()
                                                                                   : Mode::basic();
    case InteractionTrigger::gesture:
        return lastAdvancedMode();
    }
    return Mode::basic();
}

void InteractionEngine::open(InteractionTrigger trigger) {
    const Mode target = targetMode(trigger);
    // A non-hover open of the mode already shown closes: a click while basic, with basic as the
    // default, hides the panel.
    if (trigger != InteractionTrigger::hover && m_mode == target) {
        close();
        return;
    }
    m_lastOpenTrigger = trigger;
    setMode(target);
}

void InteractionEngine::close() {
    m_lastOpenTrigger.reset();
    // A close also lifts the hold on hover opening.
    m_suppressHoverActivationUntilExit = false;
    setMode(Mode::hidden());
}

void InteractionEngine::hover(bool inside, HoverWatcher watcher) {
    m_insideFor[static_cast<int>(watcher)] = inside;
    // One watcher losing the pointer while the other still has it is no exit: a close that holds
    // the hover opening back must not be undone by the panel shrinking away from a resting pointer.
    const bool gone = !m_insideFor[0] && !m_insideFor[1];
    switch (m_mode.kind()) {
    case Mode::Kind::hidden:
        if (inside) {
            if (!m_suppressHoverActivationUntilExit)
                scheduleHoverActivation();
        } else if (gone) {
            m_hoverActivationTimer->stop();
            // A report from a window that moved or changed under a resting pointer is no leaving.
            if (!m_suppressHoverActivationUntilExit || !m_pointerStays || !m_pointerStays())
                m_suppressHoverActivationUntilExit = false;
        }
        break;
    case Mode::Kind::basic:
        // Hover reports matter only while basic was opened by hover: coming back cancels a pending
        // hide, and leaving both watchers lifts the hold.
        if (m_lastOpenTrigger == InteractionTrigger::hover) {
            if (inside)
                cancelHideAfterPeek();
            else if (gone)
                m_suppressHoverActivationUntilExit = false;
        }
        break;
    case Mode::Kind::peek:
    case Mode::Kind::advanced:
        break;
    }
}

void InteractionEngine::cancelHoverActivation() {
    m_hoverActivationTimer->stop();
}

double InteractionEngine::clampedHoverDelay() const {
    const double stored = m_appState.hoverPeekDelay();
    if (!std::isfinite(stored))
        return 0.1;
    // Seconds clamped to 0.1–0.5, and 0.1 for NaN or infinity: 0.05 gives 0.1, 0.3 gives 300 ms, 2
    // gives 500 ms.
    return std::max(std::min(stored, 0.5), 0.1);
}

void InteractionEngine::scheduleHoverActivation() {
    // Restarted, so each entry waits the full delay.
    m_hoverActivationTimer->stop();
    m_hoverActivationTimer->start(std::chrono::milliseconds(std::llround(clampedHoverDelay() * 1000.0)));
}

void InteractionEngine::cancelHideAfterPeek() {
    m_hideAfterPeekTimer->stop();
}

void InteractionEngine::previousPage(int pageCount) {
    if (!m_mode.isAdvanced() || pageCount < 1)
        return;
    // Brings any page into range first: page −1 with 4 pages becomes 3, and stepping back from 0
    // wraps to 3.
    const int page = (m_mode.page() % pageCount + pageCount) % pageCount;
    setMode(Mode::advanced((page - 1 + pageCount) % pageCount));
}

void InteractionEngine::nextPage(int pageCount) {
    if (!m_mode.isAdvanced() || pageCount < 1)
        return;
    const int page = (m_mode.page() % pageCount + pageCount) % pageCount;
    // Stepping forward from the last page wraps: page 3 of 4 goes to 0.
    setMode(Mode::advanced((page + 1) % pageCount));
}
