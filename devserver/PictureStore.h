#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

// The pictures moderate.php has accepted, as files in one folder, held to a
// total in bytes. Past the bound the oldest pictures that no account names
// go first; an account's earlier picture goes as soon as it names a new
// one, so each account keeps one current picture.
class PictureStore {
public:
    PictureStore(const QString& folder, qint64 maxBytes);

    // Creates the folder and indexes the pictures already in it. Returns an
    // error message, empty on success.
    QString open();

    struct Kept {
        QString name;        // the new picture's file name
        QStringList removed; // pictures removed to make room
        bool full = false;   // every held byte is a current picture
    };
    // Stores bytes under a fresh name, removing unheld pictures, oldest
    // first, while the total would pass the bound. held: the names some
    // account shows now. nullopt when the file cannot be written.
    std::optional<Kept> keep(const QByteArray& bytes, const QSet<QString>& held);
    // Removes a picture that no account shows any longer; true if it went.
    bool release(const QString& name, const QSet<QString>& held);

    QString path(const QString& name) const;
    QStringList names() const;
    qint64 heldBytes() const { return m_bytes; }

    // Only names this store makes are ever served or removed.
    static bool isStoredName(const QString& name);

private:
    struct Entry {
        qint64 bytes = 0;
        QDateTime stored;
    };
    void remove(const QString& name);
    static QString freshName();

    QString m_folder;
    qint64 m_maxBytes;
    qint64 m_bytes = 0;
    QMap<QString, Entry> m_entries;
};
