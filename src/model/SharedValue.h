#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <utility>

namespace pellora {

// An immutable value that copies of a record share: held in a block of its own, none at all
// for the empty value T(). Records of a large history each carry a pointer instead of room for
// every field the value has. Compares as the value it holds.
template <typename T> class SharedValue {
public:
    SharedValue() = default;
    explicit SharedValue(T value)
    {
        if (!(value == empty()))
            m_block = std::make_shared<const T>(std::move(value));
    }

    // The same, sharing the block of an equal value that this thread made shortly before:
    // values that thousands of records repeat (the application a clip came from) are read one
    // record after another, and a handful of blocks then serve them all.
    static SharedValue sharedWithRecent(T value)
    {
        SharedValue shared;
        if (value == empty())
            return shared;
        constexpr std::size_t kept = 8;
        thread_local std::array<std::shared_ptr<const T>, kept> recent;
        thread_local std::size_t next = 0;
        for (const std::shared_ptr<const T> &block : recent) {
            if (block && *block == value) {
                shared.m_block = block;
                return shared;
            }
        }
        shared.m_block = std::make_shared<const T>(std::move(value));
        recent[next] = shared.m_block;
        next = (next + 1) % kept;
        return shared;
    }

    const T &get() const { return m_block ? *m_block : empty(); }

    friend bool operator==(const SharedValue &a, const SharedValue &b)
    {
        return a.m_block == b.m_block || a.get() == b.get();
    }

private:
    static const T &empty()
    {
        static const T none;
        return none;
    }

    std::shared_ptr<const T> m_block;
};

} // namespace pellora
