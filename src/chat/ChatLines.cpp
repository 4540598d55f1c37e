/*
 * Builds each ChatLine from plain strings: the text is escaped piece by piece or whole, then
 * wrapped in tags from the inside out. Lines in one colour also pass through setPlainLook(), which
 * records colour and slant only if the label would draw the same characters as the text. The two
 * private-message makers mix two colours in one label and so leave plainLook absent. No state is
 * kept between calls.
 */
#include "ChatLines.h"

#include <QStringBuilder>

// A busy room makes a line every millisecond: labels are joined in one
// allocation each rather than through a format string.
namespace ChatLines {
namespace {
QString colored(quint32 rgb, const QString& styled) {
    // The chain becomes a QString within this one expression, so the temporary from colorName() is
    // still alive when its characters are copied.
    return QLatin1String("<font color=\"") % colorName(rgb) % QLatin1String("\">") % styled %
           QLatin1String("</font>");
}

QString bold(const QString& styled) {
    return QLatin1String("<b>") % styled % QLatin1String("</b>");
}

QString italic(const QString& styled) {
    return QLatin1String("<i>") % styled % QLatin1String("</i>");
}

QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// Whether styled text shows `text` as written: it turns white space into
// plain spaces, joins their runs into one, drops the white space that starts
// a line and ends at a null character.
bool showsAsWritten(const QString& text) {
    // Starting as true makes a leading space count as a repeated one: " hi" and "a  b" fail, "a b"
    // and "a " pass. A tab or line break fails anywhere, and empty text passes.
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
        // The mask drops the top byte, so 0xFF112233 is stored as 0x112233, the same colour that
        // colorName() writes into the label.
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
    static constexpr char digits[] = "0123456789ABCDEF";
    // The characters start out uninitialized; the "#" and the six digits written below fill all
    // seven.
    QString name(7, Qt::Uninitialized);
    QChar* out = name.data();
    out[0] = u'#';
    for (int i = 0; i < 6; ++i) {
        // The shift runs 20, 16, down to 0, one hex digit a step: 0xCD6155 gives C, D, 6, 1, 5, 5.
        // Bits above the low 24 are not read.
        out[1 + i] = QLatin1Char(digits[(rgb >> (20 - 4 * i)) & 0xF]);
    }
    return name;
}

ChatLine roomMessage(const QString& message, const QString& name, quint32 color,
                     const QString& deviceID, const QString& picURL) {
    ChatLine line;
    line.text = name % QLatin1String(": ") % message;
    // The label is made from line.text, and setPlainLook() reads that field too, so the text has
    // to be set before both.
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
    // This marker takes the place of a real device ID, and message stays empty, unlike in
    // roomMessage().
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
    // Bold spans both halves here, while the space between them lies outside either colour.
    line.label = bold(colored(0x0000FF, escaped(name + QStringLiteral(" {PM}:"))) +
                      QStringLiteral(" ") + colored(0xFF0000, escaped(message)));
    line.text = name + QStringLiteral(" {PM}: ") + message;
    line.fromWho = name;
    line.deviceID = deviceID;
    line.picURL = picURL;
    // This is the colour of the name half; ownPrivateCopy() stores the colour of its message half
    // instead.
    line.fontColor = 0x0000FF;
    line.message = message;
    line.isPM = true;
    return line;
}

ChatLine ownPrivateCopy(const QString& message, const QString& recipient, const QString& ownName,
                        const QString& ownPicURL) {
    ChatLine line;
    // Only the "PM to" part is bold. deviceID and message stay empty and isPM stays false on this
    // copy.
    line.label = colored(0xFF0066, bold(escaped(QStringLiteral("PM to ") + recipient + ":"))) +
                 QStringLiteral(" ") + colored(0x009900, escaped(message));
    line.text = QStringLiteral("PM to ") + recipient + QStringLiteral(": ") + message;
    line.fromWho = ownName;
    line.picURL = ownPicURL;
    line.fontColor = 0x009900;
    return line;
}
} // namespace ChatLines
