#pragma once

#include "core/TestAccess.h"
#include "ui/PillButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/**
    The small overlay with the product name, the version, two credit lines and a link to the
    maker's home page. It only draws and lays out; closing is its owner's job, asked for through
    onClose (the close pill, Escape or Return). Message thread.
*/
class AboutPanel : public juce::Component
{
public:
    /** homePageUrl: the maker's page; anything but an https:// address leaves the link empty and
        disabled. */
    explicit AboutPanel (const juce::String& versionText, const juce::String& homePageUrl = {});
    ~AboutPanel() override;

    std::function<void()> onClose;
    /** Opens an address in the browser; the owner sets it (never a shell command line). */
    std::function<void (const juce::String& url)> openLink;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    static constexpr int panelWidth = 360;
    static constexpr int panelHeight = 300;

private:
    friend struct TestAccess<AboutPanel>;

    void addLabel (juce::Label& label, const juce::String& text, const juce::Font& font, juce::Colour colour);

    std::unique_ptr<juce::Drawable> logo;
    juce::Label titleLabel, subtitleLabel, versionLabel, creditLabel1, creditLabel2;
    juce::HyperlinkButton webLink;
    PillButton closeButton;
    juce::Rectangle<int> dividerLine;
    juce::String linkTarget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
