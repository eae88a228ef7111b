#include "platform/phonenumbers/libphonenumber/PhoneNumberMatching.h"

#include <phonenumbers/phonenumbermatch.h>
#include <phonenumbers/phonenumbermatcher.h>
#include <phonenumbers/phonenumberutil.h>

namespace pellora {

std::vector<FoundPhoneNumber> matchPhoneNumbers(QStringView text, const std::string &region,
                                                int maximumTries)
{
    using namespace i18n::phonenumbers;
    const std::string utf8 = text.toString().toStdString();
    PhoneNumberMatcher matcher(*PhoneNumberUtil::GetInstance(), utf8, region,
                               PhoneNumberMatcher::VALID, maximumTries);
    std::vector<FoundPhoneNumber> found;
    PhoneNumberMatch number;
    while (matcher.HasNext() && matcher.Next(&number)) {
        // The matcher counts in UTF-8 bytes.
        found.push_back({QString::fromUtf8(utf8.data(), number.start()).size(),
                         QString::fromStdString(number.raw_string())});
    }
    return found;
}

} // namespace pellora
