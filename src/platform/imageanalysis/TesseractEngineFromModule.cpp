#include "platform/imageanalysis/TesseractEngineFromModule.h"

#include "platform/modules/LoadableModule.h"

namespace pellora {

std::unique_ptr<ImageAnalysisEngine> makeTesseractEngineFromModule()
{
    using MakeEngine = ImageAnalysisEngine *();
    MakeEngine *makeEngine = nullptr;
    try {
        makeEngine = moduleFunction<MakeEngine>(u"pellora_tesseract_engine.so"_qs,
                                                "pelloraMakeTesseractEngine");
    } catch (const ModuleLoadError &error) {
        throw ImageAnalysisError::engineUnavailable(error.errorDescription());
    }
    return std::unique_ptr<ImageAnalysisEngine>(makeEngine());
}

} // namespace pellora
