#include "FuzzSupport.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Readers that use locales, image plugins or text codecs expect an application object. It
    // lives until the process ends (the fuzzer never returns), so it is never destroyed behind
    // Qt's own globals at exit; it keeps a reference to its argument count.
    static int argumentCount = *argc;
    if (!QCoreApplication::instance())
        new QCoreApplication(argumentCount, *argv);
    return 0;
}

std::pair<QByteArray, QByteArray> pellora::fuzz::splitInTwo(QByteArrayView input)
{
    static constexpr QByteArrayView separator("\n--\n");
    const qsizetype at = input.indexOf(separator);
    if (at < 0)
        return {input.toByteArray(), QByteArray()};
    return {input.first(at).toByteArray(), input.sliced(at + separator.size()).toByteArray()};
}
