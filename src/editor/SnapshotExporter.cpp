/*
 * Renders a component with an info band below it, writes the result as a PNG and opens its folder.
 * saveSnapshot runs the chain: render, find and create the folder, pick an unused name, write, and
 * it gives up with an empty File at the first step that fails. reveal is a separate call for
 * afterwards. The only lasting state is the replaceable function behind reveal, shared by the
 * whole process.
 */
#include "editor/SnapshotExporter.h"

#include "ui/ThemePalette.h"
#include "ui/Typography.h"

#include "editor/DesktopLauncher.h"
#include "editor/Logo.h"

namespace
{
    constexpr int logoWidth = 220;
    constexpr int textGap = 24;

    // Returned by reference so that reveal and setRevealer work on the same object. It starts
    // empty, which selects the desktop launcher.
    SnapshotExporter::Revealer& currentRevealer()
    {
        static SnapshotExporter::Revealer revealer;
        return revealer;
    }
}

namespace SnapshotExporter
{
    juce::File getSnapshotFolder()
    {
        for (const auto type : { juce::File::userPicturesDirectory, juce::File::userDesktopDirectory,
                                 juce::File::userHomeDirectory })
        {
            const auto base = juce::File::getSpecialLocation (type);
            if (base.isDirectory())
                return base.getChildFile ("Zandrel");
        }

        return {};
    }

    juce::String getFolderDisplayName()
    {
        const auto folder = getSnapshotFolder();
        if (folder == juce::File())
            return {};

        return folder.getParentDirectory().getFileName() + "/" + folder.getFileName();
    }

    juce::String joinInfo (const SnapshotInfo& info)
    {
        juce::StringArray parts;
        for (const auto* part : { &info.viewName, &info.channelModeName, &info.settingsText })
            if (part->isNotEmpty())
                parts.add (*part);

        return parts.joinIntoString ("  |  ");
    }

    void drawLogo (juce::Graphics& g, int y, int height)
    {
        Logo logo;
        // logoWidth belongs to the full band height and scales with it: a height of 30 gives 30 *
        // 220 / 60 = 110 px. The logo is never on screen, so it needs its bounds here before it
        // can be captured.
        logo.setBounds (0, 0, juce::roundToInt ((float) (height * logoWidth) / (float) bandHeight), height);
        g.drawImageAt (logo.createComponentSnapshot (logo.getLocalBounds(), true, 1.0f), 0, y);
    }

    juce::Image renderSnapshot (juce::Component& component, const SnapshotInfo& info)
    {
        if (component.getWidth() < 1 || component.getHeight() < 1)
            return {};

        const auto shot = component.createComponentSnapshot (component.getLocalBounds(), true, captureScale);
        if (! shot.isValid())
            return {};

        const auto w = shot.getWidth();
        const auto h = shot.getHeight();
        // The band is not scaled: an 800 x 500 component gives a 1600 x 1000 shot and a 1600 x
        // 1060 image. The image is not cleared first; the shot covers the upper h rows and the
        // band fill the rest.
        juce::Image image (juce::Image::RGB, w, h + bandHeight, false);
        juce::Graphics g (image);

        g.drawImageAt (shot, 0, 0);
        g.setColour (ThemePalette::background);
        g.fillRect (0, h, w, bandHeight);
        g.setColour (ThemePalette::border);
        g.fillRect (juce::Rectangle<float> (0.0f, (float) h, (float) w, 1.0f));

        drawLogo (g, h, bandHeight);

        const auto font = Typography::getMonoFont (24.0f);
        g.setFont (font);
        int x = logoWidth + textGap;

        if (info.version.isNotEmpty())
        {
            const auto text = "v" + info.version;
            // Rounded up so that the box is not narrower than the text.
            const auto textWidth = (int) std::ceil (font.getStringWidthFloat (text));
            g.setColour (ThemePalette::controlNeutral);
            g.drawText (text, x, h, textWidth, bandHeight, juce::Justification::centredLeft, false);
            x = logoWidth + textGap + textGap + textWidth;
        }

        const auto joined = joinInfo (info);
        // The summary gets what is left between the version and the right margin, and is dropped
        // when nothing is. With a version 100 px wide, x is 220 + 24 + 24 + 100 = 368, so the
        // image must be wider than 392 px.
        if (joined.isNotEmpty() && x < w - textGap)
        {
            g.setColour (ThemePalette::textDim);
            g.drawText (joined, x, h, w - textGap - x, bandHeight, juce::Justification::centredRight, false);
        }

        return image;
    }

    juce::File chooseSnapshotFile (const juce::File& folder, juce::Time when)
    {
        // The name resolves to one second, so two snapshots within the same second need the
        // sibling name.
        auto file = folder.getChildFile ("Zandrel-" + when.formatted ("%Y%m%d-%H%M%S") + ".png");
        return file.exists() ? file.getNonexistentSibling() : file;
    }

    juce::File saveSnapshot (juce::Component& component, const SnapshotInfo& info)
    {
        const auto image = renderSnapshot (component, info);
        if (! image.isValid())
            return {};

        const auto folder = getSnapshotFolder();
        if (folder == juce::File() || ! folder.createDirectory())
            return {};

        const auto file = chooseSnapshotFile (folder, juce::Time::getCurrentTime());
        // A FileOutputStream on an existing file appends to it, so the PNG depends on the unused
        // name chosen above.
        juce::FileOutputStream stream (file, 16384);
        if (! stream.openedOk())
            return {};

        juce::PNGImageFormat png;
        if (! png.writeImageToStream (image, stream))
            return {};

        // The stream buffers its writes; an error in the last part shows in the status only after
        // the flush.
        stream.flush();
        if (stream.getStatus().failed())
            return {};

        return file;
    }

    void reveal (const juce::File& file)
    {
        if (const auto& revealer = currentRevealer())
            revealer (file);
        else
            DesktopLauncher::open (file.getParentDirectory().getFullPathName());
    }

    Revealer setRevealer (Revealer revealer)
    {
        // The moved-from function is in an unspecified state until the next line assigns the new
        // one.
        auto previous = std::move (currentRevealer());
        currentRevealer() = std::move (revealer);
        return previous;
    }
}
