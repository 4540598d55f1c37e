/*
 * Turns control forms into per-path behaviours and keeps the request counts. A form goes through
 * parseForm and then apply, while behaviour and countRequest look paths up later. All of them pass
 * paths through normalisedPath, so "/check.txt" and "check.txt" share one entry.
 */
#include "ControlState.h"

QString ControlState::apply(const Fields& fields) {
    // All edits go to copies, and the members are assigned after the last check, so an early
    // return leaves the state as it was.
    auto behaviours = m_behaviours;
    auto counts = m_counts;
    QString pendingBody;

    for (const auto& [name, rawValue] : fields) {
        // A body= field sets pendingBody, and the very next field must be its text=; even reset is
        // refused in between.
        if (!pendingBody.isEmpty() && name != QLatin1String("text"))
            return QStringLiteral("body=%1 must be followed by text=").arg(pendingBody);
        if (name == QLatin1String("reset")) {
            // This also drops what earlier fields of the same form set, while later fields still
            // apply.
            behaviours.clear();
            counts.clear();
            continue;
        }
        if (name == QLatin1String("text")) {
            if (pendingBody.isEmpty())
                return QStringLiteral("text= without a preceding body=");
            behaviours.insert(pendingBody, {Action::Replace, rawValue});
            pendingBody.clear();
            continue;
        }
        const QString path = normalisedPath(QString::fromUtf8(rawValue));
        // A value of "/" ends up here too, since nothing is left once its slashes are removed.
        if (path.isEmpty())
            return QStringLiteral("%1= needs a path").arg(name);
        if (name == QLatin1String("fail"))
            behaviours.insert(path, {Action::Fail, {}});
        else if (name == QLatin1String("drop"))
            behaviours.insert(path, {Action::Drop, {}});
        else if (name == QLatin1String("clear"))
            behaviours.remove(path);
        else if (name == QLatin1String("body"))
            pendingBody = path;
        else
            return QStringLiteral("unknown control field '%1'").arg(name);
    }
    if (!pendingBody.isEmpty())
        return QStringLiteral("body=%1 must be followed by text=").arg(pendingBody);

    m_behaviours = behaviours;
    m_counts = counts;
    return {};
}

ControlState::Behaviour ControlState::behaviour(const QString& path) const {
    return m_behaviours.value(normalisedPath(path));
}

void ControlState::countRequest(const QString& path) {
    const QString key = normalisedPath(path);
    // Paths already in the table keep counting when it is full. The shared entry comes on top of
    // the limit, so the table holds at most 257 rows.
    if (m_counts.contains(key) || m_counts.size() < maxCountedPaths)
        ++m_counts[key];
    else
        ++m_counts[QString::fromLatin1(otherPaths)];
}

QJsonObject ControlState::stats() const {
    QJsonObject result;
    for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
        result.insert(it.key(), it.value());
    return result;
}

QString ControlState::normalisedPath(const QString& path) {
    qsizetype start = 0;
    while (start < path.size() && path.at(start) == QLatin1Char('/'))
        ++start;
    return path.mid(start);
}

ControlState::Fields ControlState::parseForm(const QByteArray& body) {
    const auto decode = [](QByteArray part) {
        // Plus signs are replaced before percent-decoding, so that an encoded "%2B" still comes
        // out as a plus.
        part.replace('+', ' ');
        return QByteArray::fromPercentEncoding(part);
    };
    Fields fields;
    for (const QByteArray& pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        // The first "=" splits the pair, so "text=a=b" has the value "a=b"; a bare "reset" gets an
        // empty value.
        const qsizetype eq = pair.indexOf('=');
        const QByteArray name = eq < 0 ? pair : pair.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        fields.append({QString::fromUtf8(decode(name)), decode(value)});
    }
    return fields;
}
