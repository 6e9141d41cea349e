/* A file is named by its volume and its number on the volume. Three questions
 * give them, each on more kinds of handle than the one before, and both
 * handles are asked the first that answers for both:
 *
 * - GetFileInformationByHandle: the volume's serial number and the file index.
 *   It needs the volume's information, which Wine cannot give for the handles
 *   it makes from a Unix shell's redirections (error 6, invalid handle).
 * - GetFileInformationByHandleEx(FileIdInfo), Windows 8 and later: the volume
 *   and a 128-bit file id. Wine answers on those handles too, with the
 *   volume 0: not known.
 * - NtQueryInformationFile(FileInternalInformation): the file's number alone.
 *
 * Where the volume is not known, two files of one number on two volumes (two
 * Unix mounts under Wine, with inodes of the same number) must not count as
 * one: the two handles must also agree on the file's size and its times of
 * creation, last write and change (FileBasicInfo).
 *
 * What is left. Where the volume is not known, two files of one number, one
 * size and the same three times count as one; the system stamps the times by
 * its clock tick (some milliseconds on Linux), so two such files written
 * within one tick do, and the copy is then refused with nothing changed. One
 * file that another process writes between the two questions can show two
 * sizes or times and count as two, and is then copied as two files would be.
 * Where the volume is known under Wine, it is the drive's (Z: holds every
 * Unix mount), so two files of one number on two mounts below one drive count
 * as one, as they always have.
 */
#include "platform/win32/file_identity.h"

#include <winternl.h>

namespace {

struct identity {
    bool volume_known;
    ULONGLONG volume;
    BYTE number[16];
};

enum question { by_handle_information, by_file_id, by_internal_index, question_count };

bool ask(HANDLE handle, int question, identity *answer)
{
    ZeroMemory(answer, sizeof *answer);
    switch (question) {
    case by_handle_information: {
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(handle, &info))
            return false;
        answer->volume_known = true;
        answer->volume = info.dwVolumeSerialNumber;
        CopyMemory(answer->number, &info.nFileIndexLow, sizeof info.nFileIndexLow);
        CopyMemory(answer->number + 4, &info.nFileIndexHigh, sizeof info.nFileIndexHigh);
        return true;
    }
    case by_file_id: {
        FILE_ID_INFO info;
        if (!GetFileInformationByHandleEx(handle, FileIdInfo, &info, sizeof info))
            return false;
        answer->volume_known = info.VolumeSerialNumber != 0;
        answer->volume = info.VolumeSerialNumber;
        CopyMemory(answer->number, info.FileId.Identifier, sizeof info.FileId.Identifier);
        return true;
    }
    default: {
        IO_STATUS_BLOCK status;
        FILE_INTERNAL_INFORMATION info;
        if (NtQueryInformationFile(handle, &status, &info, sizeof info, FileInternalInformation) != 0)
            return false;
        CopyMemory(answer->number, &info.IndexNumber, sizeof info.IndexNumber);
        return true;
    }
    }
}

bool same_number(const identity &a, const identity &b)
{
    for (size_t i = 0; i < sizeof a.number; ++i)
        if (a.number[i] != b.number[i])
            return false;
    return true;
}

bool same_times(HANDLE first, HANDLE second)
{
    FILE_BASIC_INFO a, b;
    if (!GetFileInformationByHandleEx(first, FileBasicInfo, &a, sizeof a) ||
        !GetFileInformationByHandleEx(second, FileBasicInfo, &b, sizeof b))
        return false;
    return a.CreationTime.QuadPart == b.CreationTime.QuadPart &&
           a.LastWriteTime.QuadPart == b.LastWriteTime.QuadPart &&
           a.ChangeTime.QuadPart == b.ChangeTime.QuadPart;
}

} // namespace

bool win32_one_disk_file(HANDLE first, HANDLE second, win32_disk_file *file)
{
    if (GetFileType(first) != FILE_TYPE_DISK || GetFileType(second) != FILE_TYPE_DISK)
        return false;
    identity a, b;
    int question = 0;
    while (question < question_count && !(ask(first, question, &a) && ask(second, question, &b)))
        ++question;
    if (question == question_count || !same_number(a, b))
        return false;
    bool volume_known = a.volume_known && b.volume_known;
    if (volume_known && a.volume != b.volume)
        return false;

    FILE_STANDARD_INFO in, out;
    bool sized = GetFileInformationByHandleEx(first, FileStandardInfo, &in, sizeof in) &&
                 GetFileInformationByHandleEx(second, FileStandardInfo, &out, sizeof out);
    if (sized && in.Directory)
        return false;
    if (!volume_known &&
        (!sized || in.EndOfFile.QuadPart != out.EndOfFile.QuadPart || !same_times(first, second)))
        return false;
    file->size = sized ? in.EndOfFile.QuadPart : -1;
    file->full_answer = question == by_handle_information;
    return true;
}
