#include "Brimlark/aihooks/events/HookEventDecoder.h"
#include "Brimlark/aihooks/events/HookInputPreview.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

namespace {

QJsonValue optionalText(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// Everything the store, the rows, the pill and the notifications read of an event: its strict
// form (the id among it) and what lives beside it in memory, with the previews made of it.
QByteArray described(const HookEvent& event) {
    QJsonObject object = event.toJson();
    object.insert(QStringLiteral("timestamp_ms"), double(event.timestamp.toMSecsSinceEpoch()));
    object.insert(QStringLiteral("tool_input"), event.toolInput
                                                    ? QJsonValue(QString::fromUtf8(*event.toolInput))
                                                    : QJsonValue(QJsonValue::Null));
    object.insert(QStringLiteral("turn_id"), optionalText(event.turnID));
    object.insert(QStringLiteral("preview"), optionalText(HookInputPreview::of(event)));
    object.insert(QStringLiteral("wrapped_preview"),
                  optionalText(HookInputPreview::of(event, HookInputPreview::maxWrappedLength)));
    object.insert(QStringLiteral("file_name"), optionalText(HookInputPreview::fileName(event)));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// Request bodies as Claude Code and Codex write them, as the bridge posts them and in other
// shapes, against what the decoder made of each when they were recorded: the ids must not change
// (the same event keeps its id whichever way it came, and notifications are named by it), nor a
// letter of a title, a detail, a stored tool input or a preview.
class TestDecodedEvents : public QObject {
    Q_OBJECT
private slots:
    void eachBodyDecodesAsRecorded_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QList<QByteArray>>("expected");
        QFile file(QStringLiteral(BRIMLARK_DECODED_EVENTS));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).array();
        QVERIFY(entries.size() > 100);
        for (const QJsonValue& value : entries) {
            const QJsonObject entry = value.toObject();
            QList<QByteArray> expected;
            for (const QJsonValue& event : entry.value(QStringLiteral("events")).toArray())
                expected.append(QJsonDocument(event.toObject()).toJson(QJsonDocument::Compact));
            QTest::newRow(qPrintable(entry.value(QStringLiteral("name")).toString()))
                << entry.value(QStringLiteral("body")).toString().toUtf8()
                << entry.value(QStringLiteral("ok")).toBool()
                << entry.value(QStringLiteral("error")).toString() << expected;
        }
    }
    void eachBodyDecodesAsRecorded() {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        QFETCH(QList<QByteArray>, expected);
        const QDateTime now(QDate(2026, 12, 13), QTime(9, 30, 15, 250), QTimeZone::utc());
        const HookEventDecoder::Result result = HookEventDecoder::decode(body, now);
        QCOMPARE(result.ok, ok);
        QCOMPARE(result.error, error);
        QCOMPARE(result.events.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            QCOMPARE(described(result.events.at(i)), expected.at(i));
    }
};

BRIMLARK_TEST_MAIN(TestDecodedEvents)
#include "tst_decodedevents.moc"
