/*
 * Turns URL-encoded text into a table of variables and lists of fields into such text. decode()
 * splits at "&" and then at the first "=", and gives up on the whole text at the first bad pair,
 * so a caller gets all the variables or nothing.
 */
#include "UrlVariables.h"

#include <QStringDecoder>
#include <QUrl>

namespace {
bool isNameByte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-';
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::optional<QString> decodeValue(QByteArray raw) {
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // QByteArray::fromPercentEncoding() does not report a broken escape, so each one is
        // checked first: "%4" and "%zz" are refused, "%41" passes.
        if (raw.at(i) == '%' &&
            (i + 2 >= raw.size() || !isHex(raw.at(i + 1)) || !isHex(raw.at(i + 2)))) {
            return std::nullopt;
        }
    }
    // This has to come before the escapes are decoded, or a "+" sent as "%2B" would turn into a
    // space.
    raw.replace('+', ' ');
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The conversion runs as the result becomes a QString, so hasError() means something only
    // after this line.
    const QString value = utf8(QByteArray::fromPercentEncoding(raw));
    if (utf8.hasError()) {
        return std::nullopt;
    }
    return value;
}
} // namespace

namespace UrlVariables {
std::optional<QHash<QString, QString>> decode(const QByteArray& answer) {
    if (answer.size() > maxBytes) {
        return std::nullopt;
    }
    // Scripts often end their output with a line break; it belongs to no value.
    const QByteArray text = answer.trimmed();
    QHash<QString, QString> variables;
    for (const QByteArray& pair : text.split('&')) {
        // "a=1&" is common from hand-written scripts and means nothing more.
        if (pair.isEmpty()) {
            continue;
        }
        const qsizetype eq = pair.indexOf('=');
        // -1 is a pair without "=", 0 a pair with an empty name such as "=5".
        if (eq <= 0) {
            return std::nullopt;
        }
        const QByteArray name = pair.left(eq);
        for (char c : name) {
            if (!isNameByte(c)) {
                return std::nullopt;
            }
        }
        const std::optional<QString> value = decodeValue(pair.mid(eq + 1));
        if (!value) {
            return std::nullopt;
        }
        variables.insert(QString::fromLatin1(name), *value);
    }
    if (variables.isEmpty()) {
        return std::nullopt;
    }
    return variables;
}

QByteArray encode(const QList<std::pair<QString, QString>>& fields) {
    QByteArrayList pairs;
    for (const auto& [name, value] : fields) {
        pairs.append(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value));
    }
    return pairs.join('&');
}
} // namespace UrlVariables
