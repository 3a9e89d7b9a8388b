#include "Brimlark/aihooks/events/HookInputPreview.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {

// The words of a command given as a list ("ls", "-la"), joined by spaces; nothing for a list
// holding anything but texts.
std::optional<QString> joinedWords(const QJsonArray& words) {
    QStringList parts;
    for (const QJsonValue& word : words) {
        if (!word.isString())
            return std::nullopt;
        parts.append(word.toString());
    }
    return parts.join(QLatin1Char(' '));
}

// A question to the user ("questions": [{"question", "options": [{"label"}]}]): the title already
// says the first question, so what it offers to choose from; the question when it offers nothing.
std::optional<QString> questionChoices(const QJsonObject& input) {
    const QJsonObject first = input.value(QLatin1String("questions")).toArray().at(0).toObject();
    QStringList labels;
    for (const QJsonValue& option : first.value(QLatin1String("options")).toArray()) {
        const QString label = option.toObject().value(QLatin1String("label")).toString().trimmed();
        if (!label.isEmpty())
            labels.append(label);
    }
    if (!labels.isEmpty())
        return labels.join(QStringLiteral(" / "));
    const QString question = first.value(QLatin1String("question")).toString();
    if (!question.trimmed().isEmpty())
        return question;
    return std::nullopt;
}

// The file or folder the input names, when it names one rather than a command.
std::optional<QString> namedPath(const QJsonObject& input) {
    for (const char* key : {"file_path", "notebook_path", "path"}) {
        const QJsonValue value = input.value(QLatin1String(key));
        if (value.isString() && !value.toString().trimmed().isEmpty())
            return value.toString();
    }
    return std::nullopt;
}

std::optional<QString> namedInput(const QJsonObject& input) {
    const QJsonValue command = input.value(QLatin1String("command"));
    if (command.isString())
        return command.toString();
    if (command.isArray())
        if (std::optional<QString> words = joinedWords(command.toArray()))
            return words;
    for (const char* key : {"file_path", "notebook_path", "path", "url", "pattern", "query", "prompt"}) {
        const QJsonValue value = input.value(QLatin1String(key));
        if (value.isString() && !value.toString().trimmed().isEmpty())
            return value.toString();
    }
    return questionChoices(input);
}

} // namespace

QString HookInputPreview::oneLine(const QString& text, qsizetype most) {
    const QString line = text.simplified();
    if (line.size() <= most)
        return line;
    qsizetype cut = most - 1;
    // Never split a surrogate pair.
    if (line.at(cut - 1).isHighSurrogate())
        --cut;
    QString shown = line.left(cut);
    while (!shown.isEmpty() && shown.back().isSpace())
        shown.chop(1);
    return shown + QChar(0x2026);
}

QString HookInputPreview::pathLine(const QString& path, qsizetype most) {
    const QString line = path.simplified();
    if (line.size() <= most || most < 2)
        return oneLine(line, most);
    // The file name says what is written: the folders before it give way first, from their middle.
    const qsizetype slash = line.lastIndexOf(QLatin1Char('/'));
    const qsizetype nameLength = slash < 0 ? 0 : line.size() - slash;
    if (nameLength == 0 || nameLength > most - 2)
        return oneLine(line, most);
    const qsizetype room = most - 1 - nameLength;
    qsizetype front = (room + 1) / 2;
    if (front > 0 && line.at(front - 1).isHighSurrogate())
        --front;
    qsizetype back = slash - (room - front);
    if (back < slash && line.at(back).isLowSurrogate())
        ++back;
    return line.left(front) + QChar(0x2026) + line.mid(back);
}

std::optional<QString> HookInputPreview::fileName(const HookEvent& event) {
    const QJsonValue input = parsedInput(event);
    if (!input.isObject() || input.toObject().contains(QLatin1String("command")))
        return std::nullopt;
    const std::optional<QString> path = namedPath(input.toObject());
    if (!path)
        return std::nullopt;
    const QString line = path->simplified();
    const QString name = line.mid(line.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

QJsonValue HookInputPreview::parsedInput(const HookEvent& event) {
    if (!event.toolInput)
        return QJsonValue(QJsonValue::Undefined);
    // The input is kept as compact JSON; a scalar is wrapped to be read back.
    return QJsonDocument::fromJson("[" + *event.toolInput + "]").array().at(0);
}

std::optional<QString> HookInputPreview::of(const HookEvent& event, qsizetype most) {
    if (!event.toolInput)
        return std::nullopt;
    const QJsonValue input = parsedInput(event);
    if (fileName(event))
        return pathLine(*namedPath(input.toObject()), most);
    std::optional<QString> text;
    if (input.isObject())
        text = namedInput(input.toObject());
    else if (input.isString())
        text = input.toString();
    if (!text &&
        (input.isObject() ? !input.toObject().isEmpty() : input.isArray() && !input.toArray().isEmpty()))
        text = QString::fromUtf8(*event.toolInput);
    if (!text)
        return std::nullopt;
    const QString line = oneLine(*text, most);
    if (line.isEmpty())
        return std::nullopt;
    return line;
}
