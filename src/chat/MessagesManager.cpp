#include "MessagesManager.h"

void MessagesManager::addMessage(const ChatLine& line) {
    // "or more": a cache filled elsewhere is brought back to the limit.
    while (m_cache.size() >= MAX_MESSAGES) {
        m_cache.removeFirst();
    }
    m_cache.append(line);
}
