#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

namespace rtmp {
// Where a pool keeps one of its values.
struct AmfPoolHandle {
    quint32 block = 0;
    quint32 item = 0;
};

// Makes the arrays of one message in shared blocks: each value refers to
// its block instead of holding an allocation of its own. Objects have a
// pool of their own that keeps their members too (AmfObjectPool). A block
// lives as long as any of its values, and holds no more values than the
// message can still describe. The pool keeps its blocks while it lives, so
// its handles stay good as long. A value in a block must not come to hold
// its own block (through a member, however deep), or the block would keep
// itself alive: only values that no other value of the pool holds go in.
template <typename T> class AmfPool {
public:
    static constexpr qsizetype blockItems = 64;

    // `bound` is how many more values of this kind the message can hold,
    // this one included.
    AmfPoolHandle add(T&& item, qsizetype bound) {
        if (m_blocks.empty() || m_blocks.back()->size() == m_blocks.back()->capacity()) {
            auto block = std::make_shared<std::vector<T>>();
            block->reserve(size_t(qBound<qsizetype>(1, bound, blockItems)));
            m_blocks.push_back(std::move(block));
        }
        // Never past the capacity reserved, so the values never move.
        std::vector<T>& block = *m_blocks.back();
        block.push_back(std::move(item));
        return {quint32(m_blocks.size() - 1), quint32(block.size() - 1)};
    }

    const T& at(AmfPoolHandle handle) const { return (*m_blocks[handle.block])[handle.item]; }

    std::shared_ptr<const T> share(AmfPoolHandle handle) const {
        const std::shared_ptr<std::vector<T>>& block = m_blocks[handle.block];
        return std::shared_ptr<const T>(block, &(*block)[handle.item]);
    }

private:
    std::vector<std::shared_ptr<std::vector<T>>> m_blocks;
};
} // namespace rtmp
