#pragma once

#include "ChatLine.h"

#include <QList>

// The cache of the newest room lines that rebuilds the chat view after a tab
// change or a visit to another screen. It works on the run's list
// (Main::MESSAGES_CACHE), so it outlives every home screen.
class MessagesManager {
public:
    static constexpr qsizetype MAX_MESSAGES = 25;

    explicit MessagesManager(QList<ChatLine>& cache)
        : m_cache(cache) {}

    // Appends the line; a full cache drops its oldest line first.
    void addMessage(const ChatLine& line);
    void clear() { m_cache.clear(); }
    const QList<ChatLine>& lines() const { return m_cache; }

private:
    QList<ChatLine>& m_cache;
};
