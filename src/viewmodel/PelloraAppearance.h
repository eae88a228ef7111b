#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace pellora {

// The appearance the user chose for Pellora's windows: follow the desktop, or always light or
// dark. The settings window offers and applies it.
enum class PelloraAppearance { system, light, dark };

inline constexpr std::array<PelloraAppearance, 3> allPelloraAppearances = {
    PelloraAppearance::system, PelloraAppearance::light, PelloraAppearance::dark};

// The case name ("system", "light", "dark"): the stored form and the identity.
QString rawValue(PelloraAppearance appearance);
// Exactly the three names, case-sensitive; none for anything else.
std::optional<PelloraAppearance> pelloraAppearanceFromRawValue(QStringView raw);

} // namespace pellora
