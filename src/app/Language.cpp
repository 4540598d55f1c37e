/*
 * Turns a device language into a locale file name, reads that file from the app's resources and
 * fills a key-to-text table from its XML. load() picks the file through fileFor() and leaves the
 * reading to parse(), and either one returns nullopt on failure. The placeholders are filled in
 * the table alone; the kept document still holds them.
 */
#include "Language.h"

#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLanguage, "brizzolan.language")

namespace {
// Each code here needs a matching file under :/locales/, since fileFor() builds the name from it:
// "de" gives "de.xml", while "ja" falls back to "en.xml".
const QStringList shipped = {"en", "es", "tr", "ar", "ru", "pt", "de", "hi", "fr", "it"};
}

QString Language::fileFor(const QString& myLang) {
    return (shipped.contains(myLang) ? myLang : QStringLiteral("en")) + QStringLiteral(".xml");
}

QString Language::twoLetters(const QString& preferredLanguage) {
    return preferredLanguage.left(2);
}

std::optional<Language> Language::parse(const QByteArray& text, const QString& website,
                                        const QString& email) {
    Language language;
    if (!language.m_document.setContent(text)) {
        return std::nullopt;
    }
    const QDomElement root = language.m_document.documentElement();
    for (QDomElement key = root.firstChildElement(); !key.isNull();
         key = key.nextSiblingElement()) {
        QString value = key.text();
        value.replace(QLatin1String(websitePlaceholder), website);
        value.replace(QLatin1String(emailPlaceholder), email);
        // insert() replaces, so when a tag occurs twice the last one counts.
        language.m_texts.insert(key.tagName(), value);
    }
    return language;
}

std::optional<Language> Language::load(const QString& myLang, const QString& website,
                                       const QString& email) {
    QFile file(QStringLiteral(":/locales/") + fileFor(myLang));
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcLanguage) << "cannot read" << file.fileName();
        return std::nullopt;
    }
    auto language = parse(file.readAll(), website, email);
    if (!language) {
        qCWarning(lcLanguage) << file.fileName() << "is not a language document";
    }
    return language;
}
