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
        m_chunk = nullptr;
        m_lastBlockMembers = std::exchange(m_blockMembers, 0);
    }
    m_first = m_chunk ? qsizetype(m_chunk->size()) : 0;
}

void AmfObjectPool::addChunk(qsizetype members) {
    // A block's first chunk is as large as the last block's members, each
    // later one as all before it in the block, so that a block of records
    // alike takes one chunk and the unused room stays below what is used.
    // The members of the object begun so far move to the new chunk.
    Block& block = *m_blocks.back();
    const qsizetype open = m_chunk ? qsizetype(m_chunk->size()) - m_first : 0;
    const qsizetype wanted =
        std::max({firstChunkMembers, 2 * open, m_chunk ? m_blockMembers : m_lastBlockMembers});
    std::vector<AmfMember> chunk;
    chunk.reserve(size_t(qBound(open + 1, wanted, open + members)));
    if (open > 0) {
        std::move(m_chunk->end() - open, m_chunk->end(), std::back_inserter(chunk));
    }
    m_chunk = &block.chunks.emplace_back(std::move(chunk));
    m_first = 0;
}

AmfPoolHandle AmfObjectPool::finish(QString className) {
    Block& block = *m_blocks.back();
    // Never past the capacity reserved, so the objects never move.
    AmfObject& object = block.objects.emplace_back();
    object.className = std::move(className);
    if (m_chunk) {
        object.members.view(m_chunk->data() + m_first, qsizetype(m_chunk->size()) - m_first);
        m_first = qsizetype(m_chunk->size());
    }
    return {quint32(m_blocks.size() - 1), quint32(block.objects.size() - 1)};
}

} // namespace rtmp
