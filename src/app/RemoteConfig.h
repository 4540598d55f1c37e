#pragma once

#include <QDomDocument>
#include <QHash>
#include <QString>

#include <optional>

// The configuration document: a root element of any name holding
// `chatConfig`, whose child elements are the keys.
class RemoteConfig {
public:
    static std::optional<RemoteConfig> parse(const QByteArray& text, QString* error = nullptr);

    // A missing element reads as the empty text.
    QString text(const QString& key) const;
    // Missing or empty reads as 0; text that is not a number as NaN.
    double number(const QString& key) const;

    const QDomDocument& document() const { return m_document; }

private:
    QDomDocument m_document;
    QHash<QString, QString> m_values;
};
