// The hot key's text as the settings show it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/preferences/HotKeyText.h"
#include "platform/core/Text.h"

namespace Korvane {
namespace {

TEST(HotKeyText, ModifiersAndTheKeyUnitAsWritten) {
    struct Case {
        const wchar_t* text;
        std::uint32_t modifiers;
        std::uint32_t key;
    };
    const Case cases[] = {
        {L"ALT+R", kHotKeyAlt, 0x52},
        {L"ctrl+shift+Q", kHotKeyControl | kHotKeyShift, 0x51},
        {L"alt+r", kHotKeyAlt, 0x72},  // the unit as it is, no case change
        {L" \t CTRL++ALT+F\r\n", kHotKeyControl | kHotKeyAlt, L'F'},
        {L"A+B", 0, L'B'},      // the last key wins
        {L"CTRLX+Y", 0, L'Y'},  // whole parts only
        {L"", 0, 0},
        {L"Shift", kHotKeyShift, 0},
    };
    for (const Case& c : cases) {
        const MCHotKey k = ParseHotKeyText(c.text);
        EXPECT_EQ(k.modifiers, c.modifiers) << platform::WideToUtf8(c.text);
        EXPECT_EQ(k.key, c.key) << platform::WideToUtf8(c.text);
    }
}

}  // namespace
}  // namespace Korvane
