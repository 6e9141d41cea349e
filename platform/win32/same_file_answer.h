/* What platform_input_is_output makes of the system's answers about the two
 * standard streams, apart from the asking: pure code, tested on every host.
 *
 * A query that fails is no answer, and no answer is one file: the copy is
 * refused with nothing read or written, for a copy that reads back what it
 * wrote grows the file or corrupts it, while a refusal loses nothing. Only
 * the identity's own failure, which leaves unseen whether the two streams are
 * one file at all, lets the copy run (file_identity.h). */
#ifndef ZOLB_PLATFORM_WIN32_SAME_FILE_ANSWER_H
#define ZOLB_PLATFORM_WIN32_SAME_FILE_ANSWER_H

#include <stdint.h>

enum same_file_reply { REPLY_NO, REPLY_YES, REPLY_NOT_KNOWN, REPLY_NOT_ASKED };

/* What the system said. The positions are -1 where they could not be read. */
struct same_file_answers {
    bool one_file;          /* one file on a disk behind both (win32_one_disk_file) */
    int64_t size;           /* its size, when one_file; -1 where it could not be read */
    bool full_answer;       /* the identity came from GetFileInformationByHandle */
    int64_t input_position;
    same_file_reply output_appends;  /* the output writes only at the end */
    int64_t output_position;
    same_file_reply shared_position; /* one position for both: asked only when
                                        same_file_decide says so */
};

enum same_file_verdict {
    SAME_FILE_COPY,       /* two files, or no input left to read back */
    SAME_FILE_REFUSE,     /* one file the copy would read its output from, or not known not to */
    SAME_FILE_IN_PLACE,   /* two positions, the output's at or behind the input's */
    SAME_FILE_ASK_SHARED  /* at one position: whether it is one for both decides */
};

/* The verdict on `answers`. SAME_FILE_ASK_SHARED comes only while
 * shared_position is REPLY_NOT_ASKED: the caller asks (it moves the input's
 * position, so it is asked only then) and decides again. */
same_file_verdict same_file_decide(const same_file_answers *answers);

#endif
