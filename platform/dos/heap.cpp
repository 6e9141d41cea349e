/* The heap: the memory between the end of the image and the stack, cut into
 * blocks that lie one after the other, each led by a header with its size
 * (header included) and whether it is in use. An allocation takes the first
 * free block that fits, after joining it with the free blocks behind it, and
 * splits off the rest; releasing marks the block free. */
#include "platform/dos/internal.h"
#include "platform/platform.h"

struct block_header {
    uint16_t size; /* bytes from this header to the next one */
    uint16_t used;
};

enum : uint16_t {
    HEADER = sizeof(block_header),
    /* A rest smaller than this stays with the block it was cut from. */
    SMALLEST_BLOCK = HEADER + 4
};

static block_header *heap_begin;
static block_header *heap_end;

static block_header *next_block(block_header *b)
{
    return reinterpret_cast<block_header *>(reinterpret_cast<uint8_t *>(b) + b->size);
}

static block_header *header_of(void *payload)
{
    return reinterpret_cast<block_header *>(static_cast<uint8_t *>(payload) - HEADER);
}

void dos_heap_init(uint8_t *begin, uint8_t *end)
{
    uintptr_t first = (reinterpret_cast<uintptr_t>(begin) + 3) & ~uintptr_t{3};
    uintptr_t last = reinterpret_cast<uintptr_t>(end) & ~uintptr_t{3};
    heap_begin = reinterpret_cast<block_header *>(first);
    heap_end = heap_begin;
    if (last < first + SMALLEST_BLOCK)
        return;
    heap_begin->size = static_cast<uint16_t>(last - first);
    heap_begin->used = 0;
    heap_end = reinterpret_cast<block_header *>(last);
}

/* The block size that holds `size` bytes, or 0 when no block could. */
static uint16_t block_size_for(size_t size)
{
    size_t capacity = static_cast<size_t>(reinterpret_cast<uint8_t *>(heap_end) -
                                          reinterpret_cast<uint8_t *>(heap_begin));
    if (size > capacity)
        return 0;
    return static_cast<uint16_t>((size + HEADER + 3) & ~size_t{3});
}

/* Joins the free blocks that follow `b` into it. */
static void join_free_followers(block_header *b)
{
    for (block_header *n = next_block(b); n != heap_end && !n->used; n = next_block(b))
        b->size = static_cast<uint16_t>(b->size + n->size);
}

/* Cuts `b` down to `size` when the rest makes a block of its own. */
static void split(block_header *b, uint16_t size)
{
    if (b->size - size < SMALLEST_BLOCK)
        return;
    block_header *rest = reinterpret_cast<block_header *>(reinterpret_cast<uint8_t *>(b) + size);
    rest->size = static_cast<uint16_t>(b->size - size);
    rest->used = 0;
    b->size = size;
}

void *platform_alloc(size_t size)
{
    uint16_t need = block_size_for(size);
    if (need == 0)
        return nullptr;
    for (block_header *b = heap_begin; b != heap_end; b = next_block(b)) {
        if (b->used)
            continue;
        join_free_followers(b);
        if (b->size >= need) {
            split(b, need);
            b->used = 1;
            return b + 1;
        }
    }
    return nullptr;
}

void *platform_resize(void *payload, size_t size)
{
    if (payload == nullptr)
        return platform_alloc(size);
    uint16_t need = block_size_for(size);
    if (need == 0)
        return nullptr;
    block_header *b = header_of(payload);
    uint16_t held = static_cast<uint16_t>(b->size - HEADER);
    join_free_followers(b);
    if (b->size >= need) {
        split(b, need);
        return payload;
    }
    void *moved = platform_alloc(size);
    if (moved == nullptr)
        return nullptr;
    uint8_t *to = static_cast<uint8_t *>(moved);
    const uint8_t *from = static_cast<const uint8_t *>(payload);
    for (uint16_t i = 0; i < held; ++i)
        to[i] = from[i];
    platform_release(payload);
    return moved;
}

void platform_release(void *payload)
{
    if (payload != nullptr)
        header_of(payload)->used = 0;
}
