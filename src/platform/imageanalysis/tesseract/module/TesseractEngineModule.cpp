// The module's entry point: the program asks it for engines (see
// platform/imageanalysis/TesseractEngineFromModule.h).
#include "platform/imageanalysis/tesseract/TesseractImageAnalysisEngine.h"

extern "C" __attribute__((visibility("default"))) pellora::ImageAnalysisEngine *
pelloraMakeTesseractEngine()
{
    return new pellora::TesseractImageAnalysisEngine();
}
