#include <gtest/gtest.h>

#include "base/ZRResource.h"

using Korvane::FindResourceData;

TEST(Resources, FoundByTypeAndIdOrName) {
    auto text = FindResourceData("text", 7);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "hello resource");
    EXPECT_EQ(text->data()[text->size()], '\0');  // NUL after the data
    auto xml = FindResourceData("XML", "main.xml");
    ASSERT_TRUE(xml.has_value());
    EXPECT_EQ(*xml, "<Window size=\"1,2\"/>");
}

TEST(Resources, MissingOnesAreEmpty) {
    EXPECT_FALSE(FindResourceData("TEXT", 8).has_value());
    EXPECT_FALSE(FindResourceData("PNG", 7).has_value());
    EXPECT_FALSE(FindResourceData("XML", "other.xml").has_value());
}
