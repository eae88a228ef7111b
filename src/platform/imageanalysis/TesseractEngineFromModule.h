#pragma once

#include "platform/imageanalysis/ImageAnalysisEngine.h"

#include <memory>

namespace pellora {

// A Tesseract engine (tesseract/TesseractImageAnalysisEngine.h) made by the module that
// carries it, which is loaded on the first call: Tesseract, zxing-cpp and the libraries they
// bring are mapped into the program only once it analyses an image. Throws ImageAnalysisError
// (engineUnavailable) when the module cannot be loaded.
std::unique_ptr<ImageAnalysisEngine> makeTesseractEngineFromModule();

} // namespace pellora
