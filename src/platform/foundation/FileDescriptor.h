#pragma once

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace pellora {

// Owns a file descriptor; closes it when it goes out of scope.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int descriptor)
        : m_descriptor(descriptor)
    {
    }
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor &&other) noexcept
        : m_descriptor(std::exchange(other.m_descriptor, -1))
    {
    }
    FileDescriptor &operator=(FileDescriptor &&other) noexcept
    {
        adopt(std::exchange(other.m_descriptor, -1));
        return *this;
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return m_descriptor; }
    bool isOpen() const { return m_descriptor >= 0; }
    // Closes now and returns close()'s errno (0 on success): a late write error shows here.
    int close()
    {
        const int descriptor = std::exchange(m_descriptor, -1);
        return descriptor >= 0 && ::close(descriptor) != 0 ? errno : 0;
    }
    void reset() { close(); }
    // Closes the current descriptor and owns another.
    void adopt(int descriptor)
    {
        close();
        m_descriptor = descriptor;
    }

private:
    int m_descriptor = -1;
};

} // namespace pellora
