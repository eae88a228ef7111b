#include "platform/imageanalysis/ImageAnalysisEngine.h"

namespace pellora {

ImageAnalysisError ImageAnalysisError::undecodableImage()
{
    return ImageAnalysisError(Case::undecodableImage);
}

ImageAnalysisError ImageAnalysisError::imageTooLarge(qint64 width, qint64 height)
{
    ImageAnalysisError error(Case::imageTooLarge);
    error.m_width = width;
    error.m_height = height;
    return error;
}

ImageAnalysisError ImageAnalysisError::engineUnavailable(QString reason)
{
    ImageAnalysisError error(Case::engineUnavailable);
    error.m_reason = std::move(reason);
    return error;
}

QString ImageAnalysisError::errorDescription() const
{
    switch (m_case) {
    case Case::undecodableImage:
        return u"The image could not be read."_qs;
    case Case::imageTooLarge:
        return u"The image is too large to analyze (%1 × %2 pixels)."_qs.arg(m_width).arg(m_height);
    case Case::engineUnavailable:
        return u"Text recognition is not available: %1"_qs.arg(m_reason);
    }
    return {};
}

} // namespace pellora
