#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <vector>

/** One row of a layout that takes its rows from the top of a content area. */
struct StackedRow
{
    juce::String name;
    std::vector<juce::Component*> parts; // side by side: the same top and height
    int height;                           // what the row gets while the area has room
};

/** Each row lies inside the area below the one before, no higher than its own height; a row that
    got less ends at the area's bottom, so one that got nothing lies there with height 0. */
inline void expectStackedRows (const std::vector<StackedRow>& rows, juce::Rectangle<int> content)
{
    int previousBottom = content.getY();
    for (const auto& row : rows)
    {
        const auto b = row.parts.front()->getBounds();
        for (auto* part : row.parts)
        {
            EXPECT_EQ (part->getY(), b.getY()) << row.name;
            EXPECT_EQ (part->getHeight(), b.getHeight()) << row.name;
            EXPECT_GE (part->getX(), content.getX()) << row.name;
            EXPECT_LE (part->getRight(), content.getRight()) << row.name;
        }
        EXPECT_GE (b.getY(), previousBottom) << row.name << " overlaps the row above";
        EXPECT_LE (b.getBottom(), content.getBottom()) << row.name;
        EXPECT_LE (b.getHeight(), row.height) << row.name;
        if (b.getHeight() < row.height)
        {
            EXPECT_EQ (b.getBottom(), content.getBottom()) << row.name << " is cut short above the bottom";
        }
        previousBottom = b.getBottom();
    }
}
