#include "ChatLines.h"

namespace ChatLines {
namespace {
QString colored(quint32 rgb, const QString& styled) {
    return QStringLiteral("<font color=\"%1\">%2</font>").arg(colorName(rgb), styled);
}

QString bold(const QString& styled) {
    return QStringLiteral("<b>%1</b>").arg(styled);
}

QString italic(const QString& styled) {
    return QStringLiteral("<i>%1</i>").arg(styled);
}

QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// Whether styled text shows `text` as written: it turns white space into
// plain spaces, joins their runs into one, drops the white space that starts
// a line and ends at a null character.
bool showsAsWritten(const QString& text) {
    bool afterSpace = true;
    for (const QChar c : text) {
        const bool space = c.isSpace();
        if (c.isNull() || (space && (afterSpace || c != u' '))) {
            return false;
        }
        afterSpace = space;
    }
    return true;
}

// The label is colored(rgb, bold([italic](escaped(line.text)))).
void setPlainLook(ChatLine& line, quint32 rgb, bool italic) {
    if (showsAsWritten(line.text)) {
        line.plainLook = ChatLine::Look{rgb & 0xFFFFFF, italic};
    }
}

ChatLine notice(const QString& text, quint32 rgb) {
    ChatLine line;
    line.label = colored(rgb, bold(italic(escaped(text))));
    line.text = text;
    setPlainLook(line, rgb, true);
    line.fromWho = QString::fromLatin1(adminName);
    line.deviceID = QStringLiteral("none");
    line.picURL = QStringLiteral("none");
    return line;
}
} // namespace

QString colorName(quint32 rgb) {
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

ChatLine roomMessage(const QString& message, const QString& name, quint32 color,
                     const QString& deviceID, const QString& picURL) {
    ChatLine line;
    line.text = name + QStringLiteral(": ") + message;
    line.label = colored(color, bold(escaped(line.text)));
    setPlainLook(line, color, false);
    line.fromWho = name;
    line.deviceID = deviceID;
    line.picURL = picURL;
    line.fontColor = color & 0xFFFFFF;
    line.message = message;
    return line;
}

ChatLine heldBack(const QString& text, const QString& ownName, quint32 myColor,
                  const QString& ownPicURL) {
    ChatLine line;
    line.text = ownName + QStringLiteral(": ") + text;
    line.label = colored(myColor, bold(escaped(line.text)));
    setPlainLook(line, myColor, false);
    line.fromWho = ownName;
    line.deviceID = QString::fromLatin1(heldBackDeviceID);
    line.picURL = ownPicURL;
    line.fontColor = myColor & 0xFFFFFF;
    return line;
}

ChatLine serverMessage(const QString& text) {
    return notice(text, 0xFF0000);
}

ChatLine ignoreConfirmation(const QString& name) {
    return notice(name + QStringLiteral(" has been ignored"), 0x666666);
}

ChatLine ignoredMe(const QString& name) {
    return notice(name + QStringLiteral(" ignored me"), 0xCD6155);
}

ChatLine privateMessage(const QString& message, const QString& name, const QString& deviceID,
                        const QString& picURL) {
    ChatLine line;
    line.label = bold(colored(0x0000FF, escaped(name + QStringLiteral(" {PM}:"))) +
                      QStringLiteral(" ") + colored(0xFF0000, escaped(message)));
    line.text = name + QStringLiteral(" {PM}: ") + message;
    line.fromWho = name;
    line.deviceID = deviceID;
    line.picURL = picURL;
    line.fontColor = 0x0000FF;
    line.message = message;
    line.isPM = true;
    return line;
}

ChatLine ownPrivateCopy(const QString& message, const QString& recipient, const QString& ownName,
                        const QString& ownPicURL) {
    ChatLine line;
    line.label = colored(0xFF0066, bold(escaped(QStringLiteral("PM to ") + recipient + ":"))) +
                 QStringLiteral(" ") + colored(0x009900, escaped(message));
    line.text = QStringLiteral("PM to ") + recipient + QStringLiteral(": ") + message;
    line.fromWho = ownName;
    line.picURL = ownPicURL;
    line.fontColor = 0x009900;
    return line;
}
} // namespace ChatLines
