#include "platform/win32/same_file_answer.h"

same_file_verdict same_file_decide(const same_file_answers *answers)
{
    if (!answers->one_file)
        return SAME_FILE_COPY;
    if (answers->input_position < 0 || answers->size < 0)
        return SAME_FILE_REFUSE;
    if (answers->input_position >= answers->size)
        return SAME_FILE_COPY; /* nothing left to read: nothing written is read back */
    /* Handles that answered only the narrower questions can hide a `>>`. */
    if (!answers->full_answer || answers->output_appends != REPLY_NO)
        return SAME_FILE_REFUSE;
    if (answers->output_position < 0 || answers->output_position > answers->input_position)
        return SAME_FILE_REFUSE;
    if (answers->output_position < answers->input_position)
        return SAME_FILE_IN_PLACE;
    switch (answers->shared_position) {
    case REPLY_NO:
        return SAME_FILE_IN_PLACE;
    case REPLY_NOT_ASKED:
        return SAME_FILE_ASK_SHARED;
    default:
        return SAME_FILE_REFUSE;
    }
}
