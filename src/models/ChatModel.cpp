/*
 * Holds the chat lines behind a list view and reports each change as row signals or a reset. New
 * lines go in at the end and the oldest leave from the front, so no more than MAX_SHOWN rows
 * remain.
 */
#include "ChatModel.h"

#include "ChatLines.h"

#include <QColor>

#include <algorithm>

namespace {
// Notices are recognised by the sender name alone.
bool isNotice(const ChatLine& line) {
    return line.fromWho == QLatin1String(ChatLines::adminName);
}
} // namespace

int ChatModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant ChatModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const ChatLine& line = m_lines.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        return line.label;
    case PlainTextRole:
        return line.text;
    case FromWhoRole:
        return line.fromWho;
    case ShowsIgnoreRole:
        return !isNotice(line);
    case PlainColorRole:
        // An invalid QVariant tells the view that the line has no plain look.
        return line.plainLook ? QVariant(QColor(QRgb(line.plainLook->rgb))) : QVariant();
    case PlainItalicRole:
        return line.plainLook && line.plainLook->italic;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatModel::roleNames() const {
    QHash<int, QByteArray> names;
    names.insert(LabelRole, "label");
    names.insert(PlainTextRole, "plainText");
    names.insert(FromWhoRole, "fromWho");
    names.insert(ShowsIgnoreRole, "showsIgnore");
    names.insert(PlainColorRole, "plainColor");
    names.insert(PlainItalicRole, "plainItalic");
    return names;
}

void ChatModel::append(const ChatLine& line) {
    append(QList<ChatLine>{line});
}

void ChatModel::append(const QList<ChatLine>& lines) {
    if (lines.isEmpty()) {
        return;
    }
    // With 495 rows and 10 new lines, 5 old rows go first. With 600 new lines only the last 500
    // are added, and every old row goes.
    const qsizetype added = std::min<qsizetype>(lines.size(), MAX_SHOWN);
    const qsizetype dropped = std::max<qsizetype>(0, m_lines.size() + added - MAX_SHOWN);
    if (dropped > 0) {
        beginRemoveRows({}, 0, int(dropped) - 1);
        m_lines.remove(0, dropped);
        endRemoveRows();
    }
    const int first = int(m_lines.size());
    beginInsertRows({}, first, first + int(added) - 1);
    m_lines.append(lines.mid(lines.size() - added));
    endInsertRows();
}

void ChatModel::setLines(const QList<ChatLine>& lines) {
    beginResetModel();
    m_lines = lines.mid(qMax<qsizetype>(0, lines.size() - MAX_SHOWN));
    endResetModel();
}

void ChatModel::clear() {
    // An empty list would announce the invalid row range 0 to -1.
    if (m_lines.isEmpty()) {
        return;
    }
    beginRemoveRows({}, 0, int(m_lines.size()) - 1);
    m_lines.clear();
    endRemoveRows();
}

void ChatModel::ignoreClicked(int row) {
    // The row comes from the view, so it is checked against the current list; notices cannot be
    // ignored.
    if (row < 0 || row >= m_lines.size() || isNotice(m_lines.at(row))) {
        return;
    }
    emit goIgnore(m_lines.at(row));
}
