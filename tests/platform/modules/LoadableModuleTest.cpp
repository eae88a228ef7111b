#include "platform/modules/LoadableModule.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

TEST(LoadableModuleTest, FindsEntryPointsAndSaysWhyItCannot)
{
    const QString module = u"pellora_tesseract_engine.so"_qs;
    EXPECT_NE(moduleEntryPoint(module, "pelloraMakeTesseractEngine"), nullptr);

    const struct {
        QString fileName;
        const char *symbol;
        ModuleLoadError error;
    } failures[] = {
        {u"pellora_no_such_module.so"_qs, "anything",
         ModuleLoadError(u"pellora_no_such_module.so"_qs, u"it was not found"_qs)},
        {module, "noSuchEntryPoint",
         ModuleLoadError(module, u"it has no entry point noSuchEntryPoint"_qs)},
    };
    for (const auto &failure : failures) {
        try {
            moduleEntryPoint(failure.fileName, failure.symbol);
            ADD_FAILURE() << failure.symbol << " was found";
        } catch (const ModuleLoadError &error) {
            EXPECT_EQ(error, failure.error);
        }
    }
    EXPECT_EQ(ModuleLoadError(module, u"it was not found"_qs).errorDescription(),
              u"The module “pellora_tesseract_engine.so” could not be loaded: it was not found"_qs);
}

} // namespace
} // namespace pellora
