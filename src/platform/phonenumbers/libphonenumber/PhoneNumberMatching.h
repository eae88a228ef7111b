#pragma once

#include "platform/phonenumbers/PhoneNumbers.h"

namespace pellora {

// findPhoneNumbers through libphonenumber's matcher, which the module hands out.
std::vector<FoundPhoneNumber> matchPhoneNumbers(QStringView text, const std::string &region,
                                                int maximumTries);

} // namespace pellora
