#include "platform/foundation/Error.h"

namespace pellora {

const char *Error::what() const noexcept
{
    try {
        m_what = errorDescription().toStdString();
    } catch (...) {
        return "pellora::Error";
    }
    return m_what.c_str();
}

} // namespace pellora
