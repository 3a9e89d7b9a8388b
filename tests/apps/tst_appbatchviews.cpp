/*
 * Tests the app-batch page, AppLauncherView, over a ServiceFixture's app service, fake workspace
 * and fake file picker. Each test builds a view on f.apps and changes the batch through the
 * helpers or the service. It then answers pending launches or the picker's request and reads what
 * the view shows: content kind, status badges, tiles, button states and save line. add registers a
 * name with the fake workspace before the service adds its path, and launchAll answers queued
 * launches from the front.
 */
#include "Brimlark/apps/AppBatchButton.h"
#include "Brimlark/apps/AppBatchTab.h"
#include "Brimlark/apps/AppGridTile.h"
#include "Brimlark/apps/AppLauncherView.h"
#include "Brimlark/kit/BrimlarkStatusBadge.h"
#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/kit/LineClampLabel.h"
#include "Brimlark/settings/SettingsScene.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/TestMain.h"

#include <QEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include <memory>

namespace {

using Launch = Workspace::Launch;

// Collects what a reader sees: the text of each visible, non-empty QLabel, then the label of each
// visible BrimlarkPill. Callers only test whether a text is contained, so the order does not
// matter.
QStringList visibleTexts(QWidget* parent) {
    QStringList texts;
    for (QLabel* label : parent->findChildren<QLabel*>()) {
        if (label->isVisible() && !label->text().isEmpty())
            texts.append(label->text());
    }
    for (BrimlarkPill* pill : parent->findChildren<BrimlarkPill*>()) {
        if (pill->isVisible())
            texts.append(pill->label());
    }
    return texts;
}

// The show lets isVisible() hold for the view's children in later checks. WA_StyledBackground
// makes the stylesheet background paint, which the screenshots rely on.
QWidget* framed(QWidget* view, const QSize& size) {
    view->setAttribute(Qt::WA_StyledBackground);
    view->setStyleSheet(QStringLiteral("background: #0b0b0d;"));
    view->resize(size);
    view->show();
    return view;
}

} // namespace

class TestAppBatchViews : public QObject {
    Q_OBJECT

    // Adds a desktop entry file named `name` (which exists unless `exists` is false).
    static void add(ServiceFixture& f, const QString& name, bool exists = true) {
        const QString path = f.dir.filePath(name + QStringLiteral(".desktop"));
        // With exists false no file is written, so after a launch the entry's badge reads
        // "missing".
        if (exists)
            QFile(path).open(QIODevice::WriteOnly);
        // The fake workspace learns the entry's name under the same path before the service is
        // asked to add it.
        f.workspace.applicationFiles.insert(path, {std::nullopt, name, std::nullopt, QString()});
        QVERIFY(f.apps.addApp(path));
    }

    // Launches the batch; the launches answer as listed (a refusal for names in `refused`).
    static void launchAll(ServiceFixture& f, const QStringList& refused = {}) {
        f.apps.launchAll();
        // launchAll queues one open per entry, and each pass answers the open at index 0. The loop
        // ends only once the answers have emptied pendingOpens.
        while (!f.workspace.pendingOpens.isEmpty()) {
            // completeBaseName maps ".../Refuses to start.desktop" back to "Refuses to start", the
            // name given to add.
            const bool refuse =
                refused.contains(QFileInfo(f.workspace.pendingOpens.first().path).completeBaseName());
            f.workspace.answerOpen(0, refuse ? Launch{Launch::Outcome::failed, QStringLiteral("refused")}
                                             : FakeWorkspace::launched());
        }
    }

private slots:
    // Walks the view through its contents: empty with no entries, a list with three, a grid from
    // four, and a list again at three.
    void contentFollowsTheBatch() {
        ServiceFixture f;
        AppLauncherView view(f.apps);
        framed(&view, QSize(640, 240));
        QCOMPARE(view.content(), AppLauncherView::Content::empty);
        QVERIFY(visibleTexts(&view).contains(QStringLiteral("build a one-tap launch group")));
        QVERIFY(visibleTexts(&view).contains(QStringLiteral(
            "pick apps from /usr/share/applications and they\u2019ll all open together when you "
            "tap the app-batch quick action.")));
        // With nothing to launch, launch-all is disabled and drawn at half opacity, while adding
        // stays possible.
        QVERIFY(!view.launchAllButton()->isEnabled());
        QCOMPARE(view.launchAllButton()->contentOpacity(), 0.5);
        QVERIFY(view.addButton()->isEnabled());
        brimlark::test::saveScreenshot(&view, QStringLiteral("app-batch-empty"));

        add(f, QStringLiteral("Clock"));
        add(f, QStringLiteral("Gone"), false);
        add(f, QStringLiteral("Refuses to start"));
        QCOMPARE(view.content(), AppLauncherView::Content::list);
        QVERIFY(view.launchAllButton()->isEnabled());
        QCOMPARE(view.launchAllButton()->contentOpacity(), 1.0);
        launchAll(f, {QStringLiteral("Refuses to start")});
        QStringList badges;
        for (BrimlarkStatusBadge* badge : view.findChildren<BrimlarkStatusBadge*>())
            badges.append(badge->label());
        badges.sort();
        // Sorting removes any dependence on widget order: Clock launched, Gone (no file) missing,
        // and the refused entry failed.
        QCOMPARE(badges, QStringList({"failed", "launched", "missing"}));
        QVERIFY(!visibleTexts(&view).contains(QStringLiteral("refused")));
        brimlark::test::saveScreenshot(&view, QStringLiteral("app-batch-list-results"));

        add(f, QStringLiteral("Terminal"));
        // A fourth entry switches to the grid, with one tile per entry.
        QCOMPARE(view.content(), AppLauncherView::Content::grid);
        QCOMPARE(view.tiles().size(), 4);
        add(f, QStringLiteral("A very long application name that wraps"));
        QApplication::processEvents();
        for (AppGridTile* tile : view.tiles()) {
            // In a 640-pixel view each tile is 78 to 98 pixels wide and no shorter than
            // minimumTileHeight, even with the wrapping name.
            QVERIFY(tile->width() >= 78 && tile->width() <= 98);
            QVERIFY(tile->height() >= AppGridTile::minimumTileHeight);
        }
        brimlark::test::saveScreenshot(&view, QStringLiteral("app-batch-grid-dots"));

        // Removing tiles (the click's removal runs once the click is over) goes back to the list.
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        // Hovering is what shows a tile's remove button, so the enter event must come before the
        // click.
        QApplication::sendEvent(view.tiles().last(), &enter);
        QTest::mouseClick(view.tiles().last()->removeButton(), Qt::LeftButton);
        // The removal runs after the click returns, so QTRY waits for five entries to become four,
        // which is still a grid.
        QTRY_COMPARE(f.apps.entries().size(), 4);
        f.apps.remove(f.apps.entries().last().id);
        QCOMPARE(view.content(), AppLauncherView::Content::list);
    }

    // A name wider than its row is cut with an ellipsis, not clipped at the row's edge.
    void aLongNameInTheListEndsInAnEllipsis() {
        ServiceFixture f;
        AppLauncherView view(f.apps);
        framed(&view, QSize(300, 240));
        const QString name = QStringLiteral("A very long application name that does not fit its row");
        add(f, name);
        QCOMPARE(view.content(), AppLauncherView::Content::list);
        QApplication::processEvents();
        auto* label = view.findChild<LineClampLabel*>(QStringLiteral("appRowName"));
        QVERIFY(label);
        // The label must be narrower than the whole name, or the ellipsis check below would prove
        // nothing.
        QVERIFY(label->width() > 0 && label->width() < QFontMetrics(label->font()).horizontalAdvance(name));
        // linesFor gives the lines drawn at a given width. At the label's own width that is one
        // line, ending in U+2026, that still fits.
        const QStringList lines = label->linesFor(label->width());
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().endsWith(QChar(0x2026)), qPrintable(lines.first()));
        QVERIFY(QFontMetricsF(label->font()).horizontalAdvance(lines.first()) <= label->width());
        QCOMPARE(label->toolTip(), name);
        brimlark::test::saveScreenshot(&view, QStringLiteral("app-batch-long-name"));
    }

    // A tile's name breaks at spaces; a word or rest wider than the tile ends in "…" (written here
    // as the whole word and "…": the test takes any prefix of it).
    void tileNamesWrapAtSpaces_data() {
        // Widths are ten characters. "GNU Image" is nine and fits, so "Manip" wraps. "Visual
        // Studio" is thirteen, so line one is "Visual" and the eleven-character "Studio Code" is
        // cut.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("fits") << "Firefox" << QStringList{"Firefox"};
        QTest::newRow("one long word") << "ImageMagick" << QStringList{"ImageMagick…"};
        QTest::newRow("two lines at a space") << "GNU Image Manip" << QStringList{"GNU Image", "Manip"};
        QTest::newRow("long rest") << "Visual Studio Code" << QStringList{"Visual", "Studio Code…"};
        QTest::newRow("long first word") << "LibreOffice Calc" << QStringList{"LibreOffice…", "Calc"};
    }
    void tileNamesWrapAtSpaces() {
        QFETCH(QString, name);
        QFETCH(QStringList, lines);
        const QFont& font = BrimlarkTheme::monoRegular12();
        // Ten characters of the monospaced font.
        const qreal width = QFontMetricsF(font).horizontalAdvance(QStringLiteral("0123456789")) + 0.5;
        const QStringList drawn = AppGridTile::nameLines(name, font, width);
        QCOMPARE(drawn.size(), lines.size());
        const QChar ellipsis(0x2026);
        for (int i = 0; i < drawn.size(); ++i) {
            QVERIFY(QFontMetricsF(font).horizontalAdvance(drawn.at(i)) <= width);
            if (!lines.at(i).endsWith(ellipsis)) {
                QCOMPARE(drawn.at(i), lines.at(i));
                continue;
            }
            QVERIFY2(drawn.at(i).endsWith(ellipsis) && drawn.at(i).size() > 1, qPrintable(drawn.at(i)));
            // chopped(1) drops the ellipsis, and the rest must start the expected text. So
            // "LibreOffi…" passes for "LibreOffice…", however many characters the cut keeps.
            QVERIFY2(lines.at(i).startsWith(drawn.at(i).chopped(1)), qPrintable(drawn.at(i)));
        }
    }

    // A batch change the disk will not take is told on the page and kept until there is room.
    void aChangeThatCannotBeSavedIsToldAndRetried() {
        ServiceFixture f;
        AppLauncherView view(f.apps);
        framed(&view, QSize(640, 260));
        {
            // The limit holds only inside this block. isActive is checked so the test cannot pass
            // with no limit in force.
            brimlark::test::FileSizeLimit full(8);
            QVERIFY(full.isActive());
            // ignoreMessage keeps the save failure's critical log from failing the test, and fails
            // the test if the message never comes.
            QTest::ignoreMessage(QtCriticalMsg,
                                 QRegularExpression(QStringLiteral("^defaults save failed: ")));
            add(f, QStringLiteral("Editor"));
            QCOMPARE(view.saveLine(), QStringLiteral("the app batch could not be saved: file too large"));
            QVERIFY(visibleTexts(&view).contains(view.saveLine()));
            brimlark::test::saveScreenshot(&view, QStringLiteral("app-batch-save-failed"));
        }
        // With the limit lifted, flush retries the kept change, and its success clears the save
        // line.
        f.apps.flush();
        QVERIFY(view.saveLine().isEmpty());
        QVERIFY(!visibleTexts(&view).contains(
            QStringLiteral("the app batch could not be saved: file too large")));
        // Reading the defaults file afresh shows the batch reached disk under the service's
        // storage key.
        QVERIFY(!UserDefaults(f.defaults.filePath()).data(AppLauncherService::storageKey()).isEmpty());
    }

    // While a run is pending, launch-all is disabled but, unlike the empty state, stays at full
    // opacity. Answering every open enables it again.
    void launchAllWaitsForTheRun() {
        ServiceFixture f;
        AppLauncherView view(f.apps);
        framed(&view, QSize(640, 240));
        add(f, QStringLiteral("Clock"));
        QTest::mouseClick(view.launchAllButton(), Qt::LeftButton);
        QTRY_VERIFY(f.apps.isLaunching());
        QVERIFY(!view.launchAllButton()->isEnabled());
        QCOMPARE(view.launchAllButton()->contentOpacity(), 1.0);
        QVERIFY(view.addButton()->isEnabled());
        f.workspace.answerAllOpens(FakeWorkspace::launched());
        QVERIFY(view.launchAllButton()->isEnabled());
    }

    void aTileShowsItsRemoveButtonWhileHovered() {
        ServiceFixture f;
        for (const char* name : {"a", "b", "c", "d"})
            add(f, QLatin1String(name));
        AppLauncherView view(f.apps);
        framed(&view, QSize(640, 240));
        AppGridTile* tile = view.tiles().first();
        QVERIFY(!tile->removeButton()->isVisible());
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QApplication::sendEvent(tile, &enter);
        QVERIFY(tile->isHovering());
        QVERIFY(tile->removeButton()->isVisible());
        // The button fades in, so full opacity comes only over time. On leave it fades out and
        // hides, and the second tile never shows its button.
        QTRY_COMPARE(tile->removeButton()->contentOpacity(), 1.0);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(tile, &leave);
        QTRY_VERIFY(!tile->removeButton()->isVisible());
        QVERIFY(!view.tiles().at(1)->removeButton()->isVisible());
    }

    void thePickGoesToTheService_data() {
        // picked is the answered file (none for a cancel), and deleteThePage destroys the view
        // first. errors holds the expected error log lines, with %1 standing for the picked path.
        QTest::addColumn<std::optional<QString>>("picked");
        QTest::addColumn<bool>("deleteThePage");
        QTest::addColumn<QStringList>("errors");
        const std::optional<QString> clock(QStringLiteral("clock.desktop"));
        QTest::newRow("cancelled") << std::optional<QString>() << false << QStringList();
        QTest::newRow("picked") << clock << false << QStringList();
        QTest::newRow("picked after the page was deleted") << clock << true << QStringList();
        // notes.txt is not registered as an application, so addApp refuses it and logs this line.
        QTest::newRow("no application") << std::optional<QString>(QStringLiteral("notes.txt")) << false
                                        << QStringList{QStringLiteral("error addApp failed: %1 is not an "
                                                                      "application's desktop entry.")};
    }
    void thePickGoesToTheService() {
        QFETCH(std::optional<QString>, picked);
        QFETCH(bool, deleteThePage);
        QFETCH(QStringList, errors);
        ServiceFixture f;
        const QString path = f.dir.filePath(QStringLiteral("clock.desktop"));
        f.workspace.applicationFiles.insert(path,
                                            {std::nullopt, QStringLiteral("Clock"), std::nullopt, QString()});
        auto view = std::make_unique<AppLauncherView>(f.apps);
        framed(view.get(), QSize(640, 240));
        QTest::mouseClick(view->addButton(), Qt::LeftButton);
        // The picker gets exactly one request, for .desktop files in /usr/share/applications and
        // never for folders.
        QCOMPARE(f.filePicker.asked.size(), 1);
        QCOMPARE(f.filePicker.asked.first().title, QStringLiteral("Add app to Brimlark batch"));
        QCOMPARE(f.filePicker.asked.first().directory, QStringLiteral("/usr/share/applications"));
        QCOMPARE(f.filePicker.asked.first().nameFilters,
                 QStringList{QStringLiteral("applications (*.desktop)")});
        QVERIFY(!f.filePicker.asked.first().canChooseDirectories);
        // Destroying the view before the answer checks that the pick still reaches the service.
        if (deleteThePage)
            view.reset();
        LogCapture log;
        const std::optional<QString> answer =
            picked ? std::optional<QString>(f.dir.filePath(*picked)) : std::nullopt;
        QVERIFY(f.filePicker.answerPick(answer));
        QCOMPARE(f.apps.entries().size(), answer == path ? 1 : 0);
        for (QString& error : errors)
            error = error.arg(answer.value_or(QString()));
        QCOMPARE(log.at(QStringLiteral("error")), errors);
    }

    // Five entries, one refused at launch, are seen through the settings scene opened on its
    // app-batch tab, whose view must show five tiles.
    void theSettingsPageShowsTheBatch() {
        ServiceFixture f;
        for (const char* name : {"Clock", "Calculator", "Terminal", "Files", "Editor"})
            add(f, QLatin1String(name));
        launchAll(f, {QStringLiteral("Files")});
        SettingsScene::Context context;
        context.apps = &f.apps;
        SettingsScene scene(f.services(), std::move(context), SettingsTab::appBatch);
        scene.show();
        auto* tab = scene.findChild<AppBatchTab*>();
        QVERIFY(tab);
        QTRY_VERIFY(tab->view()->isVisible());
        QCOMPARE(tab->view()->tiles().size(), 5);
        brimlark::test::saveScreenshot(&scene, QStringLiteral("settings-app-batch"));
    }
};

BRIMLARK_TEST_MAIN(TestAppBatchViews)
#include "tst_appbatchviews.moc"
