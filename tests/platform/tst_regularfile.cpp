/*
 * Checks that files which are not regular (FIFOs, sockets, folders, devices, and links to them)
 * are refused at once. This holds for RegularFile::read and for each store that reads a file:
 * settings, notes, the hooks inbox and the agents' configs. Each case makes the special file with
 * SpecialFiles and reads it inside an Unblocker, whose fired() turns true if the read outlasts
 * waitingRead, so a read stuck on a FIFO shows up as a failure. After the read, the test checks
 * the outcome or the message the user is given. It also checks that the special file is still in
 * place, with no set-aside copy beside it.
 */
#include "Brimlark/aihooks/AIHooksService.h"
#include "Brimlark/aihooks/install/AIHookInstaller.h"
#include "Brimlark/organizer/NotesService.h"
#include "platform/RegularFile.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeClock.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/StateFixture.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using SpecialFiles::Kind;

namespace {

// How long a read may take before the test takes it for one waiting on the FIFO's writer.
constexpr std::chrono::milliseconds waitingRead(3000);

} // namespace

// Every test function and every data row starts in a new temporary folder, so the special files
// one row makes never meet the next row.
class TestRegularFile : public QObject {
    Q_OBJECT
private:
    // Replaced in init before each test function and data row; the previous folder goes away with
    // its QTemporaryDir when the pointer is reassigned.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }

    // Runs `read` with a `kind` at `target`: it must come back without waiting on it and leave it
    // where it is. The socket stays bound meanwhile.
    void withSpecialFile(Kind kind, const QString& target, const std::function<void()>& read) {
        // Places such as hooks/inbox.json and .claude/settings.json lie in subfolders that do not
        // exist yet in the new temporary folder.
        QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
        // -1 means there is no descriptor to close; make fills it in when it binds a socket.
        int socket = -1;
        QVERIFY(SpecialFiles::make(kind, target, &socket));
        {
            // Lives only around the read. fired() turns true once the read has taken longer than
            // waitingRead, which the test takes for a read blocked on the FIFO.
            const SpecialFiles::Unblocker unblocker(target, waitingRead);
            read();
            QVERIFY2(!unblocker.fired(), "the read waited for the FIFO's writer");
        }
        // Closed only after the read, so the read meets a socket that is still bound.
        if (socket >= 0)
            ::close(socket);
        // Checked after the read returns, so a store that saved over the file or moved it aside
        // fails here even if its message was right.
        QVERIFY2(SpecialFiles::is(kind, target), "the file was replaced or moved aside");
    }

private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    // What is at a name decides the outcome, never what it is called; a link counts as what it
    // points at.
    void opensOnlyRegularFiles_data() {
        // make names what is put at the target, opened is the expected RegularFile::Opened as an
        // int, and error is the exact text why must hold, empty where none is given.
        QTest::addColumn<QString>("make");
        QTest::addColumn<int>("opened");
        QTest::addColumn<QString>("error");
        QTest::newRow("a regular file") << "regular" << int(RegularFile::Opened::ok) << QString();
        QTest::newRow("nothing") << "" << int(RegularFile::Opened::missing) << QString();
        // A link whose target does not exist reads as missing, not as something that is not
        // regular.
        QTest::newRow("a link to nothing") << "dangling" << int(RegularFile::Opened::missing) << QString();
        QTest::newRow("a FIFO") << "fifo" << int(RegularFile::Opened::notRegular)
                                << QStringLiteral("a FIFO, not a regular file");
        QTest::newRow("a link to a FIFO") << "fifo link" << int(RegularFile::Opened::notRegular)
                                          << QStringLiteral("a FIFO, not a regular file");
        QTest::newRow("a socket") << "socket" << int(RegularFile::Opened::notRegular)
                                  << QStringLiteral("a socket, not a regular file");
        QTest::newRow("a folder") << "folder" << int(RegularFile::Opened::notRegular)
                                  << QStringLiteral("a folder, not a regular file");
        // Built as a link to /dev/null, so this row also shows that a link is judged by what it
        // points at.
        QTest::newRow("a device") << "device" << int(RegularFile::Opened::notRegular)
                                  << QStringLiteral("a device, not a regular file");
        // The file exists but has no permission bits at all, so opening it as nobody fails with
        // the system's own message.
        QTest::newRow("a file it may not read")
            << "unreadable" << int(RegularFile::Opened::refused) << QStringLiteral("Permission denied");
    }
    void opensOnlyRegularFiles() {
        QFETCH(QString, make);
        QFETCH(int, opened);
        QFETCH(QString, error);
        const QString target = path(QStringLiteral("file"));
        const QString fifo = path(QStringLiteral("fifo"));
        // A FIFO is made in every row, though only the fifo link row points at it; the target is
        // always a separate name.
        QVERIFY(SpecialFiles::make(Kind::fifo, fifo));
        int socket = -1;
        // The regular file may be read by its owner and by others, so nobody can read it; the
        // unreadable one gets no permission bits.
        if (make == QLatin1String("regular") || make == QLatin1String("unreadable")) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("content");
            file.close();
            QVERIFY(QFile::setPermissions(target, make == QLatin1String("regular")
                                                      ? QFile::ReadOwner | QFile::ReadOther
                                                      : QFile::Permissions()));
        } else if (make == QLatin1String("dangling")) {
            QVERIFY(QFile::link(path(QStringLiteral("nowhere")), target));
        } else if (make == QLatin1String("fifo")) {
            QVERIFY(SpecialFiles::make(Kind::fifo, target));
        } else if (make == QLatin1String("fifo link")) {
            QVERIFY(QFile::link(fifo, target));
        } else if (make == QLatin1String("socket")) {
            QVERIFY(SpecialFiles::make(Kind::socket, target, &socket));
        } else if (make == QLatin1String("folder")) {
            QVERIFY(SpecialFiles::make(Kind::folder, target));
        } else if (make == QLatin1String("device")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), target));
        }
        // The superuser reads any file; as "nobody" the test meets the refusal a user meets.
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                         QFile::ExeGroup | QFile::ExeOther));
        QByteArray bytes;
        QString why;
        // Left unset here; the inner scope below always assigns it before the comparisons.
        RegularFile::Opened outcome;
        {
            // Declared before nobody, so it outlives it: when the scope closes, the identity
            // switch ends first and the unblocker second.
            const SpecialFiles::Unblocker unblocker(target, waitingRead);
            const SpecialFiles::ActingAsNobody nobody;
            outcome = RegularFile::read(target, &bytes, &why);
            QVERIFY2(!unblocker.fired(), "the read waited for the FIFO's writer");
        }
        if (socket >= 0)
            ::close(socket);
        QCOMPARE(int(outcome), opened);
        QCOMPARE(why, error);
        // Bytes are filled only on ok; every refusal leaves them empty.
        QCOMPARE(bytes, outcome == RegularFile::Opened::ok ? QByteArray("content") : QByteArray());
    }

    // Every file the program reads refuses what is not a regular file at once, says so where the
    // user looks, and keeps it as it is: neither replaced by a save nor moved aside as damaged.
    void everyPlaceRefusesSpecialFiles_data() {
        // Three kinds times six places make eighteen rows, named like "FIFO as notes.json".
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("place");
        const QList<std::pair<Kind, const char*>> kinds{
            {Kind::fifo, "FIFO"}, {Kind::socket, "socket"}, {Kind::folder, "folder"}};
        for (const auto& [kind, name] : kinds) {
            for (const char* place : {"defaults.json", "notes.json", "hooks/inbox.json",
                                      ".claude/settings.json", ".codex/config.toml", ".codex/hooks.json"})
                QTest::addRow("%s as %s", name, place) << kind << QString::fromLatin1(place);
        }
    }
    void everyPlaceRefusesSpecialFiles() {
        QFETCH(Kind, kind);
        QFETCH(QString, place);
        const QString home = path(QStringLiteral("home"));
        const QString support = path(QStringLiteral("support"));
        // Names starting with a dot are the agents' configs under home; the rest go under support,
        // e.g. hooks/inbox.json becomes support/hooks/inbox.json.
        const QString target =
            (place.startsWith(QLatin1Char('.')) ? home : support) + QLatin1Char('/') + place;
        QString told;
        withSpecialFile(kind, target, [&] {
            if (place == QLatin1String("defaults.json")) {
                UserDefaults defaults(target);
                // The save is refused, yet the value stays set in memory.
                QVERIFY(!defaults.setBool(QStringLiteral("key"), true));
                told = defaults.saveError();
                QCOMPARE(defaults.value(QStringLiteral("key")), QVariant(true));
            } else if (place == QLatin1String("notes.json")) {
                FakeClock clock;
                // Built on the special file, the store still holds one note to type into; a flush
                // after an edit neither sets a copy aside nor loses the edit.
                NotesService notes(target, &clock);
                told = notes.saveError();
                QCOMPARE(notes.notes().size(), 1);
                notes.updateCurrentNote(QStringLiteral("typed"));
                notes.flush();
                QVERIFY(notes.setAsidePath().isEmpty());
                QCOMPARE(notes.currentNote().body, QStringLiteral("typed"));
            } else if (place == QLatin1String("hooks/inbox.json")) {
                StateFixture state;
                // The reader runs on its thread; the service's end waits for it.
                AIHooksService service(state.appState, support, nullptr, nullptr, nullptr, &state.clock);
                service.startWatchingInbox();
                // The inbox problem is found on the reader's thread, so it is polled for up to two
                // seconds.
                QTRY_VERIFY_WITH_TIMEOUT(!service.inboxProblem().isEmpty(), 2000);
                told = service.inboxProblem();
                // Rereading by hand gives the same message rather than clearing it.
                service.refreshFromFile();
                QCOMPARE(service.inboxProblem(), told);
            } else {
                // Neither agent counts as installed while its config is a special file, and
                // installing reports why into told.
                const AIHookInstaller installer(home, support);
                const bool claude = place == QLatin1String(".claude/settings.json");
                QVERIFY(!(claude ? installer.claudeHooksInstalled() : installer.codexHooksInstalled()));
                QVERIFY(!(claude ? installer.installClaudeHooks(43434, {}, std::nullopt, &told)
                                 : installer.installCodexHooks(43434, {}, &told)));
            }
        });
        // Every place, whatever the kind, must use this same wording for the check to hold across
        // all eighteen rows.
        QVERIFY2(told.contains(QStringLiteral("not a regular file")), qPrintable(told));
        // Nothing was set aside beside it either.
        const QStringList beside = QFileInfo(target).dir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // ".unreadable-" is the suffix UserDefaults gives a file it sets aside; no store may leave
        // such a file here.
        for (const QString& name : beside)
            QVERIFY2(!name.contains(QStringLiteral(".unreadable-")), qPrintable(name));
    }
};

BRIMLARK_TEST_MAIN(TestRegularFile)
#include "tst_regularfile.moc"
