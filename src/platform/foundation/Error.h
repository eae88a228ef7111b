#pragma once

#include <QString>
#include <exception>
#include <string>

namespace pellora {

// Base of every error enumeration that an operation throws. Each subclass carries its case
// and associated values and returns the exact user-facing text from errorDescription().
class Error : public std::exception {
public:
    virtual QString errorDescription() const = 0;
    const char *what() const noexcept override;

    // The base holds no state of the error (only a cache for what()), so a subclass can
    // default its own equality over its case and values.
    friend bool operator==(const Error &, const Error &) { return true; }

private:
    mutable std::string m_what;
};

} // namespace pellora
