#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

// What tests have asked the web host to do instead of answering normally,
// and how many requests each path has had. Paths are kept without their
// leading slash ("check.txt"), the same way in control forms and in stats.
class ControlState {
public:
    enum class Action { Serve, Fail, Drop, Replace };
    struct Behaviour {
        Action action = Action::Serve;
        QByteArray body; // for Replace
    };
    using Fields = QList<QPair<QString, QByteArray>>;

    // Applies the fields of one control form in order:
    //   fail=PATH        answer 500
    //   drop=PATH        close the connection without answering
    //   body=PATH text=T answer T instead of the normal body
    //   clear=PATH       answer PATH normally again
    //   reset            answer everything normally and zero the counts
    // Returns an error message and changes nothing if any field is wrong.
    QString apply(const Fields& fields);

    Behaviour behaviour(const QString& path) const;
    // The first maxCountedPaths distinct paths are counted each on its own,
    // every later one under otherPaths, so that a client walking endless
    // paths cannot grow the table.
    static constexpr int maxCountedPaths = 256;
    static constexpr const char* otherPaths = "(other paths)";
    void countRequest(const QString& path);
    QJsonObject stats() const;

    static QString normalisedPath(const QString& path);
    // application/x-www-form-urlencoded, where '+' stands for a space.
    static Fields parseForm(const QByteArray& body);

private:
    QHash<QString, Behaviour> m_behaviours;
    QMap<QString, int> m_counts;
};
