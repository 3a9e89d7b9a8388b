/*
 * Keeps keyed settings in memory and in one JSON object file, read once by the constructor and
 * written back whole after changes. Three maps stay in step: m_values holds the decoded values the
 * getters read, m_written their JSON encoding, so a save re-encodes only what changed, and
 * m_verbatim the original text of hand-edited numbers JSON could not read back faithfully. Setters
 * update all three, then save at once, defer inside a Batch, or arm a single-shot timer; flush()
 * writes what is pending. A file that cannot be read or parsed is moved aside, or left untouched
 * with the store read-only and changes kept in memory.
 */
#include "platform/UserDefaults.h"

#include "platform/AtomicWrite.h"
#include "platform/PlatformLog.h"
#include "platform/RegularFile.h"
#include "platform/SetAside.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// These tags mark one-member JSON objects that stand for values JSON has no form for: base64 bytes
// under kDataTag, and under kDoubleTag a double that must stay a double (whole, or as text when
// not finite).
const QString kDataTag = QStringLiteral("$data");
const QString kDoubleTag = QStringLiteral("$double");

// Integers of every width count alike, so an int and a qint64 encode, compare and convert the same
// way; bool is not among them and is tested separately wherever this is used.
bool isInteger(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isDouble(const QVariant& v) {
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

QJsonValue encode(const QVariant& v) {
    if (v.typeId() == QMetaType::Nullptr)
        return QJsonValue(QJsonValue::Null);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isInteger(v))
        return v.toLongLong();
    if (isDouble(v)) {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return QJsonObject{{kDoubleTag, QString::number(d)}};
        if (d == std::floor(d))
            return QJsonObject{{kDoubleTag, d}};
        return d;
    }
    if (v.typeId() == QMetaType::QByteArray)
        return QJsonObject{{kDataTag, QString::fromLatin1(v.toByteArray().toBase64())}};
    if (v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList) {
        QJsonArray array;
        for (const QVariant& item : v.toList())
            array.append(encode(item));
        return array;
    }
    if (v.typeId() == QMetaType::QVariantMap) {
        QJsonObject object;
        const QVariantMap map = v.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.insert(it.key(), encode(it.value()));
        return object;
    }
    return v.toString();
}

// Reverses encode(); a JSON Undefined gives an invalid QVariant, which load() drops. Traced for
// numbers: 5 gives whole 5, an integer; 0.5 gives whole 0 and d 0.5, a double; 0 gives whole 0 and
// d 0, the integer 0.
QVariant decode(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double: {
        // A whole number that fits in 64 bits is an integer, with every digit; toInteger() gives
        // 0 for any other number, and only the number 0 itself compares equal to 0.
        const qint64 whole = value.toInteger();
        const double d = value.toDouble();
        if (whole != 0 || d == 0)
            return whole;
        return d;
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        QVariantList list;
        const QJsonArray array = value.toArray();
        for (const QJsonValue& item : array)
            list.append(decode(item));
        return list;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        // Only a one-member object is read as a tag; an object with more members stays a map even
        // when one of its keys is a tag.
        if (object.size() == 1 && object.value(kDataTag).isString())
            return QByteArray::fromBase64(object.value(kDataTag).toString().toLatin1());
        if (object.size() == 1 && object.contains(kDoubleTag)) {
            const QJsonValue inner = object.value(kDoubleTag);
            return inner.isString() ? inner.toString().toDouble() : inner.toDouble();
        }
        QVariantMap map;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            map.insert(it.key(), decode(it.value()));
        return map;
    }
    case QJsonValue::Null:
        return QVariant::fromValue(nullptr);
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

// The JSON that encode() makes of a value, by kind.
enum class Written { null, boolean, integer, number, data, list, map, text };

// Tests in the same order as encode(), so each value lands in the kind encode() would write it as.
Written writtenAs(const QVariant& v) {
    if (v.typeId() == QMetaType::Nullptr)
        return Written::null;
    if (v.typeId() == QMetaType::Bool)
        return Written::boolean;
    if (isInteger(v))
        return Written::integer;
    if (isDouble(v))
        return Written::number;
    if (v.typeId() == QMetaType::QByteArray)
        return Written::data;
    if (v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList)
        return Written::list;
    if (v.typeId() == QMetaType::QVariantMap)
        return Written::map;
    return Written::text;
}

// Whether encode() writes two values alike: an integer and the whole double of the same value are
// not, an int and a qint64 of the same value are.
bool writtenAlike(const QVariant& a, const QVariant& b) {
    const Written kind = writtenAs(a);
    if (kind != writtenAs(b))
        return false;
    switch (kind) {
    case Written::null:
        return true;
    case Written::boolean:
        return a.toBool() == b.toBool();
    case Written::integer:
        return a.toLongLong() == b.toLongLong();
    case Written::number: {
        const double left = a.toDouble();
        const double right = b.toDouble();
        // Non-finite values are compared by their text, so nan matches nan although nan != nan;
        // the sign test keeps 0.0 and -0.0 apart, which compare equal but are written differently.
        if (!std::isfinite(left) || !std::isfinite(right))
            return QString::number(left) == QString::number(right);
        return left == right && std::signbit(left) == std::signbit(right);
    }
    case Written::data:
        return a.toByteArray() == b.toByteArray();
    case Written::list: {
        const QVariantList left = a.toList();
        const QVariantList right = b.toList();
        return left.size() == right.size() &&
               std::equal(left.cbegin(), left.cend(), right.cbegin(), writtenAlike);
    }
    case Written::map: {
        const QVariantMap left = a.toMap();
        const QVariantMap right = b.toMap();
        if (left.size() != right.size())
            return false;
        // QVariantMap iterates in key order, so walking both maps in step pairs equal keys when
        // the two hold the same keys.
        for (auto l = left.cbegin(), r = right.cbegin(); l != left.cend(); ++l, ++r) {
            if (l.key() != r.key() || !writtenAlike(l.value(), r.value()))
                return false;
        }
        return true;
    }
    case Written::text:
        return a.toString() == b.toString();
    }
    return false;
}

// "true" or "yes" in any case and with spaces around, otherwise any number that parses to
// non-zero: " 2 " is true, "no", "0" and "abc" are false.
bool textAsBool(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("yes"))
        return true;
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok && d != 0;
}

// How the JSON reader takes a number's text: with every digit (an integer that fits in 64 bits, a
// fraction a double holds to the digits written), rounded to a double that writes back other
// digits (a longer integer), or refused (beyond a double's range, 1e400, or below it).
enum class NumberReading { faithful, rounded, refused };

// Traces: "12" parses as a qint64 and is faithful; a 21-digit integer overflows qint64, parses as
// a double and, being whole, is rounded; "0.1" has one significant digit and is faithful; "1e400"
// and "1e-400" end refused, at the failed conversion or at the later infinity and underflow
// checks.
NumberReading readingOf(const QByteArray& number, double* value) {
    bool ok = false;
    const bool whole = !number.contains('.') && !number.contains('e') && !number.contains('E');
    if (whole) {
        number.toLongLong(&ok);
        if (ok)
            return NumberReading::faithful;
    }
    *value = number.toDouble(&ok);
    if (!ok) {
        // Out of a double's range (the text is a valid number): past its largest or below its
        // smallest, as the exponent's sign says.
        const qsizetype exponent = std::max(number.indexOf('e'), number.indexOf('E'));
        // The exponent is negative when a '-' follows the 'e'; "-1e400" therefore sets -infinity
        // and "1e-400" sets 0.
        const bool below = exponent >= 0 && number.indexOf('-', exponent) > exponent;
        const double magnitude = below ? 0.0 : std::numeric_limits<double>::infinity();
        *value = number.startsWith('-') ? -magnitude : magnitude;
        return NumberReading::refused;
    }
    // Counts significant digits before the exponent, from the first non-zero digit on: "0.00123"
    // counts 3, "1.50000000000000000" counts 18, trailing zeros included, and is rounded.
    qsizetype digits = 0;
    bool nonZero = false;
    for (const char c : number) {
        if (c == 'e' || c == 'E')
            break;
        if (c >= '1' && c <= '9')
            nonZero = true;
        if (nonZero && c >= '0' && c <= '9')
            ++digits;
    }
    if (!std::isfinite(*value) || (*value == 0 && nonZero))
        return NumberReading::refused;
    return whole || digits > 17 ? NumberReading::rounded : NumberReading::faithful;
}

// Matches strict JSON numbers only; tokens such as "01", "1." or "+1" fail, stay untouched and are
// left for the parser to reject.
bool isJsonNumber(const QByteArray& token) {
    static const QRegularExpression grammar(
        QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?$"));
    return grammar.match(QLatin1String(token)).hasMatch();
}

// The text of a JSON object document with each number the reader would refuse replaced by the
// form decode() reads as that double; `verbatim` gets the text, as written, of every top-level
// value holding a number that does not read back faithfully, by its key. Text that is no JSON
// object is given back as it is, for the reader to refuse.
QByteArray readableForm(const QByteArray& text, QHash<QString, QByteArray>* verbatim) {
    // A single pass of scanning, not parsing: it tracks nesting depth, whether the next string at
    // depth 1 is a key, where the current top-level member's value starts, and how much of the
    // text `out` has taken so far (`copied`).
    QByteArray out;
    qsizetype copied = 0;
    int depth = 0;
    bool expectKey = false;
    QByteArray key;
    qsizetype valueStart = -1;
    bool unfaithful = false;
    // The key's raw text, quotes and escapes included, is decoded by parsing it as a one-element
    // JSON array; the value's text runs from after the colon to the comma or closing brace,
    // trimmed.
    const auto finishMember = [&](qsizetype end) {
        if (unfaithful && valueStart >= 0) {
            const QJsonArray decoded = QJsonDocument::fromJson('[' + key + ']').array();
            if (decoded.size() == 1 && decoded.at(0).isString())
                verbatim->insert(decoded.at(0).toString(), text.mid(valueStart, end - valueStart).trimmed());
        }
        unfaithful = false;
        valueStart = -1;
    };
    for (qsizetype i = 0; i < text.size();) {
        const char c = text.at(i);
        // A string is skipped whole, a backslash skipping the character after it, so digits,
        // braces or commas inside strings are never taken for structure.
        if (c == '"') {
            const qsizetype start = i++;
            while (i < text.size() && text.at(i) != '"')
                i += text.at(i) == '\\' ? 2 : 1;
            ++i;
            if (depth == 1 && expectKey)
                key = text.mid(start, i - start);
            continue;
        }
        // Any number inside a top-level value, however deeply nested, marks that whole value
        // unfaithful, so the member's entire text is kept verbatim; numbers at depth 0 or not
        // valid JSON count as faithful.
        if (c == '-' || (c >= '0' && c <= '9')) {
            const qsizetype start = i;
            while (i < text.size() &&
                   (QByteArrayView("+-.eE").contains(text.at(i)) || (text.at(i) >= '0' && text.at(i) <= '9')))
                ++i;
            const QByteArray token = text.mid(start, i - start);
            double value = 0;
            const NumberReading reading =
                depth >= 1 && isJsonNumber(token) ? readingOf(token, &value) : NumberReading::faithful;
            unfaithful = unfaithful || reading != NumberReading::faithful;
            // Example: "a": 1e400 becomes "a": {"$double": "inf"}, which decodes as infinity,
            // while `verbatim` keeps 1e400 for the next write.
            if (reading == NumberReading::refused) {
                out += text.mid(copied, start - copied);
                out += "{\"" + kDoubleTag.toLatin1() + "\": \"" + QByteArray::number(value) + "\"}";
                copied = i;
            }
            continue;
        }
        if (c == '{' || c == '[') {
            // A document whose top level is not an object is handed back unchanged, for the parser
            // to refuse.
            if (depth == 0 && c != '{')
                return text;
            ++depth;
            expectKey = depth == 1;
        } else if (c == '}' || c == ']') {
            // The closing brace of the top-level object ends its last member, which has no comma
            // after it.
            if (depth == 1)
                finishMember(i);
            --depth;
        } else if (c == ':' && depth == 1) {
            expectKey = false;
            valueStart = i + 1;
        } else if (c == ',' && depth == 1) {
            finishMember(i);
            expectKey = true;
        }
        ++i;
    }
    // Whatever follows the last replacement is copied as it is; with no replacement the output
    // equals the input.
    return out + text.mid(copied);
}

} // namespace

// Loads at once, so values can be read as soon as the object exists.
UserDefaults::UserDefaults(QString filePath, QObject* parent)
    : QObject(parent), m_filePath(std::move(filePath)) {
    load();
}

UserDefaults::~UserDefaults() {
    flush();
}

QString UserDefaults::standardFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/com.brimlark.app/defaults.json");
}

// Created on first use and never deleted, so its destructor's flush does not run at exit; the
// aboutToQuit connection made by holdWrite() covers that path.
UserDefaults& UserDefaults::standard() {
    static UserDefaults* store = new UserDefaults(standardFilePath());
    return *store;
}

QString UserDefaults::filePath() const {
    return m_filePath;
}

QString UserDefaults::quarantinedPath() const {
    return m_quarantinedPath;
}

void UserDefaults::load() {
    // A copy staged by a write that was killed midway is of no further use.
    AtomicWrite::removeStaleCopies(m_filePath);
    QByteArray bytes;
    QString why;
    // A missing file leaves every map empty and the store writable; the first save creates the
    // file.
    switch (RegularFile::read(m_filePath, &bytes, &why)) {
    case RegularFile::Opened::missing:
        return;
    case RegularFile::Opened::notRegular:
    case RegularFile::Opened::refused:
        // Unreadable (permissions, a FIFO in its place): keep the file as it is; writes will fail
        // and be logged.
        qCCritical(lcPlatform, "defaults read failed: %s: %s", qUtf8Printable(m_filePath),
                   qUtf8Printable(why));
        m_readProblem = why;
        m_readOnly = true;
        return;
    case RegularFile::Opened::ok:
        break;
    }
    // A hand-edited number the reader would round or refuse keeps its text: its key is written
    // back as it was read until the program stores the key itself.
    QHash<QString, QByteArray> verbatim;
    QJsonParseError error{};
    // The rewritten text is parsed first; should that fail, the verbatim texts are dropped and the
    // raw bytes parsed, so the reported error describes the file as written.
    QJsonDocument document = QJsonDocument::fromJson(readableForm(bytes, &verbatim), &error);
    if (error.error != QJsonParseError::NoError) {
        verbatim.clear();
        document = QJsonDocument::fromJson(bytes, &error);
    }
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        m_verbatim = verbatim;
        // Kept as read too: a write then encodes only what changed (a large text costs as much to
        // encode again as to read).
        m_written = document.object();
        // An entry that decodes to an invalid value is erased from m_written as well, so no later
        // save writes it back.
        for (auto it = m_written.begin(); it != m_written.end();) {
            const QVariant value = decode(it.value());
            if (!value.isValid()) {
                it = m_written.erase(it);
                continue;
            }
            m_values.insert(it.key(), value);
            ++it;
        }
        return;
    }
    const QString reason =
        error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not a JSON object");
    // Only a file that is unparsable or not an object gets here; once it is moved aside the path
    // is free, and saves write a new file from what is stored.
    const QString aside = SetAside::moveUnreadable(m_filePath, QDateTime::currentDateTimeUtc());
    if (!aside.isEmpty()) {
        m_quarantinedPath = aside;
        qCCritical(lcPlatform,
                   "defaults file %s could not be parsed (%s); kept as %s, starting from defaults",
                   qUtf8Printable(m_filePath), qUtf8Printable(reason), qUtf8Printable(aside));
    } else {
        // The damaged file stays where it is, so nothing may be written over it.
        m_readOnly = true;
        qCCritical(lcPlatform,
                   "defaults file %s could not be parsed (%s) nor moved aside; changes stay in memory",
                   qUtf8Printable(m_filePath), qUtf8Printable(reason));
    }
}

// Writes the whole fileText() in one replacement; every outcome passes through saved(), so the
// return value and saveErrorChanged agree.
bool UserDefaults::save() {
    if (m_readOnly) {
        qCCritical(lcPlatform, "defaults save failed: %s was not readable and is left untouched",
                   qUtf8Printable(m_filePath));
        return saved(m_readProblem.isEmpty()
                         ? QStringLiteral("the settings file could not be read and is left as it is")
                         : QStringLiteral("the settings file could not be read (%1) and is left as it is")
                               .arg(m_readProblem));
    }
    const QFileInfo info(m_filePath);
    // Creates the folder on the first save, when the settings folder does not exist yet.
    if (!QDir().mkpath(info.absolutePath())) {
        qCCritical(lcPlatform, "defaults save failed: cannot create %s", qUtf8Printable(info.absolutePath()));
        return saved(QStringLiteral("the folder %1 could not be created").arg(info.absolutePath()));
    }
    // On failure the old file stays as it was; the change is still held in memory and goes out
    // with the next write that succeeds.
    QString error;
    if (!AtomicWrite::replace(m_filePath, fileText(), &error)) {
        qCCritical(lcPlatform, "defaults save failed: %s: %s", qUtf8Printable(m_filePath),
                   qUtf8Printable(error));
        return saved(error.isEmpty() ? QStringLiteral("the settings file could not be written") : error);
    }
    // Every value went out, a pending one too.
    m_pendingWrite = false;
    if (m_writeTimer)
        m_writeTimer->stop();
    return saved(QString());
}

// Example: with m_verbatim {"n": "1e400"}, n is set to the string "<uuid>-0", the JSON text holds
// it quoted, and the quoted form is replaced by 1e400.
QByteArray UserDefaults::fileText() const {
    if (m_verbatim.isEmpty())
        return QJsonDocument(m_written).toJson(QJsonDocument::Indented);
    // Each value kept as written stands in the document as a string no value can hold, which the
    // text as written then replaces.
    QJsonObject object = m_written;
    QList<std::pair<QByteArray, QByteArray>> marks;
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    for (auto it = m_verbatim.cbegin(); it != m_verbatim.cend(); ++it) {
        // Each key gets its own numbered mark; since the replacement includes the quotes,
        // "<uuid>-1" never matches inside "<uuid>-10".
        const QString mark = token + QLatin1Char('-') + QString::number(marks.size());
        object.insert(it.key(), mark);
        marks.append({'"' + mark.toLatin1() + '"', it.value()});
    }
    QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Indented);
    for (const auto& [mark, written] : std::as_const(marks))
        text.replace(mark, written);
    return text;
}

// True only for an empty error; the signal fires on change alone, so repeated failures with the
// same text emit once and a success after a failure emits an empty string.
bool UserDefaults::saved(const QString& error) {
    if (m_saveError != error) {
        m_saveError = error;
        emit saveErrorChanged(error);
    }
    return error.isEmpty();
}

// Fallbacks for value() only: never written, and invisible to contains() and keys(); a later call
// replaces the same keys.
void UserDefaults::registerDefaults(const QVariantMap& defaults) {
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        m_registered.insert(it.key(), it.value());
}

bool UserDefaults::contains(const QString& key) const {
    return m_values.contains(key);
}

QVariant UserDefaults::value(const QString& key) const {
    const auto it = m_values.constFind(key);
    if (it != m_values.cend())
        return *it;
    return m_registered.value(key);
}

// Only stored keys, not registered defaults; an empty prefix gives every key.
QStringList UserDefaults::keys(const QString& prefix) const {
    QStringList result;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        if (it.key().startsWith(prefix))
            result.append(it.key());
    }
    return result;
}

// A missing key gives an invalid value and so false; numbers are true when non-zero, text as
// textAsBool() reads it.
bool UserDefaults::boolValue(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isInteger(v) || isDouble(v))
        return v.toDouble() != 0;
    if (v.typeId() == QMetaType::QString)
        return textAsBool(v.toString());
    return false;
}

// Doubles and number text truncate toward zero (2.9 gives 2, "-2.9" gives -2); infinity, nan,
// unparsable text and other kinds give 0.
qint64 UserDefaults::integer(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (isInteger(v))
        return v.toLongLong();
    if (isDouble(v)) {
        const double d = v.toDouble();
        return std::isfinite(d) ? qint64(d) : 0;
    }
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(d) ? qint64(d) : 0;
    }
    return 0;
}

double UserDefaults::doubleValue(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1.0 : 0.0;
    if (isInteger(v) || isDouble(v))
        return v.toDouble();
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? d : 0.0;
    }
    return 0.0;
}

// Numbers come back as their text (the integer 5 as "5"); a bool, bytes, a list or a missing key
// give nothing.
std::optional<QString> UserDefaults::string(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    if (isInteger(v) || isDouble(v))
        return v.toString();
    return std::nullopt;
}

// Text comes back as its UTF-8 bytes; every other kind gives empty bytes.
QByteArray UserDefaults::data(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    if (v.typeId() == QMetaType::QString)
        return v.toString().toUtf8();
    return {};
}

QVariantList UserDefaults::array(const QString& key) const {
    const QVariant v = value(key);
    return v.typeId() == QMetaType::QVariantList ? v.toList() : QVariantList{};
}

QVariantMap UserDefaults::dictionary(const QString& key) const {
    const QVariant v = value(key);
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap{};
}

// Compared as encode() would write them, not by QVariant equality: storing 1.0 over the integer 1
// is a change, storing an int 1 over the qint64 1 is not.
bool UserDefaults::holds(const QString& key, const QVariant& value) const {
    // After a failed write the file may not hold it: storing it again tries the write again.
    const auto held = m_values.constFind(key);
    return held != m_values.cend() && m_saveError.isEmpty() && writtenAlike(*held, value);
}

// valueChanged is emitted even when nothing changed; the maps are updated before write() so that
// fileText() includes the new value, and the verbatim text is dropped so the new encoding goes
// out.
bool UserDefaults::store(const QString& key, const QVariant& value) {
    if (holds(key, value)) {
        emit valueChanged(key);
        return true;
    }
    m_values.insert(key, value);
    m_written.insert(key, encode(value));
    m_verbatim.remove(key);
    const bool saved = write();
    emit valueChanged(key);
    return saved;
}

bool UserDefaults::setBool(const QString& key, bool value) {
    return store(key, value);
}
bool UserDefaults::setInteger(const QString& key, qint64 value) {
    return store(key, value);
}
bool UserDefaults::setDouble(const QString& key, double value) {
    return store(key, value);
}
bool UserDefaults::setString(const QString& key, const QString& value) {
    return store(key, value);
}
bool UserDefaults::setData(const QString& key, const QByteArray& value) {
    return store(key, value);
}
bool UserDefaults::setArray(const QString& key, const QVariantList& value) {
    return store(key, value);
}

// Brings a value to the kinds decode() gives back, so it reads and compares in memory as it will
// after a reload: any integer becomes a qint64, float a double, QStringList a QVariantList,
// unknown kinds text.
QVariant UserDefaults::storedForm(const QVariant& value) {
    if (value.typeId() == QMetaType::Nullptr)
        return value;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isInteger(value))
        return value.toLongLong();
    if (isDouble(value))
        return value.toDouble();
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList)
        return value.toList();
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap();
    return value.toString();
}

// An invalid QVariant removes the key instead of storing it.
bool UserDefaults::setValue(const QString& key, const QVariant& value) {
    if (!value.isValid())
        return remove(key);
    return store(key, storedForm(value));
}

// Updates the maps as store() does, but the file is written writeDelayMs after the last change;
// nothing is returned, so a failed write shows only through saveErrorChanged.
void UserDefaults::setValueLater(const QString& key, const QVariant& value) {
    if (!value.isValid()) {
        remove(key);
        return;
    }
    const QVariant stored = storedForm(value);
    if (holds(key, stored)) {
        emit valueChanged(key);
        return;
    }
    m_values.insert(key, stored);
    m_written.insert(key, encode(stored));
    m_verbatim.remove(key);
    holdWrite();
    if (!m_writeTimer) {
        m_writeTimer = new QTimer(this);
        m_writeTimer->setSingleShot(true);
        connect(m_writeTimer, &QTimer::timeout, this, &UserDefaults::flush);
    }
    // Restarted by every change, so a run of changes is written once, when it ends.
    m_writeTimer->start(writeDelayMs);
    emit valueChanged(key);
}

// UniqueConnection lets every pending change call this while the quit hook is connected just once.
void UserDefaults::holdWrite() {
    m_pendingWrite = true;
    // The quit path ends the event loop without waiting for the timer or the batch.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &UserDefaults::flush, Qt::UniqueConnection);
}

// Inside a Batch the write is only marked pending and true is returned before any outcome is
// known.
bool UserDefaults::write() {
    if (m_batches == 0)
        return save();
    holdWrite();
    return true;
}

// Batches nest by counting; only the outermost one's end flushes, and the result of that flush is
// not returned to anyone.
UserDefaults::Batch::Batch(UserDefaults& store) : m_store(store) {
    ++m_store.m_batches;
}

UserDefaults::Batch::~Batch() {
    if (--m_store.m_batches == 0)
        m_store.flush();
}

// With nothing pending the file is left alone, so the destructor, the timer and the quit hook
// write only when a change waits.
bool UserDefaults::flush() {
    if (!m_pendingWrite)
        return true;
    return save();
}

// An unknown key returns true without a write or a signal.
bool UserDefaults::remove(const QString& key) {
    if (!m_values.remove(key))
        return true;
    m_written.remove(key);
    m_verbatim.remove(key);
    const bool saved = write();
    emit valueChanged(key);
    return saved;
}
