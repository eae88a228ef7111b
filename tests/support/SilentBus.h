#pragma once

#include <QString>
#include <QTemporaryDir>

namespace pellora::test {

// A bus that takes connections and never says a word: a bus daemon that was stopped.
class SilentBus {
public:
    SilentBus();
    ~SilentBus();
    SilentBus(const SilentBus &) = delete;
    SilentBus &operator=(const SilentBus &) = delete;

    bool isListening() const { return m_listening; }
    const QString &address() const { return m_address; }
    // Whether a caller has connected and waits for the greeting that never comes.
    bool hasCaller() const;

private:
    QTemporaryDir m_folder;
    int m_socket = -1;
    bool m_listening = false;
    QString m_address;
};

} // namespace pellora::test
