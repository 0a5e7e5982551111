#pragma once
#include <cstddef>
#include <mutex>
#include <vector>

// Items of one size, cut from blocks of 2 MiB that the system may back with large pages:
// a set of thousands of documents holds millions of small objects, and touching their
// pages one small page at a time cost more than making them. An item given back is the
// next one given out; the blocks are kept until the pool goes.
class TFixedPool {
public:
    static constexpr std::size_t BlockSize = std::size_t(2) << 20;

    // ItemSize is rounded up to 16 bytes (and to a pointer's size at least); one larger
    // than a block throws std::length_error.
    explicit TFixedPool(std::size_t ItemSize);
    ~TFixedPool();
    TFixedPool(const TFixedPool&) = delete;
    TFixedPool& operator=(const TFixedPool&) = delete;

    // 16-byte aligned; throws std::bad_alloc when the system gives no block.
    void* Allocate();
    // P came from Allocate of this pool (nullptr is ignored).
    void Release(void* P);

    std::size_t ItemSize() const { return m_Step; }
    std::size_t BlockCount() const;
    // Items given out and not given back.
    std::size_t InUse() const;

private:
    mutable std::mutex m_Lock;
    const std::size_t m_Step;
    void* m_Free = nullptr;
    char* m_Next = nullptr;
    char* m_End = nullptr;
    std::size_t m_InUse = 0;
    std::vector<void*> m_Blocks;
};
