/* A translation in place, played through before it writes anything.
 *
 * Standard output writes over the file standard input reads, at or behind
 * it. The text mode writes each LF as CR LF, so a block's output can be
 * longer than what was read for it, and the output can reach bytes not yet
 * read: the copy would then refuse halfway, with the file half translated.
 * The pass takes the file's blocks as the copy's reads would give them and
 * applies the copy's steps to each (CRs dropped, the end at a Ctrl-Z, the
 * translation, LF as CR LF) to learn, before the first write, whether any
 * write would reach input not yet read. Pure code: the reading is the
 * caller's, one step at a time (in_place_read). */
#ifndef ZOLB_PLATFORM_WIN32_IN_PLACE_PASS_H
#define ZOLB_PLATFORM_WIN32_IN_PLACE_PASS_H

#include "platform/dos_family/dos_text.h"

#include <stddef.h>
#include <stdint.h>

/* What the copy does to each byte: `match` becomes `replacement` when
 * `translating`; nothing when not (a match outside 0 to 255). */
struct in_place_translation {
    bool translating;
    uint8_t match;
    uint8_t replacement;
};

struct in_place_pass {
    uint64_t read_to;    /* where the input stands: every byte read so far */
    uint64_t written_to; /* where the output stands */
    dos_text_reader text;
};

/* Whether writing `length` bytes at `write_at` reaches input not yet read,
 * the input having been read up to `read_to`. The rule of the pass and of the
 * guard that checks each write of the copy. */
bool in_place_write_overtakes(uint64_t write_at, uint64_t length, uint64_t read_to);

void in_place_pass_start(struct in_place_pass *pass, uint64_t input_at, uint64_t output_at);

/* Takes the next block of the file as one read of the copy gives it (`got` >
 * 0 bytes, before the text mode; changed in place) and what the copy then
 * writes for it. Returns false when that write would reach input not yet
 * read. After a Ctrl-Z (pass->text.ended) the copy reads nothing more: the
 * blocks after it change nothing, and the caller need not read them. */
bool in_place_pass_block(struct in_place_pass *pass, uint8_t *block, size_t got,
                         const struct in_place_translation *translation);

/* One read of the file for the pass, as the copy's own reads would take it:
 * up to `request` bytes into `into`. Sets *got (0 at the end) and returns
 * true, or returns false with the system's error code in *error. */
typedef bool (*in_place_read)(void *file, uint8_t *into, size_t request, size_t *got,
                              uint32_t *error);

enum in_place_outcome {
    IN_PLACE_FITS,      /* no write would reach input not yet read */
    IN_PLACE_OVERTAKES, /* one would: the copy must write nothing */
    IN_PLACE_UNREADABLE /* a read failed (*error says why): not known, so not written */
};

/* Plays the copy through over the file from where it began (the input at
 * `input_at`, the output at `output_at`): reads it with `read` in steps of
 * `request` bytes into `scratch` until its end, a Ctrl-Z, or the first write
 * that would overtake, and reads nothing after a failed read. */
enum in_place_outcome in_place_play_through(uint64_t input_at, uint64_t output_at,
                                            const struct in_place_translation *translation,
                                            in_place_read read, void *file, uint8_t *scratch,
                                            size_t request, uint32_t *error);

#endif
