// Loads an entry point of a module as a program does and says what came of it: "found", or
// why not. Copied into folders of a test's own, it shows where a program looks.
// Usage: pellora_module_probe MODULE-FILE SYMBOL
#include "platform/modules/LoadableModule.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3)
        return 2;
    try {
        pellora::moduleEntryPoint(QString::fromLocal8Bit(argv[1]), argv[2]);
        std::puts("found");
    } catch (const pellora::ModuleLoadError &error) {
        std::puts(error.reason().toLocal8Bit().constData());
    }
    return 0;
}
