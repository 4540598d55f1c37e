/*
 * Parses the configuration XML into a table of texts, which number() converts on request.
 * Malformed XML gives nullopt, but a well-formed document without chatConfig gives a configuration
 * in which every key is missing.
 */
#include "RemoteConfig.h"

#include <limits>

std::optional<RemoteConfig> RemoteConfig::parse(const QByteArray& text, QString* error) {
    RemoteConfig config;
    QString message;
    int line = 0;
    if (!config.m_document.setContent(text, &message, &line)) {
        if (error) {
            *error = QStringLiteral("line %1: %2").arg(line).arg(message);
        }
        return std::nullopt;
    }
    const QDomElement chatConfig =
        config.m_document.documentElement().firstChildElement(QStringLiteral("chatConfig"));
    for (QDomElement key = chatConfig.firstChildElement(); !key.isNull();
         key = key.nextSiblingElement()) {
        // The first of several equal tags counts; later ones are ignored.
        if (!config.m_values.contains(key.tagName())) {
            config.m_values.insert(key.tagName(), key.text());
        }
    }
    return config;
}

QString RemoteConfig::text(const QString& key) const {
    return m_values.value(key);
}

double RemoteConfig::number(const QString& key) const {
    const QString value = m_values.value(key).trimmed();
    if (value.isEmpty()) {
        return 0;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    // " 15 " gives 15 and "fast" gives NaN. NaN fails every ordered comparison, so a caller has to
    // test for it rather than rely on a range check.
    return ok ? number : std::numeric_limits<double>::quiet_NaN();
}
