#pragma once

#include "AmfPool.h"
#include "AmfValue.h"

#include <memory>
#include <vector>

namespace rtmp {
// Makes the objects of one message in shared blocks, each with its members
// in the same block: an object's members are a view into the block
// (AmfMembers) instead of a list of their own, which for a message of
// records would be an allocation and a free for every record. A block lives
// as long as any of its objects, and the pool keeps its blocks while it
// lives, so its handles stay good as long. As with AmfPool, a value in a
// block must not come to hold its own block: only objects that no other
// value of the pool holds go in.
// One object is made at a time: begin(), its members added in place one by
// one, then finish(). An object begun and not finished (its reading failed)
// leaves its members in the block, unused, until the block goes.
class AmfObjectPool {
public:
    static constexpr qsizetype blockObjects = 64;
    static constexpr qsizetype firstChunkMembers = 16;

    // `objects` is how many more objects the message can hold, this one
    // included.
    void begin(qsizetype objects);
    // A new, empty member of the object begun, to be filled in place; it
    // stays where it is until the next call. `members` is how many more the
    // message can hold, this one included.
    AmfMember& addMember(qsizetype members) {
        if (!m_chunk || m_chunk->size() == m_chunk->capacity()) {
            addChunk(members);
        }
        ++m_blockMembers;
        return m_chunk->emplace_back();
    }
    // The object begun, with the members added since, as one of the pool's.
    AmfPoolHandle finish(QString className);

    const AmfObject& at(AmfPoolHandle handle) const {
        return m_blocks[handle.block]->objects[handle.item];
    }
    std::shared_ptr<const AmfObject> share(AmfPoolHandle handle) const {
        const std::shared_ptr<Block>& block = m_blocks[handle.block];
        return std::shared_ptr<const AmfObject>(block, &block->objects[handle.item]);
    }

private:
    struct Block {
        // Each chunk is reserved once and never grows past it, so members
        // never move once their object is finished.
        std::vector<std::vector<AmfMember>> chunks;
        // After the chunks, so destroyed before the members they view.
        std::vector<AmfObject> objects;
    };
    void addChunk(qsizetype members);

    std::vector<std::shared_ptr<Block>> m_blocks;
    std::vector<AmfMember>* m_chunk = nullptr; // the last block's last chunk
    qsizetype m_first = 0;                     // the begun object's first member in the last chunk
    qsizetype m_blockMembers = 0;              // members placed in the last block
    qsizetype m_lastBlockMembers = 0;
};
} // namespace rtmp
