#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

namespace rtmp {
// Makes the objects (or arrays) of one message in shared blocks: each value
// refers to its block instead of holding an allocation of its own, which
// with the members' list would be two allocations and two frees for every
// record of a message. A block lives as long as any of its values, and
// holds no more values than the message can still describe.
template <typename T> class AmfPool {
public:
    static constexpr qsizetype blockItems = 64;

    // `bound` is how many more values of this kind the message can hold,
    // this one included.
    std::shared_ptr<const T> make(T&& item, qsizetype bound) {
        if (!m_block || m_block->size() == m_block->capacity()) {
            m_block = std::make_shared<std::vector<T>>();
            m_block->reserve(size_t(qBound<qsizetype>(1, bound, blockItems)));
        }
        // Never past the capacity reserved, so the values never move.
        m_block->push_back(std::move(item));
        return std::shared_ptr<const T>(m_block, &m_block->back());
    }

private:
    std::shared_ptr<std::vector<T>> m_block;
};
} // namespace rtmp
