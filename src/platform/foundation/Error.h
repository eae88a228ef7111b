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

private:
    mutable std::string m_what;
};

} // namespace pellora
