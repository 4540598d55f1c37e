#pragma once

#include "ChatLine.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The rows of the chat list. The list keeps only the newest lines, so an
// hour in a busy room costs no more than a minute.
class ChatModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The chat list belongs to its RoomChat")

public:
    static constexpr int MAX_SHOWN = 500;

    enum Role {
        LabelRole = Qt::UserRole + 1,
        PlainTextRole, // the label without its marks
        FromWhoRole,
        ShowsIgnoreRole, // false on the app's and the server's notices
        // The look of a line drawn as its plain text (ChatLine::plainLook):
        // a QColor, nothing where the label's markup is drawn; and italics.
        PlainColorRole,
        PlainItalicRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void append(const ChatLine& line);
    // Many lines as one insert (and one removal of the oldest).
    void append(const QList<ChatLine>& lines);
    // Replaces every row; at most the newest MAX_SHOWN are kept.
    void setLines(const QList<ChatLine>& lines);
    void clear();
    const QList<ChatLine>& lines() const { return m_lines; }

    // The ignore button of a row: announces the row's record.
    Q_INVOKABLE void ignoreClicked(int row);

signals:
    void goIgnore(const ChatLine& line);

private:
    QList<ChatLine> m_lines;
};
