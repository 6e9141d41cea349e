/* A piece of text written `times` times over: the tests' long inputs and
 * catalog lines made of a short pattern. */
#ifndef ZOLB_TESTS_SUPPORT_REPEATED_H
#define ZOLB_TESTS_SUPPORT_REPEATED_H

#include <cstddef>
#include <string>

inline std::string repeated(const std::string &piece, size_t times)
{
    std::string all;
    all.reserve(piece.size() * times);
    while (times-- > 0)
        all += piece;
    return all;
}

#endif
