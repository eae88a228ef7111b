#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <cstdint>

// Every harness defines LLVMFuzzerTestOneInput. Under libFuzzer it is driven by the fuzzer;
// otherwise CorpusMain.cpp runs each saved input through it once, so the corpus and every
// reproducer that was ever saved stay regression tests.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace pellora::fuzz {

inline QByteArrayView bytesOf(const std::uint8_t *data, std::size_t size)
{
    return QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Runs a reader over input that may be anything. The program's own errors are the expected
// answer to bad input; anything else escaping (a library's exception, a bad_alloc from a size
// taken on trust) is a fault, so it aborts and the input becomes a reproducer.
template <typename Body> void expectingOwnErrors(Body &&body);

// The input cut at the first "\n--\n" into two parts (the second empty when there is none):
// harnesses that need two inputs (a file and a password, two files) take them this way, so a
// seed stays readable.
std::pair<QByteArray, QByteArray> splitInTwo(QByteArrayView input);

} // namespace pellora::fuzz

#include "platform/foundation/Error.h"

#include <cstdlib>
#include <exception>

template <typename Body> void pellora::fuzz::expectingOwnErrors(Body &&body)
{
    try {
        body();
    } catch (const pellora::Error &) {
        // The reader said no in its own words: the right answer to bad input.
    } catch (...) {
        std::abort();
    }
}
