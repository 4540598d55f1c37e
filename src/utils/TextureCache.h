#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The pictures the lists load by address (flags, the chat background): each
// is read once and shared by every control that shows it. Of the pictures
// no control shows, the most recently shown `limit` stay, so that scrolling
// back through a list does not read them again while memory stays bounded.
class TextureCache : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app's state owns the one cache")

public:
    static constexpr int defaultLimit = 40;

    explicit TextureCache(int limit = defaultLimit, QObject* parent = nullptr);

    // The picture at an asset path ("assets/flags/it.png"), counted as shown
    // until release(); a null image for anything that is not a shipped file.
    QImage acquire(const QString& path);
    void release(const QString& path);

    int shownCount() const;
    int keptCount() const { return int(m_unshown.size()); }
    // Reads from the app's files so far.
    int loads() const { return m_loads; }

private:
    struct Entry {
        QImage image;
        int shownBy = 0;
    };

    QHash<QString, Entry> m_entries;
    QList<QString> m_unshown; // least recently shown first
    int m_limit;
    int m_loads = 0;
};
