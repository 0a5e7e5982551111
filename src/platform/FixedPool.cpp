/*
 * Hands out equal-sized slots from large mappings under one mutex. Allocate takes the head of the
 * free list first, then the rest of the newest block, and maps another block only when both run
 * out. Release puts the slot on that list by writing the link into the slot itself, so free slots
 * need no memory of their own.
 */
#include "platform/FixedPool.h"

#include <cstdint>
#include <new>
#include <stdexcept>

#include <sys/mman.h>

namespace {

// A block aligned to its size, so that the system can map it as one large page.
void* mapBlock()
{
    constexpr std::size_t size = TFixedPool::BlockSize;
    void* raw = mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    char* base = static_cast<char*>(raw);
    // Mapping twice the size leaves room for one aligned block: a base 1 MiB past a boundary moves
    // up by 1 MiB and leaves 1 MiB of tail to unmap.
    char* block = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(base) + size - 1) & ~(size - 1));
    if (block > base)
        munmap(base, std::size_t(block - base));
    if (char* tail = block + size; tail < base + 2 * size)
        munmap(tail, std::size_t(base + 2 * size - tail));
    // Only advice: without large pages the block is as any other memory.
    madvise(block, size, MADV_HUGEPAGE);
    return block;
}

std::size_t stepOf(std::size_t ItemSize)
{
    const std::size_t size = ItemSize < sizeof(void*) ? sizeof(void*) : ItemSize;
    // Rounds up to a multiple of 16: 24 gives (24 + 15) & ~15 = 32.
    return (size + 15) & ~std::size_t(15);
}

} // namespace

TFixedPool::TFixedPool(std::size_t ItemSize) : m_Step(stepOf(ItemSize))
{
    if (m_Step > BlockSize)
        throw std::length_error("an item larger than a block");
}

TFixedPool::~TFixedPool()
{
    for (void* block : m_Blocks)
        munmap(block, BlockSize);
}

void* TFixedPool::Allocate()
{
    const std::lock_guard<std::mutex> hold(m_Lock);
    if (m_Free) {
        void* item = m_Free;
        m_Free = *static_cast<void**>(item);
        ++m_InUse;
        return item;
    }
    if (!m_Next || std::size_t(m_End - m_Next) < m_Step) {
        // Room is reserved before mapping, so that push_back cannot throw and lose the new block.
        m_Blocks.reserve(m_Blocks.size() + 1);
        char* block = static_cast<char*>(mapBlock());
        m_Blocks.push_back(block);
        m_Next = block;
        m_End = block + BlockSize;
    }
    void* item = m_Next;
    m_Next += m_Step;
    ++m_InUse;
    return item;
}

void TFixedPool::Release(void* P)
{
    if (!P)
        return;
    const std::lock_guard<std::mutex> hold(m_Lock);
    *static_cast<void**>(P) = m_Free;
    m_Free = P;
    --m_InUse;
}

std::size_t TFixedPool::BlockCount() const
{
    const std::lock_guard<std::mutex> hold(m_Lock);
    return m_Blocks.size();
}

std::size_t TFixedPool::InUse() const
{
    const std::lock_guard<std::mutex> hold(m_Lock);
    return m_InUse;
}
