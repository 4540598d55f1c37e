/*
 * Keeps the client's settings as an ordered list of pairs and writes them out as XML. The
 * constructor's list is the one place that defines the keys: lookups search it, and set changes a
 * value without ever adding an entry. Overrides therefore have to be set before toXml is called.
 */
#include "ChatConfig.h"

#include <QXmlStreamWriter>

namespace {
// An absent server gets an empty address rather than one nobody listens on.
QString under(const QString& base, const QString& path) {
    return base.isEmpty() ? QString() : base + path;
}
} // namespace

ChatConfig::ChatConfig(const StackAddresses& a)
    : m_entries{
          {"needsUpdate", "0"},
          {"countryPHP", a.web + "country.php"},
          {"serverURI", under(a.messaging, "chat/")},
          {"streamURL", under(a.media, "live/")},
          {"P2PURI", under(a.messaging, "private/")},
          {"roomID", "lobby"},
          // What a real camera needs for a clear 640x480 picture.
          {"cameraQ", "400000"},
          {"cameraFPS", "15"},
          {"maxReports", "8"},
          {"RoomChangeQ", "3"},
          {"CamViews", "9"},
          {"guestMessages", "true"},
          {"moderatePHP", a.web + "moderate.php"},
          {"addMapURL", a.web + "addmap.php"},
          {"userMapURL", a.web + "usermap.php"},
          {"topUsersPHP", a.web + "topusers.php"},
          {"topUsersMenPHP", a.web + "topusersmen.php"},
          {"regPHP", a.web},
          {"phpCallNumber", "6"},
      } {}

QStringList ChatConfig::keys() {
    QStringList result;
    // Just the keys are used here, so default addresses are enough.
    for (const auto& [key, value] : ChatConfig(StackAddresses{}).m_entries)
        result << key;
    return result;
}

bool ChatConfig::isKey(const QString& key) {
    return keys().contains(key);
}

bool ChatConfig::set(const QString& key, const QString& value) {
    for (auto& entry : m_entries) {
        if (entry.first == key) {
            entry.second = value;
            return true;
        }
    }
    return false;
}

QString ChatConfig::value(const QString& key) const {
    for (const auto& [k, v] : m_entries) {
        if (k == key)
            return v;
    }
    // An unknown key looks the same as an empty value; isKey tells them apart.
    return {};
}

QByteArray ChatConfig::toXml() const {
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement("config");
    writer.writeStartElement("chatConfig");
    // Keys become element names, so a new one must be a valid XML name. The writer escapes the
    // values.
    for (const auto& [key, value] : m_entries)
        writer.writeTextElement(key, value);
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml;
}
