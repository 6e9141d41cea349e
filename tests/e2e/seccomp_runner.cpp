/* Runs a command under a seccomp filter, as a service's narrow system-call
 * filter or a sandbox's profile would: the filter kills the process when it
 * calls kcmp (the program must never call it there), and answers each call
 * named by --refuse with an error instead of running it. Linux only; a test
 * helper for the machine it is built on, not part of the program.
 *
 *     zolb_seccomp_runner [--refuse RULE]... COMMAND [ARGUMENT...]
 *
 * RULE is CALL=ERROR[,argN=VALUE]...: CALL is lseek or fcntl (each with its
 * 32-bit variant, _llseek or fcntl64, where the system has one), ERROR one of
 * EPERM, EACCES, ENOSYS, ESPIPE, EINVAL, and each argN=VALUE (N from 0 to 5)
 * narrows the rule to calls whose argument N is VALUE: `lseek=EPERM,arg2=0`
 * refuses only lseek(..., SEEK_SET). A rule of a variant with other argument
 * positions (_llseek) is given without conditions only. */
#include <errno.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

struct named_value {
    const char *name;
    long value;
};

constexpr named_value errors[] = {
    {"EPERM", EPERM}, {"EACCES", EACCES}, {"ENOSYS", ENOSYS}, {"ESPIPE", ESPIPE}, {"EINVAL", EINVAL},
};

/* The calls by name; -1 where the system has no such variant. */
struct call_names {
    const char *name;
    long number;
    long variant; /* the 32-bit form, whose arguments lie elsewhere */
};

constexpr call_names calls[] = {
#if defined(SYS__llseek)
    {"lseek", SYS_lseek, SYS__llseek},
#else
    {"lseek", SYS_lseek, -1},
#endif
#if defined(SYS_fcntl64)
    {"fcntl", SYS_fcntl, SYS_fcntl64},
#else
    {"fcntl", SYS_fcntl, -1},
#endif
};

constexpr size_t most_instructions = 512;
sock_filter code[most_instructions];
size_t used;

void emit(sock_filter instruction)
{
    if (used == most_instructions) {
        fprintf(stderr, "seccomp runner: too many rules\n");
        exit(2);
    }
    code[used++] = instruction;
}

/* The offset of the low or the high 32 bits of argument `n`. */
uint32_t argument_word(int n, bool high)
{
    const uint16_t probe = 1;
    bool little_endian = *reinterpret_cast<const uint8_t *>(&probe) == 1;
    uint32_t at = offsetof(seccomp_data, args) + 8 * static_cast<uint32_t>(n);
    return at + ((high == little_endian) ? 4 : 0);
}

struct condition {
    int argument;
    uint64_t value;
};

/* Instructions for: when the call is `number` and every condition holds,
 * answer `error`. Each block starts by loading the call's number. */
void emit_rule(long number, const condition *conditions, size_t count, int error)
{
    /* Instructions after the jump on the number: for each condition two
     * loads and two jumps, then the answer. */
    uint8_t rest = static_cast<uint8_t>(4 * count + 1);
    emit(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    emit(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(number), 0, rest));
    for (size_t i = 0; i < count; ++i) {
        uint8_t skip = static_cast<uint8_t>(4 * (count - i - 1) + 1 + 2);
        emit(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument_word(conditions[i].argument, false)));
        emit(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(conditions[i].value), 0,
                      static_cast<uint8_t>(skip)));
        emit(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument_word(conditions[i].argument, true)));
        emit(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(conditions[i].value >> 32), 0,
                      static_cast<uint8_t>(skip - 2)));
    }
    emit(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<uint32_t>(error) & SECCOMP_RET_DATA)));
}

[[noreturn]] void bad_rule(const char *rule)
{
    fprintf(stderr, "seccomp runner: a rule is CALL=ERROR[,argN=VALUE]..., not '%s'\n", rule);
    exit(2);
}

void add_rule(const char *text)
{
    char rule[256];
    if (strlen(text) >= sizeof rule)
        bad_rule(text);
    strcpy(rule, text);
    char *error_name = strchr(rule, '=');
    if (error_name == nullptr)
        bad_rule(text);
    *error_name++ = '\0';
    char *next = strchr(error_name, ',');
    if (next != nullptr)
        *next++ = '\0';
    const call_names *call = nullptr;
    for (const call_names &c : calls) {
        if (strcmp(c.name, rule) == 0)
            call = &c;
    }
    int error = 0;
    for (const named_value &e : errors) {
        if (strcmp(e.name, error_name) == 0)
            error = static_cast<int>(e.value);
    }
    if (call == nullptr || error == 0)
        bad_rule(text);
    condition conditions[6] = {};
    size_t count = 0;
    while (next != nullptr) {
        char *item = next;
        next = strchr(item, ',');
        if (next != nullptr)
            *next++ = '\0';
        char *end = nullptr;
        if (strncmp(item, "arg", 3) != 0 || item[3] < '0' || item[3] > '5' || item[4] != '=' ||
            count == 6)
            bad_rule(text);
        uint64_t value = strtoull(item + 5, &end, 0);
        if (end == item + 5 || *end != '\0')
            bad_rule(text);
        conditions[count++] = {item[3] - '0', value};
    }
    emit_rule(call->number, conditions, count, error);
    if (call->variant >= 0) {
        if (count != 0)
            bad_rule(text);
        emit_rule(call->variant, conditions, 0, error);
    }
}

} // namespace

int main(int argc, char **argv)
{
    int first = 1;
    for (; first + 1 < argc && strcmp(argv[first], "--refuse") == 0; first += 2)
        add_rule(argv[first + 1]);
    if (first >= argc) {
        fprintf(stderr, "usage: %s [--refuse CALL=ERROR[,argN=VALUE]...]... COMMAND [ARGUMENT...]\n",
                argv[0]);
        return 2;
    }
    emit(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    emit(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_kcmp, 0, 1));
    emit(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
    emit(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    sock_fprog program = {static_cast<unsigned short>(used), code};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        perror("seccomp");
        return 126;
    }
    execv(argv[first], argv + first);
    perror(argv[first]);
    return 127;
}
