#include "platform/keyboard/X11KeyLocator.h"

#include "platform/keyboard/VirtualKeyMapping.h"

#include <cstring>
#include <limits>

// Xlib defines None, Bool and Status as macros: it comes after every C++ header.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace pellora {

namespace {

// Groups before levels: the first group is the layout the user put first.
constexpr int levelsPerGroup = 256;
constexpr int byPlaceOnly = std::numeric_limits<int>::max();

// The XKB map as Xlib's own copy may not have it yet: a layout switched a moment ago.
XkbDescPtr readKeyboard(Display *display)
{
    XkbDescPtr description = XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (description && XkbGetNames(display, XkbKeyNamesMask, description) != Success) {
        XkbFreeKeyboard(description, 0, True);
        return nullptr;
    }
    return description;
}

} // namespace

void X11KeyLocator::place(quint32 keyCode, Place where)
{
    const auto [entry, added] = m_places.try_emplace(keyCode, where);
    if (!added && where.rank < entry->second.rank)
        entry->second = where;
}

X11KeyLocator X11KeyLocator::read(Display *display)
{
    X11KeyLocator locator;
    XkbDescPtr description = readKeyboard(display);
    if (!description)
        return locator;
    const bool named = description->names && description->names->keys;
    for (int keycode = description->min_key_code; keycode <= description->max_key_code; ++keycode) {
        const auto key = static_cast<unsigned char>(keycode);
        std::string name;
        if (named) {
            const char *found = description->names->keys[keycode].name;
            name.assign(found, strnlen(found, XkbKeyNameLength));
            locator.m_keycodesByName[name] = key;
        }
        if (!description->map)
            continue;
        for (int group = 0; group < XkbKeyNumGroups(description, keycode); ++group) {
            for (int level = 0; level < XkbKeyGroupWidth(description, keycode, group); ++level) {
                const KeySym keysym = XkbKeySymEntry(description, keycode, level, group);
                const std::optional<quint32> code =
                    virtualKeyCodeForKeysym(static_cast<KeySymValue>(keysym));
                if (!code)
                    continue;
                locator.place(*code, {key, group * levelsPerGroup + level});
                const std::optional<const char *> usPlace = xkbPlaceOfVirtualKeyCode(*code);
                if (usPlace && name == *usPlace)
                    locator.m_codesInTheirOwnPlace[key] = *code;
            }
        }
    }
    XkbFreeKeyboard(description, 0, True);
    // The keys the layout has no keysym for stay where a US keyboard has them.
    for (quint32 code = 0; code < 128; ++code) {
        const std::optional<const char *> name = xkbPlaceOfVirtualKeyCode(code);
        if (!name || locator.m_places.contains(code))
            continue;
        const auto found = locator.m_keycodesByName.find(*name);
        if (found != locator.m_keycodesByName.end())
            locator.place(code, {found->second, byPlaceOnly});
    }
    return locator;
}

std::optional<unsigned char> X11KeyLocator::keycodeOf(quint32 keyCode) const
{
    if (const std::optional<const char *> name = xkbKeyNameForVirtualKeyCode(keyCode)) {
        const auto found = m_keycodesByName.find(*name);
        if (found == m_keycodesByName.end())
            return std::nullopt;
        return found->second;
    }
    const auto found = m_places.find(keyCode);
    if (found == m_places.end())
        return std::nullopt;
    return found->second.keycode;
}

std::optional<quint32> X11KeyLocator::virtualKeyCodeAt(unsigned char keycode) const
{
    if (const auto own = m_codesInTheirOwnPlace.find(keycode); own != m_codesInTheirOwnPlace.end())
        return own->second;
    std::optional<quint32> best;
    int bestRank = 0;
    for (const auto &[code, place] : m_places) {
        if (place.keycode != keycode || xkbKeyNameForVirtualKeyCode(code))
            continue;
        if (!best || place.rank < bestRank) {
            best = code;
            bestRank = place.rank;
        }
    }
    if (best)
        return best;
    for (const auto &[name, named] : m_keycodesByName) {
        if (named != keycode)
            continue;
        for (quint32 code = 0; code < 128; ++code) {
            if (const std::optional<const char *> modifier = xkbKeyNameForVirtualKeyCode(code);
                modifier && name == *modifier)
                return code;
        }
    }
    return std::nullopt;
}

} // namespace pellora
