/*
 * Compares two images pixel by pixel and returns a text for a failure message, so a test can
 * expect an empty string.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace UiTest
{
    /** Empty when the two images are equal to the bit, else how many pixels differ and the first of them. */
    inline std::string imageDifference (const juce::Image& a, const juce::Image& b)
    {
        /* Must come first: the loops below run over the size of a and would read outside a smaller
           b. */
        if (a.getBounds() != b.getBounds())
            return "sizes differ: " + a.getBounds().toString().toStdString() + " vs " + b.getBounds().toString().toStdString();

        int count = 0;
        std::string first;
        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
        /* Scans row by row from the top. The count rises only on a mismatch, and its old value 0
           picks the first: differences at 3,0 and 1,2 give "2 pixels differ, first at 3,0: ...". */
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (da.getPixelColour (x, y) != db.getPixelColour (x, y) && count++ == 0)
                    first = "at " + std::to_string (x) + "," + std::to_string (y) + ": "
                          + da.getPixelColour (x, y).toDisplayString (true).toStdString() + " vs "
                          + db.getPixelColour (x, y).toDisplayString (true).toStdString();
        return count == 0 ? std::string() : std::to_string (count) + " pixels differ, first " + first;
    }
}
