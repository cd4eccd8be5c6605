/*
 * Builds a fixed-size information panel: the constructor sets up logo, labels, link and close
 * pill, and its final setSize triggers the layout. The text rows and the divider are placed in
 * resized, while paint draws the background, heading, logo and divider at positions that have to
 * agree with those rows. The panel neither closes itself nor opens the link; it calls onClose and
 * openLink, which may be unset and are checked before each call.
 */
#include "editor/AboutPanel.h"

#include "ui/ThemePalette.h"
#include "ui/Typography.h"

namespace
{
    // The bar mark: five white rounded bars, recoloured to the accent when the panel is built.
    constexpr const char* logoSvg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="530" height="370" viewBox="0 0 530 370">)"
        R"(<rect x="0" y="50" width="70" height="270" rx="27" fill="#ffffff"/>)"
        R"(<rect x="115" y="0" width="70" height="370" rx="27" fill="#ffffff"/>)"
        R"(<rect x="230" y="220" width="70" height="150" rx="27" fill="#ffffff"/>)"
        R"(<rect x="345" y="0" width="70" height="320" rx="27" fill="#ffffff"/>)"
        R"(<rect x="460" y="220" width="70" height="150" rx="27" fill="#ffffff"/>)"
        R"(</svg>)";

    constexpr const char* creditText1 = "Measurement after ITU-R BS.1770";
    constexpr const char* creditText2 = "Built with JUCE";

    juce::Font monoFont (float height, bool bold = false)
    {
        return bold ? Typography::getBoldMonoFont (height) : Typography::getMonoFont (height * ThemePalette::textScale);
    }

    juce::String openableAddress (const juce::String& url)
    {
        // Gives the address back unchanged, or an empty string if the scheme is not https or no
        // host follows it. The empty string is what the constructor and the click handler take as
        // "no link".
        const juce::URL parsed (url);
        return url.startsWithIgnoreCase ("https://") && parsed.getDomain().isNotEmpty() ? url : juce::String();
    }
}

AboutPanel::AboutPanel (const juce::String& versionText, const juce::String& homePageUrl)
    : closeButton ("Close", ThemePalette::controlNeutral, 14.0f),
      linkTarget (openableAddress (homePageUrl))
{
    for (auto* label : { &titleLabel, &subtitleLabel, &versionLabel, &creditLabel1, &creditLabel2 })
        addAndMakeVisible (*label);
    addAndMakeVisible (webLink);
    addAndMakeVisible (closeButton);
    // A promise that paint covers the whole area, which its fillAll keeps; a transparent or
    // partial background would leave stale pixels.
    setOpaque (true);

    // If parsing fails, logo stays null and paint leaves its space empty.
    if (auto xml = juce::parseXML (logoSvg))
        logo = juce::Drawable::createFromSVG (*xml);
    if (logo != nullptr)
        logo->replaceColour (juce::Colours::white, ThemePalette::accentGreen);

    addLabel (titleLabel, "Zandrel", monoFont (20.0f, true), ThemePalette::textBright);
    addLabel (subtitleLabel, "Spectrum Analyzer", monoFont (14.0f), ThemePalette::text);
    addLabel (versionLabel, versionText, monoFont (12.0f), ThemePalette::textDim);
    addLabel (creditLabel1, creditText1, monoFont (12.0f), ThemePalette::textDim);
    addLabel (creditLabel2, creditText2, monoFont (12.0f), ThemePalette::textDim);

    // No URL on the button itself: its own click would open it through a shell.
    webLink.setButtonText (linkTarget.isNotEmpty() ? juce::URL (linkTarget).getDomain() : juce::String());
    webLink.setFont (monoFont (14.0f), false, juce::Justification::centred);
    webLink.setColour (juce::HyperlinkButton::textColourId, ThemePalette::accentBlueDeep);
    webLink.setEnabled (linkTarget.isNotEmpty());
    // openLink is looked up at click time, so the owner can set it after construction.
    webLink.onClick = [this]
    {
        if (linkTarget.isNotEmpty() && openLink)
            openLink (linkTarget);
    };

    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };

    // Without this the panel would not take the keyboard focus it needs for keyPressed.
    setWantsKeyboardFocus (true);
    // Last, because it calls resized, which positions the children set up above.
    setSize (panelWidth, panelHeight);
}

AboutPanel::~AboutPanel() = default;

void AboutPanel::addLabel (juce::Label& label, const juce::String& text, const juce::Font& font, juce::Colour colour)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, colour);
    // Clicks fall through the text to whatever lies beneath it.
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
}

void AboutPanel::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.fillAll (ThemePalette::panelBackground);
    g.setColour (ThemePalette::accentGreen);
    g.fillRect (0, 0, w, 2);

    g.setColour (ThemePalette::textBrightDim);
    g.setFont (monoFont (14.0f, true));
    g.drawText ("About", 0, 0, w, juce::jmin (h, 30), juce::Justification::centred, true);

    // The band from 30 to 90 matches the first two rows in resized: a 12 margin plus 18, then 60
    // for the logo. Change both together.
    if (logo != nullptr)
        logo->drawWithin (g, juce::Rectangle<float> (0.0f, 30.0f, (float) w, 60.0f),
                          juce::RectanglePlacement::centred, 1.0f);

    g.setColour (ThemePalette::border);
    g.fillRect (dividerLine);
}

void AboutPanel::resized()
{
    auto area = getLocalBounds().reduced (12);

    // Cuts the next row off the top of what is left; when space runs out, rows shrink to zero
    // height. At the panel's own height the rows use 233 of 276 pixels and end at 245, above the
    // close pill at 260.
    const auto take = [&area] (int height) { return area.removeFromTop (juce::jmin (height, area.getHeight())); };

    take (18);
    take (60);
    take (8);
    titleLabel.setBounds (take (28));
    subtitleLabel.setBounds (take (20));
    versionLabel.setBounds (take (18));
    take (12);
    const auto divider = take (1);
    // Keeps 32 pixels clear on either side, so 296 wide in a 360 panel. Stored for paint, since
    // the divider is no component.
    dividerLine = { 32, divider.getY(), juce::jmax (0, getWidth() - 64), divider.getHeight() };
    take (12);
    webLink.setBounds (take (20));
    take (4);
    creditLabel1.setBounds (take (16));
    creditLabel2.setBounds (take (16));

    // Centred and tied to the bottom edge independently of the rows: at 360 by 300 its corner is
    // at 143, 260.
    closeButton.setBounds (12 + (getWidth() - 24 - 74) / 2, getHeight() - 12 - 28, 74, 28);
}

bool AboutPanel::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto mods = key.getModifiers();

    // With Shift, Ctrl or Alt held the key is not handled and can travel on to the parent.
    if ((code == juce::KeyPress::escapeKey || code == juce::KeyPress::returnKey)
        && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        if (onClose)
            onClose();
        // Counts as handled even when no onClose is set.
        return true;
    }

    return false;
}
