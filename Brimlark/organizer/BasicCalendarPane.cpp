/*
 * Shows the next calendar event in the basic panel. texts turns the event and the current time
 * into four strings. rebuild drops the previous content widget and builds a new one from those
 * strings. It runs once in the constructor and again on each nextEventChanged. Open and join
 * buttons appear only when there is an event. They call the service through a guarded pointer and
 * report a failed opening on one shared problem line.
 */
#include "Brimlark/organizer/BasicCalendarPane.h"

#include "Brimlark/kit/BrimlarkCapsuleButton.h"
#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/kit/LineClampLabel.h"
#include "Brimlark/kit/PlainLabel.h"
#include "Brimlark/organizer/CalendarService.h"
#include "Brimlark/organizer/CalendarView.h"
#include "platform/Clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

BasicCalendarPane::BasicCalendarPane(CalendarService& calendar, QWidget* parent)
    : QWidget(parent), m_calendar(calendar) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_calendar, &CalendarService::nextEventChanged, this, &BasicCalendarPane::rebuild);
    rebuild();
}

BasicCalendarPane::Texts BasicCalendarPane::texts(const std::optional<CalendarItem>& event,
                                                  const QDateTime& now) {
    if (!event) {
        return {QStringLiteral("calendar"), QStringLiteral("no upcoming events"),
                QStringLiteral("your day is clear for now"), QString()};
    }
    Texts result;
    // Both ends are included: from the exact start to the exact end, the event reads "now".
    if (now >= event->startDate && now <= event->endDate) {
        result.label = QStringLiteral("now");
    } else {
        // Clamped at zero, so an event that has already ended reads "in 0 min" rather than a
        // negative count.
        const qint64 seconds = std::max<qint64>(now.secsTo(event->startDate), 0);
        const qint64 minutes = seconds / 60;
        // Up to 59 minutes the label counts minutes; above that it counts whole hours, rounded
        // down. Example: 3599 s gives "in 59 min"; 5400 s gives "in 1 hr".
        result.label = minutes <= 59 ? QStringLiteral("in %1 min").arg(minutes)
                                     : QStringLiteral("in %1 hr").arg(seconds / 3600);
    }
    result.title = event->title.toLower();
    // The day is clear only without an event: one without a place leaves the line out.
    result.subtitle = event->location.value_or(QString());
    result.time = CalendarView::timeText(*event);
    return result;
}

void BasicCalendarPane::rebuild() {
    if (m_content) {
        // Hidden at once so the old content is not drawn beside the new one before the event loop
        // deletes it.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    layout()->addWidget(m_content);
    const std::optional<CalendarItem> event = m_calendar.nextEvent();
    // The time comes from the service's clock, the same clock the service works with.
    const Texts shown = texts(event, m_calendar.clock().now());

    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* label = plainLabel(shown.label, BrimlarkTheme::monoFont(11, QFont::DemiBold),
                             BrimlarkTheme::warning(), m_content);
    label->setObjectName(QStringLiteral("label"));
    column->addWidget(label);
    auto* title = new LineClampLabel(shown.title, BrimlarkTheme::monoBold20(), BrimlarkTheme::textPrimary(),
                                     2, m_content);
    title->setObjectName(QStringLiteral("title"));
    column->addWidget(title);
    // An empty string leaves its line out: an event without a location gets no subtitle, and the
    // no-event state gets no time.
    if (!shown.subtitle.isEmpty()) {
        auto* subtitle = new LineClampLabel(shown.subtitle, BrimlarkTheme::monoRegular13(),
                                            BrimlarkTheme::textSecondary(), 2, m_content);
        subtitle->setObjectName(QStringLiteral("subtitle"));
        column->addWidget(subtitle);
    }
    if (!shown.time.isEmpty()) {
        // The theme's font is monospaced, digits included.
        auto* time =
            plainLabel(shown.time, BrimlarkTheme::monoRegular10(), BrimlarkTheme::textTertiary(), m_content);
        time->setObjectName(QStringLiteral("time"));
        column->addWidget(time);
    }
    // Buttons appear only for a real event; the no-event state shows text alone.
    if (event) {
        auto* buttons = new QHBoxLayout();
        buttons->setSpacing(8);
        buttons->setContentsMargins(0, 2, 0, 0);
        // QPointer becomes null if the service is destroyed, and item is a copy. A later click
        // therefore acts on the event that was shown, or does nothing.
        QPointer<CalendarService> service(&m_calendar);
        const CalendarItem item = *event;
        auto* open =
            new BrimlarkCapsuleButton(QStringLiteral("open"), {BrimlarkTheme::warning(), false, 0.55, 10, 5},
                                      BrimlarkTheme::monoMedium13(), m_content);
        // Said under the buttons when nothing opened; gone when the next event changes.
        QLabel* problem = CalendarView::openProblemLine(m_content);
        // m_content is the context object, so the connection ends when a later rebuild deletes
        // this content.
        connect(open, &QAbstractButton::clicked, m_content, [service, item, problem] {
            if (service)
                CalendarView::tellOpening(problem, service->openInCalendar(item),
                                          QStringLiteral("no application opens calendar files"));
        });
        buttons->addWidget(open);
        // join is offered only for an event with a conference URL. Both buttons report into the
        // same problem line.
        if (item.conferenceURL) {
            auto* join = new BrimlarkCapsuleButton(QStringLiteral("join"),
                                                   {BrimlarkTheme::accent(), false, 0.55, 10, 5},
                                                   BrimlarkTheme::monoMedium13(), m_content);
            connect(join, &QAbstractButton::clicked, m_content, [service, item, problem] {
                if (service)
                    CalendarView::tellOpening(problem, service->join(item),
                                              QStringLiteral("no application opens links"));
            });
            buttons->addWidget(join);
        }
        buttons->addStretch(1);
        column->addLayout(buttons);
        // The problem line sits under the button row.
        column->addWidget(problem);
    }
    // The stretch keeps the content at the top, and the spacing after it leaves 8 points below.
    column->addStretch(1);
    column->addSpacing(8);
}
