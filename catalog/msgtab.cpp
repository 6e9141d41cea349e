#include "catalog/msgtab.h"

#include "platform/platform.h"
#include "catalog/keyed_hash.h"
#include "catalog/text.h"

static msgtab_entry *chains[MSGTAB_CHAINS];

uint16_t msgtab_hash(const char *key)
{
    uint16_t h = 0;
    for (const char *p = key; *p != '\0'; ++p) {
        uint8_t byte = static_cast<uint8_t>(*p);
        int16_t c = byte < 128 ? static_cast<int16_t>(byte) : static_cast<int16_t>(byte - 256);
        // "1.2" gives 49, then 49 * 31 + 46 = 1565, then 1565 * 31 + 50 = 48565, which is chain
        // 85.
        h = static_cast<uint16_t>(h * 31 + c);
    }
    return static_cast<uint16_t>(h % MSGTAB_CHAINS);
}

msgtab_entry *msgtab_fetch(const char *key)
{
    for (msgtab_entry *e = chains[msgtab_hash(key)]; e != nullptr; e = e->next) {
        if (text_equal(e->key, key))
            return e;
    }
    return nullptr;
}

/* The insert's index. Each insert must first find an earlier record of its
 * key, and a walk of its chain costs a step per record there: a catalog of N
 * distinct keys took N * N / 101 steps to load (a million keys, minutes).
 * The index is a second way to the same records, for that search alone: an
 * open-addressed table of them by a 64-bit hash of the key, with linear
 * probing, which finds a key or its absence in a few steps however large the
 * table. The chains stay the table: they hold every record in their order,
 * msgtab_fetch walks them, and the index never decides what is stored.
 *
 * The hash is keyed with the run's secret (platform_run_secret). A hash that
 * anyone can compute can be aimed: FNV-1a, which the index had, lets 4-byte
 * blocks be found in pairs that leave one hash state, and 20 such pairs give
 * 2^20 keys of one hash, which share a slot at every size of the index, so
 * that 100,000 of them took 77 s to load. SipHash keyed by a secret is a
 * pseudorandom function: without the key, keys that collide in it cannot be
 * found, nor chained, other than by luck, and nothing the program writes
 * depends on the slots, to give the key away. The secret is asked for when
 * the index is first made, never at start-up, and the index's key is made
 * from it (keyed_hash_key_from_secret), not the secret itself. A system that
 * gives no secret gets a fixed key: an index as aimable as the one before,
 * but no worse.
 *
 * A table of a few dozen texts, as a real catalog is, walks its short chains
 * and has no index: it is made when the table reaches INDEX_FIRST records,
 * so such a catalog makes no heap call for it. The index grows before a new
 * record would fill it beyond three quarters. When it cannot be made or
 * grown for want of memory, the table keeps the index it has, whole and
 * right for every record it holds, and takes no new key from then on: each
 * later new key is refused at once, with no heap call, as one whose record
 * found no memory, while known keys still take new texts. So a load that
 * memory stops keeps every line before the failing one, and takes as long
 * as it would have with memory to spare, whatever is left free. (Releasing
 * the index and walking the chains, then trying a growth anew, made such a
 * load take a minute; the growth is not tried again either, as a failing
 * heap call at each later line costs a system call there, and a load only
 * takes memory.)
 *
 * The DOS build defines ZOLB_MSGTAB_PLAIN_WALK and has no index: its heap,
 * less than 64 KiB, holds some 1,170 keys, and its first-fit allocator walks
 * its blocks at each heap call of a line, so the chain walk is a small part
 * of a load there. In DOSBox the largest catalog that fits loaded in the same
 * time with the index (which left room for fewer keys and took 560 bytes of
 * the segment's code). */
#ifndef ZOLB_MSGTAB_PLAIN_WALK
enum { INDEX_FIRST = 1024 };

static msgtab_entry **index_slots;   /* none, or index_capacity slots */
static size_t index_capacity;        /* a power of two; 0 with no index */
static size_t record_count;          /* records in the chains */
static bool index_cannot_grow;       /* a growth failed: no new key is taken */
static bool index_keyed;             /* index_key holds the run's key */
static keyed_hash_key index_key;

/* The index's key, from the run's secret, fetched the first time. */
static const keyed_hash_key &index_hash_key(void)
{
    if (!index_keyed) {
        uint8_t secret[16] = {0};
        platform_run_secret(secret);
        index_key = keyed_hash_key_from_secret(secret);
        index_keyed = true;
    }
    return index_key;
}

/* The slot that holds `key`, or the empty slot where it would go. */
static msgtab_entry **index_slot(msgtab_entry **slots, size_t capacity, const char *key)
{
    size_t mask = capacity - 1;
    size_t i = static_cast<size_t>(keyed_hash(index_hash_key(), key)) & mask;
    while (slots[i] != nullptr && !text_equal(slots[i]->key, key))
        i = (i + 1) & mask;
    return &slots[i];
}

/* The empty slot where a key not yet in `slots` goes: the keys of the
 * chains are distinct, so a rebuild compares none. */
static msgtab_entry **index_free_slot(msgtab_entry **slots, size_t capacity, const char *key)
{
    size_t mask = capacity - 1;
    size_t i = static_cast<size_t>(keyed_hash(index_hash_key(), key)) & mask;
    while (slots[i] != nullptr)
        i = (i + 1) & mask;
    return &slots[i];
}

static void index_release(void)
{
    platform_release(index_slots);
    index_slots = nullptr;
    index_capacity = 0;
}

/* A new index of `capacity` slots holding every record of the chains, in
 * place of the old one; false, the old one kept, when there is no memory. */
static bool index_rebuild(size_t capacity)
{
    if (capacity > static_cast<size_t>(-1) / sizeof(msgtab_entry *))
        return false;
    msgtab_entry **slots =
        static_cast<msgtab_entry **>(platform_alloc(capacity * sizeof(msgtab_entry *)));
    if (slots == nullptr)
        return false;
    for (size_t i = 0; i < capacity; ++i)
        slots[i] = nullptr;
    for (msgtab_entry *head : chains) {
        for (msgtab_entry *e = head; e != nullptr; e = e->next)
            *index_free_slot(slots, capacity, e->key) = e;
    }
    index_release();
    index_slots = slots;
    index_capacity = capacity;
    return true;
}

/* Whether the table may take one record more: the index, where the table
 * needs one, made or grown first so that it stays at most three quarters
 * full. False, the index kept as it is, when memory fails it. `*slot`, the
 * new key's slot that the insert's search found, is none after a rebuild. */
static bool index_room_for_one_more(msgtab_entry ***slot)
{
    size_t records = record_count + 1;
    if (index_slots == nullptr && records < INDEX_FIRST)
        return true;
    if (records <= index_capacity / 4 * 3)
        return true;
    if (index_cannot_grow)
        return false;
    size_t capacity = index_capacity != 0 ? index_capacity * 2 : INDEX_FIRST * 2;
    while (capacity / 4 * 3 < records)
        capacity *= 2;
    if (!index_rebuild(capacity)) {
        index_cannot_grow = true;
        return false;
    }
    *slot = nullptr;
    return true;
}

/* Counts a record just put into its chain, and gives it its slot: `slot`
 * where the search found it still right, else found anew. */
static void index_add(msgtab_entry *entry, msgtab_entry **slot)
{
    ++record_count;
    if (index_slots != nullptr)
        *(slot != nullptr ? slot : index_free_slot(index_slots, index_capacity, entry->key)) = entry;
}

/* The record of `key`, or none and the slot where it would go (none while
 * there is no index): the key is hashed once for its insert. */
static msgtab_entry *find_for_insert(const char *key, msgtab_entry ***slot)
{
    *slot = nullptr;
    if (index_slots == nullptr)
        return msgtab_fetch(key);
    *slot = index_slot(index_slots, index_capacity, key);
    return **slot;
}

size_t msgtab_index_bytes(void)
{
    return index_capacity * sizeof(msgtab_entry *);
}

static void index_reset(void)
{
    index_release();
    record_count = 0;
    index_cannot_grow = false;
    index_keyed = false;
}
#else
static bool index_room_for_one_more(msgtab_entry ***)
{
    return true;
}

static void index_add(msgtab_entry *, msgtab_entry **) {}

static msgtab_entry *find_for_insert(const char *key, msgtab_entry ***)
{
    return msgtab_fetch(key);
}

size_t msgtab_index_bytes(void)
{
    return 0;
}

static void index_reset(void) {}
#endif

static char *copy_text(const char *text)
{
    size_t size = text_length(text) + 1;
    char *copy = static_cast<char *>(platform_alloc(size));
    if (copy != nullptr)
        text_put(copy, text, size);
    return copy;
}

msgtab_entry *msgtab_insert(const char *key, const char *text)
{
    msgtab_entry **slot = nullptr;
    msgtab_entry *entry = find_for_insert(key, &slot);
    if (entry != nullptr) {
        platform_release(entry->text);
        entry->text = nullptr;
    } else {
        if (!index_room_for_one_more(&slot))
            return nullptr;
        entry = static_cast<msgtab_entry *>(platform_alloc(sizeof(msgtab_entry)));
        if (entry == nullptr)
            return nullptr;
        entry->key = copy_text(key);
        if (entry->key == nullptr) {
            platform_release(entry);
            return nullptr;
        }
        entry->text = nullptr;
        uint16_t chain = msgtab_hash(key);
        entry->next = chains[chain];
        chains[chain] = entry;
        index_add(entry, slot);
    }
    entry->text = copy_text(text != nullptr ? text : "");
    return entry->text != nullptr ? entry : nullptr;
}

void msgtab_reset(void)
{
    index_reset();
    for (msgtab_entry *&head : chains) {
        while (head != nullptr) {
            msgtab_entry *next = head->next;
            platform_release(head->text);
            platform_release(head->key);
            platform_release(head);
            head = next;
        }
    }
}
