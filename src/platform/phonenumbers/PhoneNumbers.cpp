#include "platform/phonenumbers/PhoneNumbers.h"

#include "platform/modules/LoadableModule.h"

namespace pellora {

std::vector<FoundPhoneNumber> findPhoneNumbers(QStringView text, const std::string &region,
                                               int maximumTries)
{
    FindPhoneNumbers *find = nullptr;
    try {
        find = moduleFunction<FindPhoneNumbers>(u"pellora_phone_numbers.so"_qs,
                                                "pelloraFindPhoneNumbers");
    } catch (const ModuleLoadError &) {
        return {}; // detection finds what it can without the matcher
    }
    return find(text, region, maximumTries);
}

} // namespace pellora
