/*
 * Checks UserDefaults, the JSON-backed settings store. Values must keep their type and every digit
 * across a reload, registered defaults must answer without being stored, typed readers must
 * convert, and each write must reach the file at once, signal, and leave no staged copy. Damaged
 * or unwritable files are covered too: an unparsable file is moved aside under an ".unreadable-"
 * name, a failed save keeps the old file and holds the value in memory, and any store sweeps stale
 * staged copies when it is built. Delayed writes through setValueLater and batches through
 * UserDefaults::Batch are counted with FileWrites to prove one write per change and none when
 * nothing changed.
 */
#include "Brimlark/aihooks/AIHooksService.h"
#include "Brimlark/organizer/NotesService.h"
#include "launch_at_login/LaunchAtLogin.h"
#include "platform/AtomicWrite.h"
#include "platform/UserDefaults.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FileWrites.h"
#include "tests/support/StateFixture.h"
#include "tests/support/TestMain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <limits>
#include <memory>

// m_dir lives as long as the class, so init deletes defaults.json before each test; tests that
// need an empty folder make their own QTemporaryDir.
class TestUserDefaults : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString path(const QString& name = QStringLiteral("defaults.json")) const { return m_dir.filePath(name); }

    // Returns an empty array when the file cannot be opened, so a missing file compares like an
    // empty one.
    static QByteArray read(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Opens the file because QFile sets a time only on an open file, then dates its last change
    // back by seconds. Returns false if either step fails, which each caller checks.
    static bool changedAgo(const QString& file, int seconds) {
        QFile opened(file);
        return opened.open(QIODevice::ReadWrite) &&
               opened.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-seconds),
                                  QFileDevice::FileModificationTime);
    }
    // Truncates, so each call leaves exactly bytes in the file.
    static void write(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A value's exact JSON text.
    static QByteArray json(const QJsonValue& value) {
        // Wrapped in an array because a JSON document holds only an array or an object; compact
        // text lets two values be compared byte for byte, e.g. null gives [null].
        return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    }

private slots:
    void init() { QFile::remove(path()); }

    void valuesKeepTheirKindAcrossAReload_data() {
        // type is the QMetaType id the reloaded value must have.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("type");
        QTest::newRow("bool") << QVariant(true) << int(QMetaType::Bool);
        // Integers are set as qint64 and must come back as LongLong, not as a double.
        QTest::newRow("integer") << QVariant(qint64(42)) << int(QMetaType::LongLong);
        QTest::newRow("negative integer") << QVariant(qint64(-7)) << int(QMetaType::LongLong);
        QTest::newRow("fractional double") << QVariant(0.25) << int(QMetaType::Double);
        // A whole double must stay a double; later tests' files write such a value as {"$double":
        // 2}.
        QTest::newRow("whole double") << QVariant(2.0) << int(QMetaType::Double);
        QTest::newRow("text") << QVariant(QStringLiteral("oneShot")) << int(QMetaType::QString);
        // Text made of digits stays text and is not read back as a number.
        QTest::newRow("numeric text") << QVariant(QStringLiteral("12")) << int(QMetaType::QString);
        // Raw bytes, including a zero byte, must come back as QByteArray and not as text.
        QTest::newRow("data") << QVariant(QByteArray("\x00\x01\xffpath", 7)) << int(QMetaType::QByteArray);
        QTest::newRow("array") << QVariant(QVariantList{qint64(1), QStringLiteral("two"), false})
                               << int(QMetaType::QVariantList);
        QTest::newRow("dictionary") << QVariant(QVariantMap{{QStringLiteral("a"), qint64(1)},
                                                            {QStringLiteral("b"), QStringLiteral("x")}})
                                    << int(QMetaType::QVariantMap);
    }
    void valuesKeepTheirKindAcrossAReload() {
        QFETCH(QVariant, value);
        QFETCH(int, type);
        {
            // Scoped so this store is gone before the reload, which then depends on the file
            // alone.
            UserDefaults store(path());
            QVERIFY(store.setValue(QStringLiteral("k"), value));
        }
        UserDefaults reloaded(path());
        const QVariant back = reloaded.value(QStringLiteral("k"));
        QCOMPARE(back.typeId(), type);
        QCOMPARE(back, value);
    }

    void registeredDefaultsAnswerButAreNeverStored() {
        UserDefaults store(path());
        // Registered values answer reads but are not stored: contains stays false and no file is
        // created.
        store.registerDefaults(
            {{QStringLiteral("brimlark.flag"), true}, {QStringLiteral("brimlark.n"), qint64(3)}});
        QVERIFY(store.boolValue(QStringLiteral("brimlark.flag")));
        QCOMPARE(store.integer(QStringLiteral("brimlark.n")), 3);
        QVERIFY(!store.contains(QStringLiteral("brimlark.flag")));
        QVERIFY(!QFile::exists(path()));

        store.setBool(QStringLiteral("brimlark.flag"), false);
        QVERIFY(store.contains(QStringLiteral("brimlark.flag")));
        QVERIFY(!store.boolValue(QStringLiteral("brimlark.flag")));
        // Only the key that was set reaches the file; the other registered default never appears
        // on disk.
        const QJsonObject onDisk = QJsonDocument::fromJson(read(path())).object();
        QCOMPARE(onDisk.keys(), QStringList{QStringLiteral("brimlark.flag")});
        QCOMPARE(onDisk.value(QStringLiteral("brimlark.flag")).toBool(true), false);

        // Removing the stored key lets the registered default answer again, and the rewritten file
        // is left with no keys.
        store.remove(QStringLiteral("brimlark.flag"));
        QVERIFY(!store.contains(QStringLiteral("brimlark.flag")));
        QVERIFY(store.boolValue(QStringLiteral("brimlark.flag")));
        QVERIFY(UserDefaults(path()).keys().isEmpty());
    }

    void typedReadersConvertLikeAPropertyListStore() {
        UserDefaults store(path());
        // "YES" reads as true. " 2.5 " is trimmed and read as 2.5, and its integer is 2, just as
        // 3.9 gives 3: the fraction is dropped.
        store.setString(QStringLiteral("yes"), QStringLiteral("YES"));
        store.setString(QStringLiteral("num"), QStringLiteral(" 2.5 "));
        store.setDouble(QStringLiteral("d"), 3.9);
        store.setArray(QStringLiteral("list"), {qint64(1)});
        QVERIFY(store.boolValue(QStringLiteral("yes")));
        QCOMPARE(store.doubleValue(QStringLiteral("num")), 2.5);
        QCOMPARE(store.integer(QStringLiteral("num")), 2);
        QCOMPARE(store.integer(QStringLiteral("d")), 3);
        // A double reads as its text, 3.9. An array has no string, integer or dictionary reading
        // and gives nullopt, 0 or empty, like a missing key.
        QCOMPARE(store.string(QStringLiteral("d")).value_or(QString()), QStringLiteral("3.9"));
        QVERIFY(!store.string(QStringLiteral("list")).has_value());
        QVERIFY(!store.string(QStringLiteral("missing")).has_value());
        QCOMPARE(store.integer(QStringLiteral("list")), 0);
        QVERIFY(store.dictionary(QStringLiteral("list")).isEmpty());
    }

    void keysAreEnumeratedByPrefix() {
        UserDefaults store(path());
        store.setBool(QStringLiteral("brimlark.aiHookAccess.codex"), true);
        store.setBool(QStringLiteral("brimlark.aiHookAccess.claude"), true);
        store.setBool(QStringLiteral("brimlark.haloMode"), true);
        store.setBool(QStringLiteral("KeyboardShortcuts_toggleBasic"), true);
        // Only the keys with the prefix come back, in sorted order: claude before codex, though
        // codex was set first.
        QCOMPARE(store.keys(QStringLiteral("brimlark.aiHookAccess.")),
                 (QStringList{QStringLiteral("brimlark.aiHookAccess.claude"),
                              QStringLiteral("brimlark.aiHookAccess.codex")}));
        QCOMPARE(store.keys().size(), 4);
    }

    void everyWriteIsOnDiskAtOnceAndSignalled() {
        UserDefaults store(path());
        // Setting the same value twice emits valueChanged both times.
        QSignalSpy spy(&store, &UserDefaults::valueChanged);
        store.setInteger(QStringLiteral("a"), 1);
        store.setInteger(QStringLiteral("a"), 1);
        QCOMPARE(spy.count(), 2);
        // A second store on the same path sees the value, so the write reached the file before
        // setInteger returned.
        QCOMPARE(UserDefaults(path()).integer(QStringLiteral("a")), 1);
        // No temporary files are left beside the store.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("defaults.json")});
    }

    void unparsableFileIsKeptAsideNotOverwritten_data() {
        QTest::addColumn<QByteArray>("content");
        // Cut-off JSON, a top-level array and binary bytes each count as unparsable.
        QTest::newRow("broken json") << QByteArray("{\"brimlark.haloMode\": \"ambient\",");
        QTest::newRow("not an object") << QByteArray("[1, 2, 3]");
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n", 8);
    }
    void unparsableFileIsKeptAsideNotOverwritten() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("defaults.json"));
        write(file, content);

        // The store logs a critical message while it is being built, so the expectation must be
        // set before the constructor runs.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("could not be parsed")));
        UserDefaults store(file);
        // With the file unusable, registered defaults still answer.
        store.registerDefaults({{QStringLiteral("brimlark.haloMode"), QStringLiteral("oneShot")}});
        QCOMPARE(store.string(QStringLiteral("brimlark.haloMode")).value_or(QString()),
                 QStringLiteral("oneShot"));
        QVERIFY(!store.quarantinedPath().isEmpty());
        // The damaged file is moved to a name that begins with its own path and ".unreadable-";
        // its bytes are kept and the original name is freed.
        QVERIFY(store.quarantinedPath().startsWith(file + QStringLiteral(".unreadable-")));
        QCOMPARE(read(store.quarantinedPath()), content);
        QVERIFY(!QFile::exists(file));

        // The next write makes a new JSON object at the original name and leaves the kept copy as
        // it was.
        store.setBool(QStringLiteral("brimlark.haloOnMedia"), false);
        QCOMPARE(read(store.quarantinedPath()), content);
        QVERIFY(QJsonDocument::fromJson(read(file)).isObject());
    }

    void aSecondDamagedFileDoesNotReplaceTheFirstKeptAside() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("defaults.json"));
        QStringList kept;
        // Two damaged files at the same path, one after the other, each get their own name, so the
        // second does not overwrite the first.
        for (const QByteArray& content : {QByteArray("{first"), QByteArray("{second")}) {
            write(file, content);
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("could not be parsed")));
            UserDefaults store(file);
            kept.append(store.quarantinedPath());
        }
        QVERIFY(kept.at(0) != kept.at(1));
        QCOMPARE(read(kept.at(0)), QByteArray("{first"));
        QCOMPARE(read(kept.at(1)), QByteArray("{second"));
    }

    void failedWriteIsReportedAndLogged() {
        // The store's folder cannot be made: its parent is a regular file.
        write(path(QStringLiteral("blocker")), "x");
        // The store's path lies under a regular file, so its folder can never be made.
        UserDefaults store(path(QStringLiteral("blocker/defaults.json")));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("defaults save failed")));
        // setBool reports the failed save, but the value stays set in memory.
        QVERIFY(!store.setBool(QStringLiteral("a"), true));
        QVERIFY(store.boolValue(QStringLiteral("a")));
    }

    // A full disk, played by a file-size limit: the write is cut off before its first byte, part
    // way through the last flush of the write buffer, or inside a write larger than that buffer.
    void aWriteThatCannotFinishKeepsTheOldFile_data() {
        // limit is the file-size limit in bytes, and valueSize is the length of the string that
        // has to be written under it.
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("valueSize");
        QTest::newRow("nothing fits") << 0 << 8;
        QTest::newRow("cut short in the buffer") << 16 << 8;
        QTest::newRow("cut short past the buffer") << 4096 << 256 * 1024;
    }
    void aWriteThatCannotFinishKeepsTheOldFile() {
        QFETCH(int, limit);
        QFETCH(int, valueSize);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("defaults.json"));
        {
            // A first store writes a small valid file; its bytes are the reference for what must
            // survive.
            UserDefaults store(file);
            QVERIFY(store.setString(QStringLiteral("brimlark.haloMode"), QStringLiteral("ambient")));
            QVERIFY(store.setBool(QStringLiteral("brimlark.hoverToPeek"), false));
        }
        const QByteArray before = read(file);
        UserDefaults store(file);
        const QString value(valueSize, QLatin1Char('x'));
        // The log line must name the file and give a reason; the path is escaped because it may
        // hold characters that are special in a regular expression.
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("^defaults save failed: ") +
                                                QRegularExpression::escape(file) + QStringLiteral(": .+")));
        {
            // The limit holds only inside this scope, so the writes after it run with no limit.
            brimlark::test::FileSizeLimit fileSizeLimit{rlim_t(limit)};
            QVERIFY(fileSizeLimit.isActive());
            QVERIFY(!store.setString(QStringLiteral("brimlark.note"), value));
        }
        // The old file is byte for byte unchanged and no staged copy is left, yet the new value is
        // still held in memory.
        QCOMPARE(read(file), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("defaults.json")});
        QCOMPARE(store.string(QStringLiteral("brimlark.note")).value_or(QString()), value);

        // The change held in memory goes out with the next write that succeeds.
        QVERIFY(store.setInteger(QStringLiteral("brimlark.lastAdvancedPage"), 2));
        // A reload sees both the value whose write failed and the value written before the limit.
        UserDefaults reloaded(file);
        QCOMPARE(reloaded.string(QStringLiteral("brimlark.note")).value_or(QString()), value);
        QCOMPARE(reloaded.string(QStringLiteral("brimlark.haloMode")).value_or(QString()),
                 QStringLiteral("ambient"));
    }

    // Values under keys this version does not use (a newer version's, or the user's) are written
    // back as they were read, and so is a value read and stored again under another key.
    void valuesFromTheFileAreWrittenBackAsTheyWere_data() {
        // Each value sits under a key this store never sets, and is then copied under "copy".
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("null in an array") << QByteArray("[1, null, 2]");
        QTest::newRow("null in an object") << QByteArray(R"({"a": null, "b": [null]})");
        QTest::newRow("integer past 2^53") << QByteArray("9007199254740993");
        QTest::newRow("largest integer") << QByteArray("9223372036854775807");
        QTest::newRow("smallest integer") << QByteArray("-9223372036854775808");
        QTest::newRow("large integer in an object") << QByteArray(R"({"id": 1234567890123456789})");
        QTest::newRow("whole double") << QByteArray(R"({"$double": 2})");
        QTest::newRow("fraction") << QByteArray("0.25");
        QTest::newRow("data") << QByteArray(R"({"$data": "AAH/"})");
    }
    void valuesFromTheFileAreWrittenBackAsTheyWere() {
        QFETCH(QByteArray, value);
        write(path(), "{\"future.value\": " + value + "}");
        // The expected text is what Qt's own JSON reader and writer make of the same value, in
        // compact form; the untouched key and the copy must both match it.
        const QByteArray expected = json(QJsonDocument::fromJson("[" + value + "]").array().first());
        UserDefaults store(path());
        QVERIFY(store.contains(QStringLiteral("future.value")));
        // Writing an unrelated key rewrites the whole file, which is what puts future.value to the
        // test.
        QVERIFY(store.setBool(QStringLiteral("brimlark.haloOnMedia"), false));
        // Goes through value() and setValue, so the copy must be written in the same form, e.g.
        // {"$double": 2} stays that object.
        QVERIFY(store.setValue(QStringLiteral("copy"), store.value(QStringLiteral("future.value"))));

        const QJsonObject onDisk = QJsonDocument::fromJson(read(path())).object();
        QCOMPARE(json(onDisk.value(QStringLiteral("future.value"))), expected);
        QCOMPARE(json(onDisk.value(QStringLiteral("copy"))), expected);
    }

    // A number the JSON reader would round or refuse neither sets the file aside nor changes: its
    // key is written back in its own text, until the program stores that key.
    void aHandEditedNumberKeepsItsText_data() {
        // readAs is what doubleValue must give; 0.0 skips that check, which the array, object and
        // 1e-400 rows use.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<double>("readAs");
        QTest::newRow("integer beyond 64 bits")
            << QByteArray("12345678901234567890") << 12345678901234567890.0;
        QTest::newRow("beyond a double") << QByteArray("1e400") << qInf();
        QTest::newRow("below minus a double") << QByteArray("-1E+400") << -qInf();
        QTest::newRow("below a double's smallest") << QByteArray("1e-400") << 0.0;
        QTest::newRow("more digits than a double holds")
            << QByteArray("0.1000000000000000055511151231257827") << 0.1;
        QTest::newRow("inside an array, over lines") << QByteArray("[\n  1,\n  1e400\n]") << 0.0;
        // The string holds a look-alike number, a comma, an escaped quote and a brace, so a scan
        // for the number's text must skip over string contents.
        QTest::newRow("beside a string that looks alike")
            << QByteArray("{\"n\": 99999999999999999999, \"s\": \"1e400, \\\"}\"}") << 0.0;
    }
    void aHandEditedNumberKeepsItsText() {
        QFETCH(QByteArray, value);
        QFETCH(double, readAs);
        const QByteArray member = "\"hand.edited\": " + value;
        // The file is laid out over several lines with the hand-edited member last, the way a
        // person might write it.
        write(path(), "{\n  \"brimlark.count\": 3,\n  " + member + "\n}\n");
        {
            UserDefaults store(path());
            // The file is accepted, not set aside, though the reader cannot hold the number
            // exactly.
            QCOMPARE(store.quarantinedPath(), QString());
            QCOMPARE(store.integer(QStringLiteral("brimlark.count")), 3);
            QVERIFY(store.contains(QStringLiteral("hand.edited")));
            if (readAs != 0.0)
                QCOMPARE(store.doubleValue(QStringLiteral("hand.edited")), readAs);
            // Storing another key rewrites the file; the scope ends the store before the text is
            // checked.
            QVERIFY(store.setInteger(QStringLiteral("brimlark.count"), 4));
        }
        const QByteArray written = read(path());
        // The member's original text, spacing included, must be in the new file.
        QVERIFY2(written.contains(member), written.constData());
        // No set-aside copy and no staged copy is left beside the file.
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("defaults.json.*")}, QDir::Files),
                 QStringList());
        UserDefaults again(path());
        QCOMPARE(again.integer(QStringLiteral("brimlark.count")), 4);
        // Once the program stores the key itself, the old text is dropped and the new value is
        // written normally.
        QVERIFY(again.setInteger(QStringLiteral("hand.edited"), 5));
        const QJsonObject onDisk = QJsonDocument::fromJson(read(path())).object();
        QCOMPARE(onDisk.value(QStringLiteral("hand.edited")).toInteger(), 5);
        QCOMPARE(onDisk.value(QStringLiteral("brimlark.count")).toInteger(), 4);
    }

    // What a write killed mid-way left beside the file goes at the next start; nothing else does.
    void staleStagedCopiesAreRemovedAtStart_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("removed");
        // Only the file's own name, a dot and six letters or digits count as a staged copy; a
        // seven-character suffix, another file's name or other characters are kept.
        QTest::newRow("staged copy") << QStringLiteral("defaults.json.Ab12Cd") << true;
        QTest::newRow("longer suffix") << QStringLiteral("defaults.json.backup1") << false;
        QTest::newRow("another file's copy") << QStringLiteral("other.json.Ab12Cd") << false;
        QTest::newRow("not letters or digits") << QStringLiteral("defaults.json.a-b_cd") << false;
    }

    void staleStagedCopiesAreRemovedAtStart() {
        QFETCH(QString, name);
        QFETCH(bool, removed);
        // The store's own file must come through the sweep unchanged.
        write(path(), "{\"kept\":true}");
        write(path(name), "{\"half");
        // Left an hour ago: a copy changed moments ago may be a write under way.
        QVERIFY(changedAgo(path(name), 3600));
        // removeStaleCopies returns how many copies it removed: 1 or 0 here.
        QCOMPARE(AtomicWrite::removeStaleCopies(path()), removed ? 1 : 0);
        QCOMPARE(QFile::exists(path(name)), !removed);
        QCOMPARE(read(path()), QByteArray("{\"kept\":true}"));
        // Cleans up m_dir, which init does not, so the next row starts without this name.
        QFile::remove(path(name));
    }

    // Whichever store's file it is, the copy goes when the store is built at the next start.
    void everyStoreRemovesStaleCopies_data() {
        QTest::addColumn<QString>("file"); // in the store's folder; none for the autostart entry
        // age is how many seconds ago the copy was last changed.
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("removed");
        QTest::newRow("settings") << "defaults.json" << 3600 << true;
        QTest::newRow("notes") << "notes.json" << 3600 << true;
        QTest::newRow("hooks inbox") << "support/hooks/inbox.json" << 3600 << true;
        QTest::newRow("hook bridge script") << "support/hooks/brimlark-hook-bridge.py" << 3600 << true;
        // The autostart entry has a fixed path, LaunchAtLogin::entryPath(), outside the temporary
        // folder.
        QTest::newRow("autostart entry") << "" << 3600 << true;
        // A copy changed just now may belong to a write in progress, so it stays.
        QTest::newRow("hooks inbox, copy changed just now") << "support/hooks/inbox.json" << 0 << false;
    }
    void everyStoreRemovesStaleCopies() {
        QFETCH(QString, file);
        QFETCH(int, age);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        const QString target = file.isEmpty() ? LaunchAtLogin::entryPath() : dir.filePath(file);
        QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
        // The copy's name is the target plus a dot and six letters or digits, the form
        // removeStaleCopies removes.
        write(target + QStringLiteral(".Ab12Cd"), "{\"half");
        QVERIFY(changedAgo(target + QStringLiteral(".Ab12Cd"), age));
        // Each branch only builds the owner of the file, or calls setEnabled(false) for the
        // autostart entry; the sweep must happen as part of that, with no call of its own.
        if (file.isEmpty()) {
            LaunchAtLogin::setEnabled(false);
        } else if (file.startsWith(QLatin1String("support/"))) {
            StateFixture f;
            // The hooks service gets the support folder, which covers both the inbox and the
            // bridge script in hooks/.
            AIHooksService hooks(f.appState, dir.filePath(QStringLiteral("support")), nullptr, nullptr,
                                 nullptr, &f.clock);
        } else if (file == NotesService::fileName()) {
            // fileName() is compared with the row's bare name, so only the notes row lands here.
            NotesService notes(target);
        } else {
            UserDefaults defaults(target);
        }
        QCOMPARE(QFile::exists(target + QStringLiteral(".Ab12Cd")), !removed);
        // Needed for the autostart row, whose copy lies outside the temporary folder.
        QFile::remove(target + QStringLiteral(".Ab12Cd"));
    }

    void integersKeepEveryDigitAcrossAReload_data() {
        QTest::addColumn<qint64>("value");
        // 2^53 + 1 is the first integer a double cannot hold, so any trip through a double would
        // change it.
        QTest::newRow("2^53 + 1") << qint64(9007199254740993LL);
        QTest::newRow("largest") << std::numeric_limits<qint64>::max();
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min();
    }
    void integersKeepEveryDigitAcrossAReload() {
        QFETCH(qint64, value);
        {
            UserDefaults store(path());
            QVERIFY(store.setInteger(QStringLiteral("own.id"), value));
        }
        UserDefaults reloaded(path());
        // Must read back as a LongLong, not as a double.
        QCOMPARE(reloaded.value(QStringLiteral("own.id")).typeId(), int(QMetaType::LongLong));
        QCOMPARE(reloaded.integer(QStringLiteral("own.id")), value);
        // Writing an unrelated key rewrites the file, and the large integer must survive that too.
        QVERIFY(reloaded.setBool(QStringLiteral("x"), true));
        QCOMPARE(UserDefaults(path()).integer(QStringLiteral("own.id")), value);
    }
    // A value set for later is there at once and reaches the file once, however often it changed,
    // by whichever comes first: the pause, another write, a flush or the store's end.
    void aValueSetLaterReachesTheFileOnce_data() {
        QTest::addColumn<QString>("by");
        QTest::newRow("the pause") << "pause";
        QTest::newRow("another write") << "write";
        QTest::newRow("a flush") << "flush";
        QTest::newRow("the store's end") << "end";
    }
    void aValueSetLaterReachesTheFileOnce() {
        QFETCH(QString, by);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("defaults.json"));
        const QString key = QStringLiteral("brimlark.lastAdvancedPage");
        // Held by pointer so that the store's end can be triggered by resetting it.
        auto store = std::make_unique<UserDefaults>(file);
        QSignalSpy changes(store.get(), &UserDefaults::valueChanged);
        // Three changes to the same key, each only scheduled.
        for (int page = 1; page <= 3; ++page)
            store->setValueLater(key, page);
        // The newest value and all three change signals are there at once, but no file exists yet
        // in this new folder.
        QCOMPARE(store->integer(key), 3);
        QCOMPARE(changes.count(), 3);
        QVERIFY(store->hasPendingWrite());
        QVERIFY(!QFile::exists(file));

        // Polls for up to five times writeDelayMs, waiting for the delayed write.
        if (by == QLatin1String("pause"))
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file), UserDefaults::writeDelayMs * 5);
        else if (by == QLatin1String("write"))
            QVERIFY(store->setBool(QStringLiteral("brimlark.haloOnMedia"), false));
        else if (by == QLatin1String("flush"))
            QVERIFY(store->flush());
        else
            store.reset();
        // Skipped when reset has already ended the store.
        if (store)
            QVERIFY(!store->hasPendingWrite());
        // A new store reads 3 from the file, and the folder holds only that file, with no staged
        // copy.
        QCOMPARE(UserDefaults(file).integer(key), 3);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("defaults.json")});
    }

    // Storing what a key holds writes nothing, however large the file; the changes made while a
    // batch lives are one write, when the outermost batch ends.
    void aChangeIsWrittenOnceAndNoChangeNever_data() {
        QTest::addColumn<QString>("changes");
        QTest::addColumn<int>("writes");
        QTest::newRow("what each key holds") << "same" << 0;
        QTest::newRow("a whole number as a double") << "kind" << 1;
        QTest::newRow("three changes in a batch") << "batch" << 1;
        QTest::newRow("a batch that changes nothing") << "batch same" << 0;
        QTest::newRow("a batch in a batch") << "nested" << 1;
    }
    void aChangeIsWrittenOnceAndNoChangeNever() {
        QFETCH(QString, changes);
        QFETCH(int, writes);
        // Makes the file over a megabyte long; storing what is already there must still write
        // nothing.
        const QByteArray large(1 << 20, 'x');
        // Whole doubles are stored in "$double" form, so setting ratio to 2 as a double and 3.0 in
        // the list must count as equal to them.
        write(path(), "{\"count\": 1, \"ratio\": {\"$double\": 2}, \"list\": [1, \"x\", {\"$double\": 3}], "
                      "\"large\": \"" +
                          large + "\"}");
        UserDefaults store(path());
        // Counts the writes made to the file after this point.
        const FileWrites written(path());
        auto storeWhatIsThere = [&] {
            QVERIFY(store.setInteger(QStringLiteral("count"), 1));
            QVERIFY(store.setDouble(QStringLiteral("ratio"), 2));
            QVERIFY(store.setArray(QStringLiteral("list"), {1, QStringLiteral("x"), 3.0}));
            QVERIFY(store.setString(QStringLiteral("large"), QString::fromLatin1(large)));
            // A delayed write of the same value schedules nothing, as the hasPendingWrite check at
            // the end shows.
            store.setValueLater(QStringLiteral("count"), 1);
        };
        if (changes == QLatin1String("same")) {
            storeWhatIsThere();
        } else if (changes == QLatin1String("kind")) {
            // count holds the integer 1, so storing the double 1 changes its kind; that counts as
            // a change and is written once.
            QVERIFY(store.setDouble(QStringLiteral("count"), 1));
        } else {
            // Changes made inside the batch write nothing until it ends; its end is the single
            // write.
            const UserDefaults::Batch batch(store);
            if (changes == QLatin1String("batch same")) {
                storeWhatIsThere();
            } else {
                QVERIFY(store.setBool(QStringLiteral("on"), true));
                QVERIFY(store.setInteger(QStringLiteral("count"), 2));
                QVERIFY(store.remove(QStringLiteral("large")));
            }
            if (changes == QLatin1String("nested")) {
                // Ending the inner batch writes nothing; only the outer batch's end does.
                const UserDefaults::Batch inner(store);
                QVERIFY(store.setString(QStringLiteral("more"), QStringLiteral("x")));
            }
            // Still inside the outer batch, so nothing may have been written yet.
            QCOMPARE(written.count(), 0);
        }
        QCOMPARE(written.count(), writes);
        QVERIFY(!store.hasPendingWrite());
        // The file holds what the store does.
        UserDefaults reloaded(path());
        // The reloaded file must match the store key for key and value for value.
        QCOMPARE(reloaded.keys(), store.keys());
        for (const QString& key : store.keys())
            QCOMPARE(reloaded.value(key), store.value(key));
    }
};

BRIMLARK_TEST_MAIN(TestUserDefaults)
#include "tst_userdefaults.moc"
