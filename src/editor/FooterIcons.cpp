/*
 * Builds the footer's glyphs as complete SVG strings from two small helpers, one wrapping a body
 * in the document element and one grouping stroked paths. A string is put together the first time
 * its function is called and lives in a function-local static, so later calls return the same
 * object and a caller may hold on to its address. The two lookup functions at the end map a view
 * or channel-mode number to one of these strings and have a fallback for other numbers.
 */
#include "editor/FooterIcons.h"

namespace
{
    // The body is inserted as it stands, so it must already be well-formed markup. The viewBox
    // sets the coordinate space its path numbers are written in.
    juce::String svg (const char* viewBox, const juce::String& body)
    {
        return juce::String ("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"") + viewBox + "\">" + body + "</svg>";
    }

    // Stroked, unfilled shapes in black.
    juce::String strokes (const char* width, const juce::String& body, bool roundJoins = false)
    {
        // One width applies to the whole group, so an icon that mixes stroke widths writes its own
        // group, as sourceFile does. Round joins are opt-in and soften the corners of angular
        // paths.
        return juce::String ("<g fill=\"none\" stroke=\"#000000\" stroke-linecap=\"round\" stroke-width=\"") + width + "\""
             + (roundJoins ? " stroke-linejoin=\"round\"" : "") + ">" + body + "</g>";
    }

    // Shared by speaker and mutedSpeaker, so the body keeps its place when one icon replaces the
    // other. It ends at x 6.5, which leaves the right half for the waves or the cross.
    const char* const speakerBody = "<path fill=\"#000000\" d=\"M3,4.5 L4.5,4.5 L6.5,2.5 L6.5,9.5 L4.5,7.5 L3,7.5 Z\"/>";
}

namespace FooterIcons
{
    const juce::String& spectrumView()
    {
        // SVG's y axis points down: the four bars stand on y 10 and rise to 6, 3, 5 and 8, so the
        // second is the tallest.
        static const auto s = svg ("0 0 12 12", strokes ("1.4", "<path d=\"M2,10 V6 M4.5,10 V3 M7,10 V5 M9.5,10 V8\"/>"));
        return s;
    }

    const juce::String& scopeView()
    {
        static const auto s = svg ("0 0 12 12", strokes ("1.4", "<path d=\"M1,6 C2.5,1 4.5,1 6,6 C7.5,11 9.5,11 11,6\"/>"));
        return s;
    }

    const juce::String& threeLines()
    {
        static const auto s = svg ("0 0 12 12", strokes ("1.4", "<path d=\"M2,3 H10 M2,6 H10 M2,9 H10\"/>"));
        return s;
    }

    const juce::String& midSide()
    {
        static const auto s = svg ("0 0 12 12", (juce::String ("<circle cx=\"6\" cy=\"6\" r=\"2\" fill=\"#000000\"/>")
                                                 + strokes ("1.2", "<path d=\"M2.5,2.5 A5,5 0 0,0 2.5,9.5\"/>"
                                                                   "<path d=\"M9.5,2.5 A5,5 0 0,1 9.5,9.5\"/>")));
        return s;
    }

    const juce::String& leftRight()
    {
        // The box is 14 wide because the circles, with radius 4 and centres at x 5 and 9, span 1
        // to 13 before the stroke is added.
        static const auto s = svg ("0 0 14 12", "<g fill=\"none\" stroke=\"#000000\" stroke-width=\"1.3\">"
                                                "<circle cx=\"5\" cy=\"6\" r=\"4\"/><circle cx=\"9\" cy=\"6\" r=\"4\"/></g>");
        return s;
    }

    const juce::String& transient()
    {
        static const auto s = svg ("0 0 12 12", strokes ("1.2", "<path d=\"M1,9 L3.5,7 L5,9 L6,2 L7,9 L8.5,7 L11,9\"/>", true));
        return s;
    }

    const juce::String& monoSum()
    {
        static const auto s = svg ("0 0 12 12", "<circle cx=\"6\" cy=\"6\" r=\"3\" fill=\"#000000\"/>");
        return s;
    }

    const juce::String& speaker()
    {
        static const auto s = svg ("0 0 12 12", (juce::String (speakerBody)
                                                 + strokes ("1.0", "<path d=\"M7.5,4.5 Q8.7,6 7.5,7.5\"/>"
                                                                   "<path d=\"M8.7,3.2 Q10.5,6 8.7,8.8\"/>")));
        return s;
    }

    const juce::String& mutedSpeaker()
    {
        static const auto s = svg ("0 0 12 12", (juce::String (speakerBody)
                                                 + strokes ("1.2", "<path d=\"M7.8,3.6 L11,8.4 M11,3.6 L7.8,8.4\"/>")));
        return s;
    }

    const juce::String& sourceSidechain()
    {
        // Two curves from the left edge meet at (7.6, 6), where the arrow's shaft takes over.
        static const auto s = svg ("0 0 12 12", strokes ("1.3", "<path d=\"M1,1.6 C4.6,1.6 4.6,6 7.6,6\"/>"
                                                                "<path d=\"M1,10.4 C4.6,10.4 4.6,6 7.6,6\"/>"
                                                                "<path d=\"M7.6,6 H10.8 M8.6,3.8 L10.8,6 L8.6,8.2\"/>", true));
        return s;
    }

    const juce::String& sourceFile()
    {
        static const auto s = svg ("0 0 12 12",
                                   "<g fill=\"none\" stroke=\"#000000\">"
                                   "<path stroke-width=\"1.2\" d=\"M2.5,1.3 H7.2 L9.5,3.6 V10.7 H2.5 Z\"/>"
                                   "<path stroke-width=\"1.0\" d=\"M7,1.4 V3.8 H9.4\"/>"
                                   "<path stroke-width=\"1.1\" stroke-linecap=\"round\""
                                   " d=\"M4.1,7.6 C4.7,5.9 5.3,9.3 5.9,7.6 C6.4,6.4 6.9,8.6 7.5,7.6\"/></g>");
        return s;
    }

    const juce::String& filePlaying()
    {
        static const auto s = svg ("0 0 12 12", "<path fill=\"#000000\" d=\"M2.5,1.5 L10,6 L2.5,10.5 Z\"/>");
        return s;
    }

    const juce::String& star()
    {
        static const auto s = svg ("0 0 12 12", strokes ("1.2", "<path d=\"M6,0.5 L6,11.5 M0.5,6 L11.5,6 M2,2 L10,10 M10,2 L2,10\"/>"));
        return s;
    }

    const juce::String& padlock()
    {
        // The shackle's legs end at y 5, exactly where the filled body begins, so the two shapes
        // join without a gap.
        static const auto s = svg ("0 0 10 12", (strokes ("1.2", "<path d=\"M2.5,5 V3.5 A2.5,2.5 0 0,1 7.5,3.5 V5\"/>")
                                                 + "<rect x=\"1\" y=\"5\" width=\"8\" height=\"6\" rx=\"1\" fill=\"#000000\"/>"));
        return s;
    }

    const juce::String& dot()
    {
        static const auto s = svg ("0 0 10 10", "<circle cx=\"5\" cy=\"5\" r=\"4\" fill=\"#000000\"/>");
        return s;
    }

    const juce::String& forView (int view)
    {
        // A number other than 1 or 2, negative ones included, gives the bars.
        return view == 1 ? scopeView() : view == 2 ? threeLines() : spectrumView();
    }

    const juce::String& forChannelMode (int mode)
    {
        switch (mode)
        {
            case 0: return midSide();
            case 2: return transient();
            case 3: return monoSum();
            // Serves mode 1 and also an index outside 0 to 3, so a reference to a valid icon comes
            // back in every case.
            default: return leftRight();
        }
    }
}
