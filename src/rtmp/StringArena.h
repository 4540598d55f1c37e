#pragma once

#include <QString>

// Makes the short ASCII strings of one message in shared blocks: each string
// holds a reference to its block instead of an allocation of its own, which
// is most of what decoding a message full of records costs. A block lives as
// long as any of its strings; it is never larger than the bytes the message
// had left when it was begun, so a small message pins no more than itself.
// A string changed later detaches as any QString does.
class StringArena {
public:
    // Strings longer than this get an allocation of their own.
    static constexpr qsizetype maxShared = 1024;
    static constexpr qsizetype blockUnits = 16384;

    // The `bytes` (length 1 to maxShared) as a string in `text` when they
    // are all ASCII, else false; `bound` is how many bytes of the message
    // remain from the string on, which bounds every string still to come.
    bool ascii(const char* bytes, qsizetype length, qsizetype bound, QString& text);

    StringArena() = default;
    StringArena(const StringArena&) = delete;
    StringArena& operator=(const StringArena&) = delete;
    ~StringArena() { release(); }

private:
    // The block's counter is raised for many strings at once, not once per
    // string; what was raised and not handed out is given back here.
    void release();

    QArrayData* m_block = nullptr;
    char16_t* m_data = nullptr;
    qsizetype m_capacity = 0;
    qsizetype m_used = 0;
    int m_unclaimed = 0;
};
