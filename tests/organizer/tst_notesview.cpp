/*
 * Checks the notes page against a real notes store kept in a temporary file, with a fake clock and
 * a fake workspace that holds the clipboard. Each test builds a NotesFixture, which writes any
 * given file content before the store is made, then builds a view over that store. The tests drive
 * the view with key clicks, button clicks and direct calls. They read the results back from the
 * store's notes, from the view's text and lines, or from the file after a flush or after the fake
 * clock is moved on. The seeded random test replays keys against a plain text model and checks
 * that the page, the store and the file agree after every step.
 */
#include "Brimlark/core/Debouncer.h"
#include "Brimlark/organizer/NotesService.h"
#include "Brimlark/organizer/NotesView.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeWorkspace.h"
#include "tests/support/CalendarFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestMain.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <optional>

using namespace std::chrono_literals;

namespace {

// Two notes with different bodies and times; the first one listed is the one the view opens on, as
// the first test checks.
const QByteArray twoNotes = R"([
  {"body": "groceries: milk, eggs", "id": "0B7C6F0E-1A2B-4C3D-8E9F-001122334455",
   "updatedAt": "2026-01-04T08:00:00Z"},
  {"body": "call Ana back", "id": "1B7C6F0E-1A2B-4C3D-8E9F-001122334455", "updatedAt": "2026-01-04T09:00:00Z"}
])";

// Members are destroyed in reverse order, so the store goes before the clock, workspace and folder
// it was given.
struct NotesFixture {
    QTemporaryDir dir;
    FakeClock clock;
    FakeWorkspace workspace;
    std::unique_ptr<NotesService> service;

    // Empty content writes no file at all, so the default fixture starts the store with nothing at
    // its path.
    explicit NotesFixture(const QByteArray& content = {}) {
        const QString path = dir.filePath(QStringLiteral("notes.json"));
        if (!content.isEmpty()) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(content);
        }
        // The store is made only after the file is written, so what it reads is the given content.
        service = std::make_unique<NotesService>(path, &clock);
    }
};

} // namespace

// The notes page: what it sends to the store, what it loads, its two buttons and the clipboard.
class TestNotesView : public QObject {
    Q_OBJECT
private slots:
    // Showing a note in the editor must neither change the store nor start its debouncer; the
    // events are run first so any queued reaction would already show.
    void loadingANoteIsNeverAnEdit() {
        NotesFixture f(twoNotes);
        const QList<Note> before = f.service->notes();
        NotesView view(*f.service, &f.workspace);
        QCOMPARE(view.draft(), QStringLiteral("groceries: milk, eggs"));
        QCoreApplication::processEvents();
        QCOMPARE(f.service->notes(), before);
        QVERIFY(!f.service->debouncer().isPending());

        // Deleting the current note loads the next one, which keeps its time.
        view.deleteCurrentNote();
        QCOMPARE(view.draft(), QStringLiteral("call Ana back"));
        QCoreApplication::processEvents();
        // The next note still has the time it was loaded with, so loading it was not recorded as
        // an edit.
        QCOMPARE(f.service->currentNote().updatedAt, before.at(1).updatedAt);
        QCOMPARE(f.service->notes().size(), 1);

        // Typing after that is an edit again.
        view.editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(view.editor(), QStringLiteral("!"));
        QCOMPARE(f.service->currentNote().body, QStringLiteral("call Ana back!"));
        // The fake clock has not moved, so an edit must stamp exactly its current time.
        QCOMPARE(f.service->currentNote().updatedAt, f.clock.now());
    }

    void theButtonsShowOnlyForText_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("shown");
        QTest::newRow("an empty note") << QByteArray() << QString() << false;
        QTest::newRow("the first character typed") << QByteArray() << QStringLiteral("a") << true;
        // A body of only a line end still counts as text: the buttons follow an empty body, not
        // whether anything is visible.
        QTest::newRow("a line end alone")
            << QByteArray(R"([{"body": "\n", "id": "0B7C6F0E-1A2B-4C3D-8E9F-001122334455",
                              "updatedAt": "2026-01-04T08:00:00Z"}])")
            << QString() << true;
        QTest::newRow("a note with text") << twoNotes << QString() << true;
    }
    void theButtonsShowOnlyForText() {
        QFETCH(QByteArray, file);
        QFETCH(QString, typed);
        QFETCH(bool, shown);
        NotesFixture f(file);
        NotesView view(*f.service, &f.workspace);
        if (!typed.isEmpty())
            QTest::keyClicks(view.editor(), typed);
        // The view is never shown on screen, so isHidden is used: it reflects the widget's own
        // hide state, where isVisible would be false in every row.
        QCOMPARE(!view.copyButton()->isHidden(), shown);
        QCOMPARE(!view.deleteButton()->isHidden(), shown);
        // Accessible names are checked in every row, whether the buttons are hidden or not.
        QCOMPARE(view.copyButton()->accessibleName(), QStringLiteral("Copy note"));
        QCOMPARE(view.deleteButton()->accessibleName(), QStringLiteral("Delete current note"));
    }

    void copyLeavesExactlyTheStoredBody() {
        NotesFixture f(twoNotes);
        // The clipboard is set first, so a copy that did nothing would fail the check.
        f.workspace.clipboard = QStringLiteral("something else");
        NotesView view(*f.service, &f.workspace);
        view.copyButton()->click();
        QCOMPARE(f.workspace.clipboard, QStringLiteral("groceries: milk, eggs"));
        QCOMPARE(f.service->notes().first().body, QStringLiteral("groceries: milk, eggs"));
    }

    void deletingTheOnlyNoteLeavesAnEmptyEditor() {
        NotesFixture f;
        NotesView view(*f.service, &f.workspace);
        QTest::keyClicks(view.editor(), QStringLiteral("gone soon"));
        view.deleteButton()->click();
        QCOMPARE(view.draft(), QString());
        QVERIFY(view.copyButton()->isHidden());
        // The store keeps one empty note rather than none after the only note is deleted.
        QCOMPARE(f.service->notes().size(), 1);
    }

    // Deleting asks nothing; the header offers to take it back for a few seconds, and Ctrl+Z in
    // the editor does too once the editor has nothing of its own to undo.
    void aDeleteCanBeTakenBack_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("how");
        QTest::newRow("undo in the header") << twoNotes << "button";
        QTest::newRow("Ctrl+Z in the editor") << twoNotes << "ctrl+z";
        QTest::newRow("Ctrl+Z after typing in the note shown, undone first") << twoNotes << "typed";
        QTest::newRow("Ctrl+Z once the offer is gone") << twoNotes << "late";
        // With no file, text is typed first so the deleted note differs from the empty one that
        // replaces it.
        QTest::newRow("the only note, by the header's undo") << QByteArray() << "button";
    }
    void aDeleteCanBeTakenBack() {
        QFETCH(QByteArray, file);
        QFETCH(QString, how);
        NotesFixture f(file);
        // The view gets the fake clock, so the undo offer ends only when the test moves the clock
        // on.
        NotesView view(*f.service, &f.workspace, nullptr, &f.clock);
        if (file.isEmpty())
            QTest::keyClicks(view.editor(), QStringLiteral("gone soon"));
        const QString deleted = view.draft();
        const QList<Note> before = f.service->notes();
        QVERIFY(!view.isOfferingUndo());
        view.deleteButton()->click();
        QCOMPARE(view.undoDeleteButton()->accessibleName(), QStringLiteral("undo delete"));
        QVERIFY(view.draft() != deleted);
        QVERIFY(view.isOfferingUndo());
        // Queued work from the deletion is run before any undo is tried.
        QCoreApplication::processEvents();
        if (how == QLatin1String("button")) {
            view.undoDeleteButton()->click();
        } else {
            if (how == QLatin1String("typed")) {
                // In the typed row, the first Ctrl+Z must undo only the editor's own "xy", leaving
                // the deletion in place; the later Ctrl+Z takes the deletion back.
                view.editor()->moveCursor(QTextCursor::End);
                QTest::keyClicks(view.editor(), QStringLiteral("xy"));
                QTest::keyClick(view.editor(), Qt::Key_Z, Qt::ControlModifier);
                QVERIFY(!view.draft().endsWith(QStringLiteral("xy")));
                // The deletion still stands: fewer notes than before, except with a single note,
                // where the store keeps a count of one.
                QVERIFY(f.service->notes().size() < before.size() || file.isEmpty());
            } else if (how == QLatin1String("late")) {
                // One millisecond short of undoOffer the offer is still there; at exactly
                // undoOffer it is gone, yet the Ctrl+Z below must still restore the note.
                f.clock.advance(NotesView::undoOffer - std::chrono::milliseconds(1));
                QVERIFY(view.isOfferingUndo());
                f.clock.advance(std::chrono::milliseconds(1));
                QVERIFY(!view.isOfferingUndo());
            }
            QTest::keyClick(view.editor(), Qt::Key_Z, Qt::ControlModifier);
        }
        QCOMPARE(view.draft(), deleted);
        // Only bodies, in order, are compared for the whole list; the restored note is then
        // compared in full, time included.
        const auto bodies = [](const QList<Note>& notes) {
            QStringList texts;
            for (const Note& note : notes)
                texts.append(note.body);
            return texts;
        };
        QCOMPARE(bodies(f.service->notes()), bodies(before));
        // The deleted note itself comes back as it was, its time too.
        QCOMPARE(f.service->currentNote(), before.first());
        QVERIFY(!view.isOfferingUndo());
        // Nothing more to take back: a further Ctrl+Z changes nothing.
        QTest::keyClick(view.editor(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(bodies(f.service->notes()), bodies(before));
    }

    void aSaveThatFailsIsToldAndRetried_data() {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("line"); // what the line says, or how it starts
        QTest::newRow("full disk") << "full"
                                   << "notes could not be saved: file too large";
        // Only the start of this line is fixed; the rest is whatever the failure reports.
        QTest::newRow("folder cannot be made") << "blocked"
                                               << "notes could not be saved: ";
    }

    // The typed text stays in the editor, the line says why, every later edit tries again, and the
    // line goes with the first save that works.
    void aSaveThatFailsIsToldAndRetried() {
        QFETCH(QString, cause);
        QFETCH(QString, line);
        QTemporaryDir dir;
        // A file where the notes' folder should be: nothing can be written under it.
        const QString blocker = dir.filePath(QStringLiteral("data"));
        if (cause == QLatin1String("blocked"))
            QVERIFY(QFile(blocker).open(QIODevice::WriteOnly));
        const QString path = blocker + QStringLiteral("/notes.json");
        FakeClock clock;
        NotesService service(path, &clock);
        // No workspace is given: nothing here touches the clipboard.
        NotesView view(service, nullptr);
        QVERIFY(view.saveLine().isEmpty());
        {
            // The limit is made for both rows but released at once unless the cause is a full
            // disk; the unique_ptr ends it at the closing brace of this block.
            auto limit = std::make_unique<brimlark::test::FileSizeLimit>(8);
            if (cause != QLatin1String("full")) {
                limit.reset();
            } else {
                QVERIFY(limit->isActive());
                // The folder is made so that, in the full row, only the size limit can make the
                // save fail.
                QVERIFY(QDir().mkpath(blocker));
            }
            // One critical message is expected for each failed save, so one is registered before
            // each attempt.
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^notes save failed: ")));
            view.editor()->setPlainText(QStringLiteral("buy milk"));
            // The flush makes the save happen now instead of after the debounce.
            service.flush();
            QVERIFY2(view.saveLine().startsWith(line), qPrintable(view.saveLine()));
            QVERIFY(view.findChild<QLabel*>(QStringLiteral("saveLine"))->isVisibleTo(&view));
            QCOMPARE(view.draft(), QStringLiteral("buy milk"));

            // Still failing: the next edit tries again and says so again.
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^notes save failed: ")));
            // appendPlainText starts a new paragraph, so the body becomes "buy milk\nand eggs",
            // which the file holds with the line end escaped, as the last check looks for.
            view.editor()->appendPlainText(QStringLiteral("and eggs"));
            service.flush();
            QVERIFY(view.saveLine().startsWith(line));
        }
        // The space is back (the limit ends, the blocking file goes): the retry at quit saves it.
        if (cause == QLatin1String("blocked"))
            QVERIFY(QFile::remove(blocker));
        // The retry has the whole pending text, so both edits reach the file together.
        service.flush();
        QVERIFY(view.saveLine().isEmpty());
        QVERIFY(!view.findChild<QLabel*>(QStringLiteral("saveLine"))->isVisibleTo(&view));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().contains("buy milk\\nand eggs"));
    }

    // A file cut short is kept aside when the page's store loads it, and the page says where.
    void anUnreadableFileIsToldWithWhereItWent_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("told");
        // Half of the bytes cut the JSON off mid-array, so the file cannot be read.
        QTest::newRow("cut short") << twoNotes.left(twoNotes.size() / 2) << true;
        QTest::newRow("whole") << twoNotes << false;
    }
    void anUnreadableFileIsToldWithWhereItWent() {
        QFETCH(QByteArray, content);
        QFETCH(bool, told);
        // The message is registered before the fixture, since the store reads the file while the
        // fixture is being built.
        if (told)
            QTest::ignoreMessage(QtCriticalMsg,
                                 QRegularExpression(QStringLiteral("^notes file .* kept as ")));
        NotesFixture f(content);
        NotesView view(*f.service, &f.workspace);
        auto* line = view.findChild<QLabel*>(QStringLiteral("setAsideLine"));
        QCOMPARE(line->isVisibleTo(&view), told);
        if (!told) {
            QVERIFY(view.setAsideLine().isEmpty());
            return;
        }
        QVERIFY(view.setAsideLine().contains(f.service->setAsidePath()));
        QFile aside(f.service->setAsidePath());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        // The file set aside holds exactly the bytes that could not be read.
        QCOMPARE(aside.readAll(), content);
    }

    // Seeded random keys, each burst followed by what may come right after a key: the save half a
    // second later, a quit, a save on a full disk, a deletion taken back, a restart, a read.
    // Checked against a plain model of every note's text. NOTES_VIEW_SEED=<seed> replays a run.
    void whatWasTypedIsNeverLost_data() {
        QTest::addColumn<QString>("first");
        QTest::newRow("short lines") << QStringLiteral("standup\nship it");
        // A line longer than NoteEditor::longestLine, so the editor holds it in pieces.
        QTest::newRow("a line held in pieces") << QString(NoteEditor::longestLine + 5000, QChar(u'w'));
    }
    void whatWasTypedIsNeverLost() {
        QFETCH(QString, first);
        // The seed comes from NOTES_VIEW_SEED when set, otherwise at random, and where() prints it
        // with every failure.
        const quint32 seed = qEnvironmentVariableIsSet("NOTES_VIEW_SEED")
                                 ? qEnvironmentVariable("NOTES_VIEW_SEED").toUInt()
                                 : QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        const QDateTime made(QDate(2026, 1, 4), QTime(8, 0), QTimeZone::utc());
        // Fresh ids each run; the model below is keyed by id, so only bodies must match.
        NotesFixture f(NotesService::encode({Note{QUuid::createUuid(), first, made, {}},
                                             Note{QUuid::createUuid(), QStringLiteral("second"), made, {}}}));
        auto view = std::make_unique<NotesView>(*f.service, &f.workspace, nullptr, &f.clock);
        QHash<QUuid, QString> model;
        for (const Note& note : f.service->notes())
            model.insert(note.id, note.body);
        // A missing or unreadable file gives nullopt and fails; otherwise the count must match and
        // every note's body must equal the model's text for its id, where an id the model lacks
        // reads as an empty string.
        const auto holdsModel = [&model](const std::optional<QList<Note>>& notes) {
            return notes && notes->size() == model.size() &&
                   std::all_of(notes->cbegin(), notes->cend(),
                               [&model](const Note& note) { return model.value(note.id) == note.body; });
        };
        const auto saved = [&f] {
            QFile file(f.dir.filePath(QStringLiteral("notes.json")));
            return file.open(QIODevice::ReadOnly) ? NotesService::decode(file.readAll()) : std::nullopt;
        };
        QString step;
        const auto where = [&] {
            return QStringLiteral("NOTES_VIEW_SEED=%1, %2").arg(seed).arg(step).toUtf8();
        };
        for (int i = 0; i < 300; ++i) {
            // A reference into the model, so the key edits below update the current note's
            // expected text in place.
            QString& body = model[f.service->currentID()];
            // One to three keys per round, as bounded excludes its upper end.
            for (int keys = random.bounded(1, 4); keys > 0; --keys) {
                // Any position from before the first character to after the last.
                const int offset = random.bounded(int(body.size()) + 1);
                QTextCursor cursor = view->editor()->textCursor();
                // The offset counts characters of the note, while the cursor needs the editor's
                // own position, which documentPosition gives.
                cursor.setPosition(view->editor()->documentPosition(offset));
                view->editor()->setTextCursor(cursor);
                const int key = random.bounded(10);
                step = QStringLiteral("key %1 at %2").arg(key).arg(offset);
                if (key == 0 && offset > 0) {
                    QTest::keyClick(view->editor(), Qt::Key_Backspace);
                    body.remove(offset - 1, 1);
                } else if (key == 1) {
                    QTest::keyClick(view->editor(), Qt::Key_Return);
                    body.insert(offset, u'\n');
                } else {
                    // Key k types k copies of the letter k places after 'a': key 3 types "ddd".
                    // Key 0 at offset 0 lands here and types nothing.
                    QTest::keyClicks(view->editor(), QString(key, QChar(char16_t(u'a' + key))));
                    body.insert(offset, QString(key, QChar(char16_t(u'a' + key))));
                }
            }
            // Events 0 to 5 each do something; 6 to 9 only reach the draft check at the end of the
            // round.
            const int event = random.bounded(10);
            step += QStringLiteral(", then event %1").arg(event);
            if (event < 2) {
                // The save half a second later, or a quit before it.
                event == 0 ? f.clock.advance(500ms) : f.service->flush();
                QVERIFY2(holdsModel(saved()), where().constData());
            } else if (event == 2) {
                // The limit lives only in this branch and ends with it.
                brimlark::test::FileSizeLimit limit(8);
                QVERIFY(limit.isActive());
                QTest::ignoreMessage(QtCriticalMsg,
                                     QRegularExpression(QStringLiteral("^notes save failed: ")));
                f.service->flush();
                // The file is not checked here: the save failed, so only the line and the store's
                // notes are.
                QVERIFY2(!view->saveLine().isEmpty() && holdsModel(f.service->notes()), where().constData());
            } else if (event == 3) {
                // Another note becomes current right after a key, and is typed in before the
                // deletion is taken back.
                const QUuid id = f.service->currentID();
                // Taken out of the model as the deletion is, and put back once the undo has run.
                const QString text = model.take(id);
                view->deleteCurrentNote();
                QCoreApplication::processEvents();
                view->editor()->moveCursor(QTextCursor::End);
                QTest::keyClick(view->editor(), Qt::Key_X);
                // The "x" goes to whichever note became current after the deletion.
                model[f.service->currentID()] += u'x';
                view->undoDelete();
                QCoreApplication::processEvents();
                model.insert(id, text);
                QVERIFY2(holdsModel(f.service->notes()), where().constData());
            } else if (event == 4) {
                // The view is destroyed before the store is flushed and replaced, since it was
                // built on that store.
                view.reset();
                f.service->flush();
                f.service =
                    std::make_unique<NotesService>(f.dir.filePath(QStringLiteral("notes.json")), &f.clock);
                view = std::make_unique<NotesView>(*f.service, &f.workspace, nullptr, &f.clock);
                QVERIFY2(holdsModel(f.service->notes()), where().constData());
            } else if (event == 5) {
                QVERIFY2(f.service->currentNote().body == body, where().constData());
            }
            // After every round the editor must show the model's text for the current note.
            QVERIFY2(view->draft() == model.value(f.service->currentID()), where().constData());
        }
        // The last check runs after the view is destroyed and the store is flushed, so the file
        // alone must hold every typed key.
        view.reset();
        f.service->flush();
        QVERIFY2(holdsModel(saved()), where().constData());
    }

    void screenshots() {
        // Runs only when a screenshot folder is set; otherwise the test is skipped.
        if (brimlark::test::screenshotDir().isEmpty())
            QSKIP("BRIMLARK_SCREENSHOT_DIR is not set");
        const QSize size(560, 300);
        {
            NotesFixture f;
            std::unique_ptr<QWidget> host(darkHost(new NotesView(*f.service, &f.workspace), size));
            QVERIFY(
                !brimlark::test::saveScreenshot(host.get(), QStringLiteral("notes-page-empty")).isEmpty());
        }
        NotesFixture f;
        // The text is put in the store before the view is made, so the page opens on it.
        f.service->updateCurrentNote(QStringLiteral("standup notes\n- ship the notes page\n- review the "
                                                    "reminders store\n\nask Ana about the lisbon trip"));
        std::unique_ptr<QWidget> host(darkHost(new NotesView(*f.service, &f.workspace), size));
        QVERIFY(!brimlark::test::saveScreenshot(host.get(), QStringLiteral("notes-page-text")).isEmpty());
    }
};

BRIMLARK_TEST_MAIN(TestNotesView)
#include "tst_notesview.moc"
