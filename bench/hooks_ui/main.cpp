// The UI thread under hook traffic: hooks_ui [events]
//  1. With the AI hooks page shown and 50 rows listed, the cost of each arriving event on the
//     UI thread: the store, the page's update and the turn of the event loop that lays out and
//     paints it. Target: p99 <= 0.5 ms. Beside it, the anchor: a bare label of the page's size
//     whose text changes as often, the least a visible change on the UI thread costs.
//  2. The longest the UI thread stalls while an 8 MB inbox is replaced five times, each time with
//     new events, by a writer on a thread of its own (as measured by a 1 ms timer's late ticks).
//     Target: <= 16 ms.
// Prints the figures and met/MISSED; exits 1 when a target is missed.
#include "Brimlark/aihooks/AIHooksService.h"
#include "Brimlark/aihooks/views/AIHooksView.h"
#include "Brimlark/core/AppState.h"
#include "platform/UserDefaults.h"
#include "platform/linux/kernel/LinuxFileWatch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

namespace {

HookEvent workingEvent(int i) {
    HookEvent event;
    event.id = QUuid::createUuid();
    event.source = HookEvent::Source::claude;
    event.status = HookEvent::Status::working;
    event.title = QStringLiteral("editing file %1").arg(i);
    event.detail = QStringLiteral("src/module_%1.cpp").arg(i % 97);
    event.timestamp = QDateTime::currentDateTimeUtc();
    return event;
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// An inbox of about `bytes` whose events all carry `round` in their session, so each round's are new.
QByteArray inbox(int round, qsizetype bytes) {
    QByteArray text("[");
    for (int i = 0; text.size() < bytes - 400; ++i) {
        if (i > 0)
            text.append(',');
        text.append(R"({"source":"claude","event":"PostToolUse","tool_name":"Edit","session_id":"r)" +
                    QByteArray::number(round) + "-" + QByteArray::number(i) +
                    R"(","cwd":"/home/user/project","timestamp":"2026-01-05T09:00:00Z","message":")" +
                    QByteArray(60, 'x') + R"("})");
    }
    text.append(']');
    return text;
}

// The CPU time this thread has used, in milliseconds: what an event cost it, without the time
// it waited for a CPU on a loaded machine.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The time this thread has waited runnable for a CPU, in milliseconds (the scheduler's count).
double threadRunDelayMs() {
    QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = stat.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() / 1e6 : 0;
}

// Runs the event loop for `ms`, as the application's runs: asleep until something is due.
void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct PerEvent {
    std::vector<double> wall;
    std::vector<double> cpu;
};

// The anchor: a plain label as large as the page, shown, its text set anew and painted once an
// event. Out of line, so that a profile of the bench can tell its cost from the page's.
[[gnu::noinline]] PerEvent bareLabel(int count) {
    QLabel label;
    label.setWordWrap(true);
    label.resize(640, 400);
    label.show();
    spin(100);
    PerEvent costs;
    costs.wall.reserve(size_t(count));
    costs.cpu.reserve(size_t(count));
    QElapsedTimer timer;
    for (int i = 0; i < count; ++i) {
        const double cpuStart = threadCpuMs();
        timer.start();
        label.setText(QStringLiteral("editing file %1").arg(i));
        QCoreApplication::processEvents();
        costs.wall.push_back(double(timer.nsecsElapsed()) / 1e6);
        costs.cpu.push_back(threadCpuMs() - cpuStart);
    }
    return costs;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the application runs: the hooks' debug lines off.
    QLoggingCategory::setFilterRules(QStringLiteral("com.brimlark.*.debug=false"));
    const int count = argc > 1 ? std::max(10, QString::fromLocal8Bit(argv[1]).toInt()) : 2000;

    const PerEvent anchor = bareLabel(count);

    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    AppState appState(defaults);
    appState.setHookRulePreset(AppState::HookRulePreset::fullFeed);
    AIHooksService hooks(appState, dir.filePath(QStringLiteral("support")), nullptr, nullptr, nullptr,
                         nullptr, {}, LinuxFileWatch::factory());

    AIHooksView view(hooks);
    view.resize(640, 400);
    view.show();
    for (int i = 0; i < 50; ++i)
        hooks.ingest(workingEvent(i));
    spin(100);

    std::vector<double> costs;
    std::vector<double> updates;
    std::vector<double> cpu;
    costs.reserve(size_t(count));
    cpu.reserve(size_t(count));
    updates.reserve(size_t(count));
    QElapsedTimer timer;
    for (int i = 0; i < count; ++i) {
        const HookEvent event = workingEvent(50 + i);
        const double cpuStart = threadCpuMs();
        timer.start();
        hooks.ingest(event);
        updates.push_back(double(timer.nsecsElapsed()) / 1e6);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        costs.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(threadCpuMs() - cpuStart);
    }
    const double p50 = percentile(costs, 0.5);
    const double p99 = percentile(costs, 0.99);
    const double worst = *std::max_element(costs.begin(), costs.end());
    const bool eventMet = p99 <= 0.5;
    std::printf("hooks page, 50 rows, %d events: per event median %.3f ms, p99 %.3f ms, worst %.3f ms "
                "(target p99 <= 0.5 ms: %s)\n",
                count, p50, p99, worst, eventMet ? "met" : "MISSED");
    std::printf("  of which the store and the page's update: median %.3f ms, p99 %.3f ms; the rest is the "
                "event loop's turn (layout, paint, fades)\n",
                percentile(updates, 0.5), percentile(updates, 0.99));
    std::printf("  the UI thread's CPU time per event: median %.3f ms, p99 %.3f ms\n", percentile(cpu, 0.5),
                percentile(cpu, 0.99));
    const double anchorP50 = percentile(anchor.wall, 0.5);
    const double anchorP99 = percentile(anchor.wall, 0.99);
    const double anchorCpu50 = percentile(anchor.cpu, 0.5);
    const double anchorCpu99 = percentile(anchor.cpu, 0.99);
    std::printf(
        "  anchor, a bare label's text set and painted: median %.3f ms, p99 %.3f ms; CPU median %.3f ms, "
        "p99 %.3f ms\n",
        anchorP50, anchorP99, anchorCpu50, anchorCpu99);
    std::printf("  the page beside the anchor: median %.2f x, p99 %.2f x; CPU median %.2f x, p99 %.2f x\n",
                p50 / anchorP50, p99 / anchorP99, percentile(cpu, 0.5) / anchorCpu50,
                percentile(cpu, 0.99) / anchorCpu99);

    // The inbox, replaced whole five times while a 1 ms timer measures how late the UI thread is.
    view.hide();
    hooks.startWatchingInbox();
    spin(200);
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    // Beside each gap, the CPU time the UI thread used in it: a gap the thread spent waiting for a
    // CPU (a loaded machine) is not work of its own.
    double cpuLast = threadCpuMs();
    double delayLast = threadRunDelayMs();
    double longestDelay = 0;
    double longestCpu = 0;
    double busiest = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, &ticks, [&] {
        const qint64 now = clock.nsecsElapsed();
        const double cpuNow = threadCpuMs();
        const double delayNow = threadRunDelayMs();
        if (now - last > longest) {
            longest = now - last;
            longestCpu = cpuNow - cpuLast;
            longestDelay = delayNow - delayLast;
        }
        delayLast = delayNow;
        busiest = std::max(busiest, cpuNow - cpuLast);
        last = now;
        cpuLast = cpuNow;
    });
    const qsizetype size = 8 * 1024 * 1024 - 1024;
    std::vector<QByteArray> contents;
    for (int round = 0; round < 5; ++round)
        contents.push_back(inbox(round, size));
    ticks.start();
    last = clock.nsecsElapsed();
    cpuLast = threadCpuMs();
    delayLast = threadRunDelayMs();
    const QString path = hooks.inboxPath();
    // The inbox is written by another program: its writing and renaming (which may wait for the
    // disk) happen on a thread of their own, while the UI thread only turns its event loop.
    for (int round = 0; round < 5; ++round) {
        std::atomic<int> written{0};
        QEventLoop writing;
        std::thread writer([&, round] {
            const QString staged = path + QStringLiteral(".next");
            QFile file(staged);
            const bool ok = file.open(QIODevice::WriteOnly) &&
                            file.write(contents[size_t(round)]) == contents[size_t(round)].size();
            file.close();
            written = ok && std::rename(QFile::encodeName(staged).constData(),
                                        QFile::encodeName(path).constData()) == 0
                          ? 1
                          : 2;
            QMetaObject::invokeMethod(&writing, &QEventLoop::quit, Qt::QueuedConnection);
        });
        writing.exec();
        writer.join();
        if (written != 1)
            return 2;
        spin(800);
    }
    ticks.stop();
    const double stall = double(longest) / 1e6 - 1.0;
    const bool stallMet = stall <= 16.0;
    std::printf("inbox of %.1f MB replaced 5 times: %lld events listed, longest UI-thread stall %.2f ms "
                "(target <= 16 ms: %s)\n",
                double(size) / 1048576.0, static_cast<long long>(hooks.events().size()), stall,
                stallMet ? "met" : "MISSED");
    std::printf("  the UI thread ran %.2f ms of that stall and waited %.2f ms for a CPU (the rest it was "
                "blocked or asleep); its longest run between two ticks: %.2f ms\n",
                longestCpu, longestDelay, busiest);
    return eventMet && stallMet ? 0 : 1;
}
