#pragma once

#include <cstdint>
#include <optional>

namespace pellora {

// The one measure of how large a copy is, for the item size limit: the room its content takes
// on disk. The history keeps a clip's representations one after another in one file, so a
// copy takes the sum of its representations' bytes rounded up to whole blocks of the file
// system, however many representations it has; a representation alone takes its bytes there.
// Without a block size (a file system that keeps nothing on disk) the measure is the bytes.
//
// The capture and the history's size check both measure with it, so a copy the capture keeps
// is never refused by the store for its size, and a copy of exactly the limit is kept.
class ContentSizeOnDisk {
public:
    explicit ContentSizeOnDisk(std::optional<std::int64_t> blockSize = std::nullopt);

    // A file of this many bytes, in whole blocks. Saturates rather than overflow.
    std::int64_t ofFile(std::int64_t bytes) const;
    // The most bytes whose file takes no more than limit (0 for a limit below one block).
    std::int64_t mostBytesWithin(std::int64_t limit) const;

    const std::optional<std::int64_t> &blockSize() const { return m_blockSize; }

private:
    std::optional<std::int64_t> m_blockSize;
};

} // namespace pellora
