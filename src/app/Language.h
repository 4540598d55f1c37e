#pragma once

#include <QDomDocument>
#include <QHash>
#include <QString>

#include <optional>

// One language file: root element `app`, one child element per key.
class Language {
public:
    static constexpr const char* websitePlaceholder = "{{website}}";
    static constexpr const char* emailPlaceholder = "{{email}}";

    // The file name for a two-letter device language; unknown ones get English.
    static QString fileFor(const QString& myLang);
    // The device's two-letter language from its first preferred language.
    static QString twoLetters(const QString& preferredLanguage);

    static std::optional<Language> parse(const QByteArray& text, const QString& website,
                                         const QString& email);
    static std::optional<Language> load(const QString& myLang, const QString& website,
                                        const QString& email);

    // A key missing from the file reads as the empty text.
    QString text(const QString& key) const { return m_texts.value(key); }
    const QDomDocument& document() const { return m_document; }
    const QHash<QString, QString>& texts() const { return m_texts; }

private:
    QDomDocument m_document;
    QHash<QString, QString> m_texts;
};
