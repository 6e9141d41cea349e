/*
 * Feeds hand-built answers about an input and an output stream to same_file_decide and checks the
 * verdict, with no real file opened. Both tests start from the answers of in_place(), which alone
 * give SAME_FILE_IN_PLACE, and let each table row change just the fields it is about. A verdict
 * that differs from that one is therefore due to the row's own change.
 */
#include "platform/win32/same_file_answer.h"

#include <gtest/gtest.h>

namespace {

/* A file of 100 bytes behind both streams, read up to 10, its output opened
 * a second time at 5, every question answered: a translation in place. */
same_file_answers in_place()
{
    same_file_answers a = {};
    a.one_file = true;
    a.size = 100;
    a.full_answer = true;
    a.input_position = 10;
    a.output_appends = REPLY_NO;
    a.output_position = 5;
    // Left unasked because the positions differ: with the output at 5 and the input at 10 the
    // verdict is reached without this reply. It matters once both stand at the same offset.
    a.shared_position = REPLY_NOT_ASKED;
    return a;
}

/* One file whose question failed is taken for one file the copy would read
 * back: refused, as when the answer says so. */
TEST(same_file_answer, a_question_that_fails_refuses)
{
    const struct {
        const char *name;
        // A lambda without captures converts to this plain function pointer, so a row's change
        // can't use local variables.
        void (*change)(same_file_answers *);
    } cases[] = {
        {"the input's position", [](same_file_answers *a) { a->input_position = -1; }},
        {"the file's size (its identity known by its volume)",
         [](same_file_answers *a) { a->size = -1; }},
        {"whether the output appends", [](same_file_answers *a) { a->output_appends = REPLY_NOT_KNOWN; }},
        {"the output's position", [](same_file_answers *a) { a->output_position = -1; }},
        {"whether one position is shared (the probe cannot move or put back the input, or read "
         "the output's)",
         [](same_file_answers *a) {
             // Moved from 5 to 10 to equal the input's position; otherwise the failed reply would
             // not be needed for the verdict.
             a->output_position = 10;
             a->shared_position = REPLY_NOT_KNOWN;
         }},
        {"the input's position, with nothing else known either",
         [](same_file_answers *a) {
             a->input_position = -1;
             a->output_appends = REPLY_NOT_KNOWN;
             a->output_position = -1;
         }},
    };
    for (const auto &c : cases) {
        // Built anew for each row, so no change carries over into the next.
        same_file_answers a = in_place();
        c.change(&a);
        EXPECT_EQ(same_file_decide(&a), SAME_FILE_REFUSE) << c.name;
    }
}

TEST(same_file_answer, the_answers_decide)
{
    const struct {
        const char *name;
        void (*change)(same_file_answers *);
        same_file_verdict verdict;
    } cases[] = {
        {"two opens, the output behind", [](same_file_answers *) {}, SAME_FILE_IN_PLACE},
        {"two opens, the output at the start", [](same_file_answers *a) { a->output_position = 0; },
         SAME_FILE_IN_PLACE},
        {"two files (or an identity not known): the copy runs",
         [](same_file_answers *a) {
             // Two files outrank failed questions: with one_file true, either position at -1
             // refuses.
             a->one_file = false;
             a->input_position = -1;
             a->output_position = -1;
         },
         SAME_FILE_COPY},
        {"the input at the end: nothing is read back",
         [](same_file_answers *a) { a->input_position = 100; }, SAME_FILE_COPY},
        {"the output ahead of the input", [](same_file_answers *a) { a->output_position = 11; },
         SAME_FILE_REFUSE},
        {"the output appends", [](same_file_answers *a) { a->output_appends = REPLY_YES; },
         SAME_FILE_REFUSE},
        {"handles that answered only the narrower questions",
         [](same_file_answers *a) { a->full_answer = false; }, SAME_FILE_REFUSE},
        {"one position, not yet asked whose", [](same_file_answers *a) { a->output_position = 10; },
         SAME_FILE_ASK_SHARED},
        {"one position shared",
         [](same_file_answers *a) {
             // At 10 and 10 the reply decides: not asked gives SAME_FILE_ASK_SHARED, yes refuses,
             // no allows the translation in place.
             a->output_position = 10;
             a->shared_position = REPLY_YES;
         },
         SAME_FILE_REFUSE},
        {"one position each",
         [](same_file_answers *a) {
             a->output_position = 10;
             a->shared_position = REPLY_NO;
         },
         SAME_FILE_IN_PLACE},
    };
    for (const auto &c : cases) {
        same_file_answers a = in_place();
        c.change(&a);
        EXPECT_EQ(same_file_decide(&a), c.verdict) << c.name;
    }
}

} // namespace
