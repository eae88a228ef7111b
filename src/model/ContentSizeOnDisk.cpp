#include "model/ContentSizeOnDisk.h"

#include <algorithm>
#include <limits>

namespace pellora {

ContentSizeOnDisk::ContentSizeOnDisk(std::optional<std::int64_t> blockSize)
    : m_blockSize(blockSize && *blockSize > 1 ? blockSize : std::nullopt)
{
}

std::int64_t ContentSizeOnDisk::ofFile(std::int64_t bytes) const
{
    bytes = std::max<std::int64_t>(bytes, 0);
    if (!m_blockSize)
        return bytes;
    const std::int64_t block = *m_blockSize;
    const std::int64_t blocks = bytes / block + (bytes % block ? 1 : 0);
    if (blocks > std::numeric_limits<std::int64_t>::max() / block)
        return std::numeric_limits<std::int64_t>::max();
    return blocks * block;
}

std::int64_t ContentSizeOnDisk::mostBytesWithin(std::int64_t limit) const
{
    limit = std::max<std::int64_t>(limit, 0);
    if (!m_blockSize)
        return limit;
    return limit / *m_blockSize * *m_blockSize;
}

} // namespace pellora
