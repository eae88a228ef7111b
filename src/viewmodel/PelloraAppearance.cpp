#include "viewmodel/PelloraAppearance.h"

#include "model/EnumTable.h"

namespace pellora {

namespace {

const RawValueRow<PelloraAppearance> rawValues[] = {
    {PelloraAppearance::system, "system"},
    {PelloraAppearance::light, "light"},
    {PelloraAppearance::dark, "dark"},
};

} // namespace

QString rawValue(PelloraAppearance appearance)
{
    return rawValueOf(rawValues, appearance);
}

std::optional<PelloraAppearance> pelloraAppearanceFromRawValue(QStringView raw)
{
    return valueWithRawValue(rawValues, raw);
}

} // namespace pellora
