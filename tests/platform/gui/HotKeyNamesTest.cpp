// The table from virtual-key codes to X key names, and the accelerator text
// of a hot key.
#include <gtest/gtest.h>

#include "platform/gui/GlobalHotKey.h"

namespace Korvane::platform {
namespace {

TEST(HotKeyNames, VirtualKeysNameTheirXKeys) {
    struct Case {
        std::uint32_t vk;
        const char* name;
    } cases[] = {
        {'A', "a"},           {'R', "r"},       {'Z', "z"},     {'0', "0"},       {'9', "9"},
        {0x70, "F1"},         {0x72, "F3"},     {0x7B, "F12"},  {0x87, "F24"},    {0x20, "space"},
        {0x24, "Home"},       {0x2E, "Delete"}, {0x60, "KP_0"}, {0x6B, "KP_Add"}, {0xBC, "comma"},
        {0xDE, "apostrophe"}, {0x00, ""},       {0x88, ""},     {'a', "KP_1"},    {0xFF, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(VirtualKeyToKeyName(c.vk), c.name) << c.vk;
}

TEST(HotKeyNames, AcceleratorsCarryTheModifiersInAFixedOrder) {
    EXPECT_EQ(HotKeyAccelerator(kHotKeyModAlt, 'R'), "<Alt>r");
    EXPECT_EQ(HotKeyAccelerator(kHotKeyModShift | kHotKeyModControl | kHotKeyModAlt, 0x72),
              "<Alt><Control><Shift>F3");
    EXPECT_EQ(HotKeyAccelerator(0, 'Q'), "q");
    EXPECT_EQ(HotKeyAccelerator(kHotKeyModAlt, 0xFF), "");
}

}  // namespace
}  // namespace Korvane::platform
