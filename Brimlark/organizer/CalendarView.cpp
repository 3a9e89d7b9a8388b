/*
 * Shows the calendar page as one content widget that is rebuilt whole. It picks a layout from the
 * calendar permission and today's events, then schedules the old content for deletion. rebuild()
 * builds the new content, arms a timer for the next event end, and asks the service for fresh data
 * when a layout with access first appears. Service signals, calendar permission changes and that
 * timer all lead back to rebuild(). Clicks on cards and rows go to the service's openInCalendar or
 * join, and a hidden warning line shows any failure. The click lambdas hold a QPointer to the
 * service and do nothing once it is gone.
 */
#include "Brimlark/organizer/CalendarView.h"

#include "Brimlark/core/ClockText.h"
#include "Brimlark/core/PermissionsCoordinator.h"
#include "Brimlark/kit/BrimlarkCapsuleButton.h"
#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/kit/ColorBlend.h"
#include "Brimlark/kit/LineClampLabel.h"
#include "Brimlark/kit/PermissionDeniedView.h"
#include "Brimlark/kit/PlainLabel.h"
#include "Brimlark/kit/SymbolIcon.h"
#include "Brimlark/organizer/CalendarService.h"
#include "platform/Clock.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The 6-point dot of an event's calendar colour.
class CalendarDot : public QWidget {
public:
    // The fixed 6×6 size keeps layouts from stretching the dot, and paintEvent fills that whole
    // rect with one ellipse.
    CalendarDot(const QColor& color, QWidget* parent) : QWidget(parent), m_color(color) {
        setFixedSize(6, 6);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(rect());
    }

private:
    QColor m_color;
};

// A row of the day's list: a plain button whose content is child widgets.
class EventRow : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;
    // The row's size comes entirely from its child layout; a row without a layout reports an
    // invalid size.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }

protected:
    // Draws nothing itself, so only the child widgets show: no frame, fill or pressed look.
    void paintEvent(QPaintEvent*) override {}
};

// The row's "join": a text that opens the meeting link, where the rest of the row opens the
// calendar.
class JoinMark : public QAbstractButton {
public:
    explicit JoinMark(QWidget* parent) : QAbstractButton(parent) {
        setText(QStringLiteral("join"));
        setAccessibleName(QStringLiteral("join"));
        setFont(BrimlarkTheme::monoMedium10());
        setCursor(Qt::PointingHandCursor);
    }
    // Exactly the text's extent in its font, with no padding, so the mark sits in the row like a
    // word.
    QSize sizeHint() const override { return fontMetrics().size(Qt::TextSingleLine, text()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(BrimlarkTheme::accent());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The open and join pills share this style; only the tint and title differ.
BrimlarkCapsuleButton* pillButton(const QString& title, const QColor& tint, QWidget* parent) {
    return new BrimlarkCapsuleButton(title, {tint, false, 0.55, 10, 5}, BrimlarkTheme::monoMedium13(),
                                     parent);
}

} // namespace

CalendarView::CalendarView(CalendarService& service, PermissionsCoordinator& permissions, QWidget* parent)
    : QWidget(parent), m_service(service), m_permissions(permissions) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The timer comes from the service's clock, the same clock scheduleNextEnd reads now() from,
    // so both agree on time.
    m_endTimer = m_service.clock().createTimer(this);
    connect(m_endTimer, &ClockTimer::timeout, this, &CalendarView::rebuild);
    connect(&m_service, &CalendarService::todaysEventsChanged, this, &CalendarView::rebuild);
    connect(&m_service, &CalendarService::nextEventChanged, this, &CalendarView::rebuild);
    connect(&m_service, &CalendarService::unreadableFilesChanged, this, &CalendarView::rebuild);
    // Changes to other permissions leave this page as it is.
    connect(&m_permissions, &PermissionsCoordinator::stateChanged, this,
            [this](PermissionsCoordinator::Permission permission) {
                if (permission == PermissionsCoordinator::Permission::calendar)
                    rebuild();
            });
    // The first build happens at once. m_built is still false, so it counts as the layout
    // appearing.
    rebuild();
}

// Integer division truncates: 90 s gives "in 1 min", 119 s also gives "in 1 min", and 7199 s gives
// "in 1 hr". Once the end has passed, seconds is negative and falls in the first branch, where it
// is clamped to "in 0 sec".
QString CalendarView::countdownText(const CalendarItem& item, const QDateTime& now) {
    if (now >= item.startDate && now <= item.endDate)
        return QStringLiteral("happening now");
    const qint64 seconds = now.secsTo(item.startDate);
    qint64 value = 0;
    QString unit;
    if (seconds < 60) {
        value = std::max<qint64>(seconds, 0);
        unit = QStringLiteral("sec");
    } else if (seconds < 3600) {
        value = seconds / 60;
        unit = QStringLiteral("min");
    } else if (seconds < 86400) {
        value = seconds / 3600;
        // Only hours and days take a plural; "sec" and "min" stay the same for any count.
        unit = value == 1 ? QStringLiteral("hr") : QStringLiteral("hrs");
    } else {
        value = seconds / 86400;
        unit = value == 1 ? QStringLiteral("day") : QStringLiteral("days");
    }
    return QStringLiteral("in %1 %2").arg(value).arg(unit);
}

QString CalendarView::timeText(const CalendarItem& item) {
    if (item.isAllDay)
        return QStringLiteral("all day");
    // Both ends are converted to local time before formatting. All-day events returned earlier,
    // without times.
    return ClockText::time(item.startDate.toLocalTime().time()) + QStringLiteral(" \u2013 ") +
           ClockText::time(item.endDate.toLocalTime().time());
}

// The line starts hidden so it takes no room until an opening fails. Its object name lets it be
// found by name.
QLabel* CalendarView::openProblemLine(QWidget* parent) {
    auto* problem = plainLabel(QString(), BrimlarkTheme::monoRegular10(), BrimlarkTheme::warning(), parent);
    problem->setObjectName(QStringLiteral("openProblem"));
    problem->setWordWrap(true);
    problem->hide();
    return problem;
}

// The caller's noApplication text is shown only for Opening::noApplication; any other failure
// shows the generic line.
void CalendarView::tellOpening(QLabel* line, CalendarService::Opening opening, const QString& noApplication) {
    if (opening == CalendarService::Opening::opened) {
        line->hide();
        return;
    }
    line->setText(opening == CalendarService::Opening::noApplication
                      ? noApplication
                      : QStringLiteral("the calendar application did not start"));
    line->show();
}

void CalendarView::refreshSoon() {
    // As a task of its own, after the layout is on screen.
    QPointer<CalendarView> self(this);
    // A zero-delay single shot runs on a later turn of the event loop. The lambda checks that the
    // view still exists before it calls refresh.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->m_service.refresh();
    });
}

void CalendarView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The permission layout has no access to refresh with, so showing it asks for nothing.
    if (m_layout != Layout::permission)
        refreshSoon();
}

void CalendarView::rebuild() {
    // Permission is checked first, so an empty day without access still shows the permission card.
    Layout next = Layout::events;
    if (m_permissions.calendar() != PermissionsCoordinator::State::granted)
        next = Layout::permission;
    else if (m_service.todaysEvents().isEmpty())
        next = Layout::empty;

    // The old content may be running the click that led here: it goes on a later turn.
    if (m_content) {
        // Hiding now makes the old content vanish at once, even though it is deleted only on a
        // later turn.
        m_content->hide();
        m_content->deleteLater();
    }
    QWidget* content = nullptr;
    switch (next) {
    case Layout::permission: {
        // The "allow" callback may run after this content or view has been rebuilt away. It
        // therefore holds a guarded service pointer and the coordinator's address, not this view.
        QPointer<CalendarService> service(&m_service);
        PermissionsCoordinator* permissions = &m_permissions;
        content = new PermissionDeniedView(
            PermissionsCoordinator::Permission::calendar,
            [service, permissions] {
                // The service is refreshed whatever state the request ends in, as long as the
                // service still exists.
                permissions->requestCalendar([service](PermissionsCoordinator::State) {
                    if (service)
                        service->refresh();
                });
            },
            &m_permissions, this);
        break;
    }
    case Layout::empty:
        content = buildEmpty();
        break;
    case Layout::events:
        content = buildEvents();
        break;
    }
    // m_content is still valid here, because deleteLater has not run yet; removing it keeps it out
    // of the layout's items.
    if (m_content)
        layout()->removeWidget(m_content);
    m_content = content;
    layout()->addWidget(content);
    // A rebuild into the same layout does not count as appearing. Otherwise each refresh would
    // signal todaysEventsChanged, that would rebuild, and the rebuild would refresh again.
    const bool appeared = !m_built || next != m_layout;
    m_layout = next;
    // scheduleNextEnd reads m_layout, so it must run after m_layout is updated.
    scheduleNextEnd();
    m_built = true;
    // A layout with access that comes on screen asks for fresh data.
    if (appeared && next != Layout::permission && isVisible())
        refreshSoon();
}

void CalendarView::scheduleNextEnd() {
    // The rows are drawn for the moment of the rebuild; the next one to end redraws them.
    const QDateTime now = m_service.clock().now();
    std::optional<QDateTime> soonest;
    if (m_layout == Layout::events) {
        for (const CalendarItem& item : m_service.todaysEvents()) {
            // Ends already in the past are skipped. An end exactly at now still counts and arms
            // the timer for 1 ms.
            if (item.endDate >= now && (!soonest || item.endDate < *soonest))
                soonest = item.endDate;
        }
    }
    if (!soonest) {
        m_endTimer->stop();
        return;
    }
    // Just past the end, when the event counts as over. An end days away (an event over several
    // days) is looked at again within the hour: a timer takes no more than some 24 days, and a
    // longer wait would wrap to none.
    constexpr qint64 hour = 3600 * 1000;
    // For example, an end 90 s away arms the timer for 90001 ms. An end three days away is capped
    // at 3600000 ms, and the rebuild that follows schedules again from the new now.
    m_endTimer->start(std::chrono::milliseconds(std::min(now.msecsTo(*soonest) + 1, hour)));
}

QWidget* CalendarView::buildEmpty() {
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(8);
    layout->addStretch(1);
    auto* icon = new QLabel(box);
    // The icon is rendered at the widget's device pixel ratio so it stays sharp on high-density
    // screens.
    icon->setPixmap(symbolPixmap(QStringLiteral("calendar.badge.checkmark"), BrimlarkTheme::warning(),
                                 QSize(34, 34), devicePixelRatioF()));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = plainLabel(QStringLiteral("no events today"), BrimlarkTheme::monoSemibold13(),
                             BrimlarkTheme::textPrimary(), box);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    auto* subtitle = plainLabel(QStringLiteral("your day is clear for now"), BrimlarkTheme::monoRegular12(),
                                BrimlarkTheme::textSecondary(), box);
    layout->addWidget(subtitle, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // The notice goes after the second stretch, so it sits at the bottom below the centered
    // message.
    if (QWidget* notice = buildUnreadableNotice(box))
        layout->addWidget(notice);
    return box;
}

QWidget* CalendarView::buildEvents() {
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (const std::optional<CalendarItem>& next = m_service.nextEvent())
        layout->addWidget(buildNextCard(*next));
    layout->addWidget(plainLabel(QStringLiteral("today"), BrimlarkTheme::monoSemibold11(),
                                 BrimlarkTheme::textSecondary(), box));

    auto* scroll = new QScrollArea(box);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Making the widget resizable makes the list follow the viewport's width, so rows never need
    // horizontal scrolling.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    for (const CalendarItem& item : m_service.todaysEvents())
        rows->addWidget(buildRow(item));
    // The trailing stretch keeps the rows packed at the top when they don't fill the area.
    rows->addStretch(1);
    scroll->setWidget(list);
    // The panel shows through; setWidget() turned the fill on.
    list->setAutoFillBackground(false);
    // Stretch factor 1 gives the list all the height the card, heading and notice leave over.
    layout->addWidget(scroll, 1);
    if (QWidget* notice = buildUnreadableNotice(box))
        layout->addWidget(notice);
    return box;
}

QWidget* CalendarView::buildUnreadableNotice(QWidget* parent) {
    const QList<EventStore::UnreadableFile>& files = m_service.unreadableFiles();
    if (files.isEmpty())
        return nullptr;
    // One line per calendar, in the store's order, naming its files below; the reasons are in the
    // tooltip.
    QStringList calendars;
    // QHash keeps no order, so the calendars list records first appearances. For example, files in
    // work, home, work give the line "2 files in work…" before "1 file in home…".
    QHash<QString, QList<EventStore::UnreadableFile>> byCalendar;
    for (const EventStore::UnreadableFile& file : files) {
        if (!byCalendar.contains(file.calendarTitle))
            calendars.append(file.calendarTitle);
        byCalendar[file.calendarTitle].append(file);
    }
    auto* notice = new QWidget(parent);
    notice->setObjectName(QStringLiteral("unreadableFiles"));
    auto* lines = new QVBoxLayout(notice);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    for (const QString& calendar : std::as_const(calendars)) {
        const QList<EventStore::UnreadableFile>& unread = byCalendar.value(calendar);
        QStringList names;
        QStringList reasons;
        for (const EventStore::UnreadableFile& file : unread) {
            const QString name = QFileInfo(file.path).fileName();
            names.append(name);
            reasons.append(QStringLiteral("%1: %2").arg(file.path, file.problem));
        }
        const QString text =
            unread.size() == 1
                ? QStringLiteral("1 file in %1 could not be read").arg(calendar)
                : QStringLiteral("%1 files in %2 could not be read").arg(unread.size()).arg(calendar);
        auto* heading = plainLabel(text, BrimlarkTheme::monoMedium10(), BrimlarkTheme::warning(), notice);
        auto* detail = plainLabel(names.join(QStringLiteral(", ")), BrimlarkTheme::monoRegular10(),
                                  BrimlarkTheme::textTertiary(), notice);
        // The Ignored horizontal policy lets a long list of names be clipped instead of widening
        // the panel.
        detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The tooltip gives the full path and the problem for each file, one per line, on both the
        // heading and the names.
        const QString tip = reasons.join(QLatin1Char('\n'));
        heading->setToolTip(tip);
        detail->setToolTip(tip);
        lines->addWidget(heading);
        lines->addWidget(detail);
    }
    return notice;
}

QWidget* CalendarView::buildNextCard(const CalendarItem& item) {
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("nextEvent"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The countdown is fixed at build time. It changes only at the next rebuild, for example when
    // the end timer fires.
    layout->addWidget(plainLabel(countdownText(item, m_service.clock().now()), BrimlarkTheme::monoBold20(),
                                 BrimlarkTheme::textPrimary(), card));
    layout->addWidget(new LineClampLabel(item.title.toLower(), BrimlarkTheme::monoSemibold13(),
                                         BrimlarkTheme::textPrimary(), 2, card));

    auto* details = new QHBoxLayout();
    details->setSpacing(8);
    details->addWidget(
        plainLabel(timeText(item), BrimlarkTheme::monoRegular10(), BrimlarkTheme::textSecondary(), card));
    // Without a usable location, a stretch keeps the time text pinned to the left.
    if (item.location && !item.location->isEmpty()) {
        auto* location = plainLabel(item.location->toLower(), BrimlarkTheme::monoMedium10(),
                                    BrimlarkTheme::textTertiary(), card);
        location->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        details->addWidget(location, 1);
    } else {
        details->addStretch(1);
    }
    layout->addLayout(details);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    auto* open = pillButton(QStringLiteral("open"), BrimlarkTheme::warning(), card);
    // Said under the buttons when nothing opened; gone at the next rebuild.
    QLabel* problem = openProblemLine(card);
    QPointer<CalendarService> service(&m_service);
    // The item is captured by value so the lambda does not depend on the service's list. The card
    // as context drops the connection when the card is deleted.
    connect(open, &QAbstractButton::clicked, card, [service, item, problem] {
        if (service)
            tellOpening(problem, service->openInCalendar(item),
                        QStringLiteral("no application opens calendar files"));
    });
    buttons->addWidget(open);
    // The join pill appears only when the event has a conference URL; both pills report to the
    // same problem line.
    if (item.conferenceURL) {
        auto* join = pillButton(QStringLiteral("join"), BrimlarkTheme::accent(), card);
        connect(join, &QAbstractButton::clicked, card, [service, item, problem] {
            if (service)
                tellOpening(problem, service->join(item), QStringLiteral("no application opens links"));
        });
        buttons->addWidget(join);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(problem);
    return card;
}

QWidget* CalendarView::buildRow(const CalendarItem& item) {
    // An event that is over stays in the day's list, dimmed and without "join": there is nothing
    // left to join.
    const bool ended = m_service.clock().now() > item.endDate;
    auto* row = new EventRow(this);
    // The text is for assistive tools and tests; the row draws its children only.
    row->setText(item.title);
    row->setAccessibleName(item.title);
    row->setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(8);
    // Events whose calendar has no valid colour get the warning tint.
    const QColor dot = item.calendarColor.isValid() ? item.calendarColor : BrimlarkTheme::warning();
    layout->addWidget(new CalendarDot(ended ? ColorBlend::faded(dot, 0.4) : dot, row), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    // One line, cut with an ellipsis at the panel's edge.
    auto* title =
        new LineClampLabel(item.title.toLower(), BrimlarkTheme::monoRegular13(),
                           ended ? BrimlarkTheme::textTertiary() : BrimlarkTheme::textPrimary(), 1, row);
    title->setObjectName(QStringLiteral("eventTitle"));
    texts->addWidget(title);
    texts->addWidget(plainLabel(
        timeText(item), BrimlarkTheme::monoRegular10(),
        ended ? ColorBlend::faded(BrimlarkTheme::textTertiary(), 0.6) : BrimlarkTheme::textTertiary(), row));
    layout->addLayout(texts, 1);
    // Said in the row when nothing opened; gone at the next rebuild.
    QLabel* problem = openProblemLine(row);
    texts->addWidget(problem);
    // tell captures only the label pointer. The label is a child of the row, and the connections
    // below use the row as context, so it lives as long as they do.
    auto tell = [problem](CalendarService::Opening opening, const QString& noApplication) {
        tellOpening(problem, opening, noApplication);
    };
    QPointer<CalendarService> service(&m_service);
    // An ended event loses its join mark but can still be opened through the row.
    if (item.conferenceURL && !ended) {
        auto* join = new JoinMark(row);
        connect(join, &QAbstractButton::clicked, row, [service, item, tell] {
            if (service)
                tell(service->join(item), QStringLiteral("no application opens links"));
        });
        layout->addWidget(join);
    }
    // The join mark is its own button, so a click on it does not reach this row connection.
    connect(row, &QAbstractButton::clicked, row, [service, item, tell] {
        if (service)
            tell(service->openInCalendar(item), QStringLiteral("no application opens calendar files"));
    });
    return row;
}
