#pragma once

// Capture policies for the capture tests, here and under Xvfb.

#include "model/ClipboardCapture.h"

#include <cstdint>

namespace pellora::capturefixtures {

// Every switch on, both limits at `bytes`.
inline ClipboardCapturePolicy policyWithLimit(std::int64_t bytes)
{
    ClipboardCapturePolicy policy;
    policy.maximumRepresentationBytes = bytes;
    policy.maximumTransactionBytes = bytes;
    return policy;
}

} // namespace pellora::capturefixtures
