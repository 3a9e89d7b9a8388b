// Switching the settings window's tabs: settings_window [rounds]
// The ten tabs are chosen in sidebar order, `rounds` times over (100 unless given); each switch is
// timed from the choice to the end of the first paint of the whole window, in wall time and in the
// UI thread's CPU time. Every tab has what it needs (the app batch, the shortcut store and its
// registry), so none is a placeholder. Two anchors run in the same process, timed the same way:
// - "kept pages": a scene-sized window whose QStackedWidget, where the scene's pages sit, holds the
//   same ten tabs, each built once beforehand, and only changes the current one: what a switch
//   costs when nothing is built;
// - "placeholder": the same window swapping in a new page that holds one label.
// Target: p99 <= 16 ms (one frame). Prints met/MISSED; exits 1 on a miss.
#include "Brimlark/aihooks/views/AIHooksTab.h"
#include "Brimlark/apps/AppBatchTab.h"
#include "Brimlark/controls/FocusTab.h"
#include "Brimlark/controls/MirrorTab.h"
#include "Brimlark/core/EnumText.h"
#include "Brimlark/core/InteractionEngine.h"
#include "Brimlark/quickactions/QuickActionsTab.h"
#include "Brimlark/settings/AboutTab.h"
#include "Brimlark/settings/GeneralTab.h"
#include "Brimlark/settings/PermissionsTab.h"
#include "Brimlark/settings/SettingsScene.h"
#include "Brimlark/shortcuts/ShortcutsTab.h"
#include "Brimlark/surface/GlowTab.h"
#include "Brimlark/surface/HaloController.h"
#include "KeyboardShortcuts/CarbonKeyboardShortcuts.h"
#include "KeyboardShortcuts/KeyboardShortcuts.h"
#include "platform/fake/FakeHotKeys.h"
#include "platform/fake/FakeKeyboardLayout.h"
#include "tests/support/ServiceFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLoggingCategory>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// The CPU time this thread has used, in milliseconds: the work itself, without the time it waited
// for a CPU on a loaded machine.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Lets every running ease finish at once, and deletes what waits for deletion.
void settle(QWidget& window) {
    for (QVariantAnimation* animation : window.findChildren<QVariantAnimation*>())
        animation->setCurrentTime(animation->totalDuration());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// One series of switches: wall time to the end of the paint, the part of it before the paint,
// and the UI thread's CPU time.
struct Series {
    std::vector<double> wall;
    std::vector<double> build;
    std::vector<double> cpu;
};

// Runs `change` and paints `window` through, `runs` times, settling (untimed) after each.
Series time(int runs, QWidget& window, const std::function<void(int)>& change) {
    Series series;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        const double cpuStart = threadCpuMs();
        timer.start();
        change(i);
        QCoreApplication::sendPostedEvents();
        series.build.push_back(double(timer.nsecsElapsed()) / 1e6);
        window.repaint();
        series.wall.push_back(double(timer.nsecsElapsed()) / 1e6);
        series.cpu.push_back(threadCpuMs() - cpuStart);
        settle(window);
    }
    return series;
}

void printSeries(const char* what, const Series& s) {
    std::printf("  %-12s wall median %7.3f ms, p99 %7.3f ms; CPU median %7.3f ms, p99 %7.3f ms\n", what,
                percentile(s.wall, 0.5), percentile(s.wall, 0.99), percentile(s.cpu, 0.5),
                percentile(s.cpu, 0.99));
}

// A scene-sized dark window with `content` in it, `margins` from its edges.
void frame(QWidget& window, QWidget* content, const QMargins& margins = QMargins(9, 9, 9, 9)) {
    window.setAutoFillBackground(true);
    window.setPalette(QPalette(Qt::black));
    window.resize(SettingsScene::sceneWidth, SettingsScene::sceneHeight);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(margins);
    layout->addWidget(content);
}

// Where the scene's pages sit in it: right of the card's edge, the sidebar, its divider and the
// page's margin, below the title, and inside the page's and the card's margins on the right and
// below; the kept pages are laid out at the same width.
const QMargins pageMargins(SettingsScene::cardPadding + 228 + 1 + 54, 112,
                           14 + SettingsScene::cardPadding + 60, 28 + SettingsScene::cardPadding + 42);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("com.brimlark.*.debug=false"));
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 100;

    ServiceFixture f;
    FakeKeyboardLayout keyboardLayout;
    FakeHotKeys hotKeys;
    KeyboardShortcuts::CarbonKeyboardShortcuts registry(&hotKeys);
    KeyboardShortcuts::install(&f.defaults, &keyboardLayout, &registry);
    InteractionEngine engine(f.appState, &f.clock);
    HaloController halo(f.appState, f.media, f.aiHooks, engine, &f.clock);
    SettingsScene::Context context;
    context.halo = &halo;
    context.apps = &f.apps;
    context.shortcutStore = &f.defaults;
    context.shortcutRegistry = &registry;
    SettingsScene scene(f.services(), context);
    scene.show();
    settle(scene);

    // The kept pages: the same ten tabs, in sidebar order, built once.
    auto* stack = new QStackedWidget();
    stack->addWidget(new GeneralTab(f.appState));
    stack->addWidget(new GlowTab(f.appState, halo, f.aiHooks));
    stack->addWidget(new QuickActionsTab(f.quickActions));
    stack->addWidget(new AppBatchTab(f.apps));
    stack->addWidget(new ShortcutsTab(&registry));
    stack->addWidget(new AIHooksTab(f.aiHooks, f.appState));
    stack->addWidget(new FocusTab(f.focus, f.workspace));
    stack->addWidget(new MirrorTab(f.mirror));
    stack->addWidget(new PermissionsTab(f.permissionsCoordinator));
    stack->addWidget(new AboutTab());
    QWidget kept;
    frame(kept, stack, pageMargins);
    kept.show();

    // The placeholder: a scrolling page of one label, replaced the same way the pages once were.
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    QWidget body;
    frame(body, scroll);
    body.show();
    const auto swapPlaceholder = [&](int i) {
        auto* page = new QWidget();
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(new QLabel(QStringLiteral("placeholder %1").arg(i), page));
        layout->addStretch(1);
        scroll->setWidget(page);
    };

    const QList<SettingsTab> tabs = allCases<SettingsTab>();
    // Warm-up: fonts, symbols and styles load once, and every page has been shown once.
    for (int i = 0; i < 2 * int(tabs.size()); ++i) {
        scene.setSelection(tabs.at(i % tabs.size()));
        scene.repaint();
        settle(scene);
        stack->setCurrentIndex(i % stack->count());
        kept.repaint();
        settle(kept);
    }

    const int runs = rounds * int(tabs.size());
    const Series switching = time(runs, scene, [&](int i) { scene.setSelection(tabs.at(i % tabs.size())); });
    const Series keptPages = time(runs, kept, [&](int i) { stack->setCurrentIndex(i % stack->count()); });
    const Series placeholder = time(runs, body, swapPlaceholder);

    const double p99 = percentile(switching.wall, 0.99);
    const bool met = p99 <= 16.0;
    std::printf("tab switch, %zu runs over %lld tabs (target p99 <= 16 ms: %s)\n", switching.wall.size(),
                static_cast<long long>(tabs.size()), met ? "met" : "MISSED");
    printSeries("settings", switching);
    printSeries("kept pages", keptPages);
    printSeries("placeholder", placeholder);
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("  ratio to kept pages: wall median %.2fx, p99 %.2fx; CPU median %.2fx, p99 %.2fx\n",
                ratio(percentile(switching.wall, 0.5), percentile(keptPages.wall, 0.5)),
                ratio(p99, percentile(keptPages.wall, 0.99)),
                ratio(percentile(switching.cpu, 0.5), percentile(keptPages.cpu, 0.5)),
                ratio(percentile(switching.cpu, 0.99), percentile(keptPages.cpu, 0.99)));
    std::printf("  of the settings' switch, before the paint: median %.3f ms, p99 %.3f ms\n",
                percentile(switching.build, 0.5), percentile(switching.build, 0.99));
    // Which pages cost the most: run i shows tab i mod 10.
    for (int t = 0; t < int(tabs.size()); ++t) {
        std::vector<double> wall;
        std::vector<double> cpu;
        std::vector<double> keptCpu;
        for (size_t i = size_t(t); i < switching.wall.size(); i += tabs.size()) {
            wall.push_back(switching.wall[i]);
            cpu.push_back(switching.cpu[i]);
            keptCpu.push_back(keptPages.cpu[i]);
        }
        std::printf(
            "  to %-13s wall median %7.3f ms, p99 %7.3f ms; CPU median %7.3f ms (kept pages %.3f ms)\n",
            qPrintable(rawValue(tabs.at(t))), percentile(wall, 0.5), percentile(wall, 0.99),
            percentile(cpu, 0.5), percentile(keptCpu, 0.5));
    }
    KeyboardShortcuts::install(nullptr, nullptr, nullptr);
    return met ? 0 : 1;
}
