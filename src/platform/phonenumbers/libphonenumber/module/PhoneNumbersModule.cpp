// The module's entry point (see platform/phonenumbers/PhoneNumbers.h).
#include "platform/phonenumbers/libphonenumber/PhoneNumberMatching.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) std::vector<pellora::FoundPhoneNumber>
pelloraFindPhoneNumbers(QStringView text, const std::string &region, int maximumTries)
{
    return pellora::matchPhoneNumbers(text, region, maximumTries);
}

static_assert(std::is_same_v<decltype(pelloraFindPhoneNumbers), pellora::FindPhoneNumbers>);
