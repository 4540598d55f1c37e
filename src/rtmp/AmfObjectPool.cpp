#include "AmfObjectPool.h"

#include <algorithm>
#include <iterator>

namespace rtmp {

void AmfObjectPool::begin(qsizetype objects) {
    if (m_blocks.empty() ||
        m_blocks.back()->objects.size() == m_blocks.back()->objects.capacity()) {
        auto block = std::make_shared<Block>();
        block->objects.reserve(size_t(qBound<qsizetype>(1, objects, blockObjects)));
        m_blocks.push_back(std::move(block));
        m_lastBlockMembers = std::exchange(m_blockMembers, 0);
    }
    const Block& block = *m_blocks.back();
    m_first = block.chunks.empty() ? 0 : qsizetype(block.chunks.back().size());
}

AmfMember& AmfObjectPool::addMember(qsizetype members) {
    Block& block = *m_blocks.back();
    if (block.chunks.empty() || block.chunks.back().size() == block.chunks.back().capacity()) {
        addChunk(block, members);
    }
    ++m_blockMembers;
    return block.chunks.back().emplace_back();
}

void AmfObjectPool::addChunk(Block& block, qsizetype members) {
    // A block's first chunk is as large as the last block's members, each
    // later one as all before it in the block, so that a block of records
    // alike takes one chunk and the unused room stays below what is used.
    // The members of the object begun so far move to the new chunk.
    const qsizetype open =
        block.chunks.empty() ? 0 : qsizetype(block.chunks.back().size()) - m_first;
    const qsizetype wanted = std::max(
        {firstChunkMembers, 2 * open, block.chunks.empty() ? m_lastBlockMembers : m_blockMembers});
    std::vector<AmfMember> chunk;
    chunk.reserve(size_t(qBound(open + 1, wanted, open + members)));
    if (open > 0) {
        std::vector<AmfMember>& last = block.chunks.back();
        std::move(last.end() - open, last.end(), std::back_inserter(chunk));
    }
    block.chunks.push_back(std::move(chunk));
    m_first = 0;
}

AmfPoolHandle AmfObjectPool::finish(QString className) {
    Block& block = *m_blocks.back();
    AmfMembers members;
    if (!block.chunks.empty()) {
        std::vector<AmfMember>& chunk = block.chunks.back();
        const qsizetype count = qsizetype(chunk.size()) - m_first;
        if (count > 0) {
            members = AmfMembers(chunk.data() + m_first, count);
        }
        m_first = qsizetype(chunk.size());
    }
    // Never past the capacity reserved, so the objects never move.
    block.objects.push_back(AmfObject{std::move(className), std::move(members)});
    return {quint32(m_blocks.size() - 1), quint32(block.objects.size() - 1)};
}

} // namespace rtmp
