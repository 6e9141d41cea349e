/*
 * Stores texts in a chained hash table shared by all functions here through one static array,
 * which starts out empty without a setup call. Insertion looks the key up first, so a key has at
 * most one record, and lookup walks only the chain its hash selects.
 */
#include "catalog/msgtab.h"

#include "platform/platform.h"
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
    msgtab_entry *entry = msgtab_fetch(key);
    if (entry != nullptr) {
        // The old text goes before the new one is copied, so `text` must not point into it, and
        // pointers to it taken earlier become invalid.
        platform_release(entry->text);
        entry->text = nullptr;
    } else {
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
        // The record is linked only once its key copy exists, so a failed allocation leaves the
        // chain as it was.
        entry->next = chains[chain];
        chains[chain] = entry;
    }
    entry->text = copy_text(text != nullptr ? text : "");
    return entry->text != nullptr ? entry : nullptr;
}

void msgtab_reset(void)
{
    // `head` refers to the array slot itself, so each chain ends up empty and ready for new
    // records.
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
