#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A window peer without a window: two rendering engines to choose from, a focus that the test
    gives and takes, and a place where mouse and key events enter JUCE as they do from a real
    window. */
class FakePeer : public juce::ComponentPeer
{
public:
    FakePeer (juce::Component& c, int windowStyle) : juce::ComponentPeer (c, windowStyle) {}

    juce::StringArray getAvailableRenderingEngines() override { return { "Software", "Accelerated" }; }
    int getCurrentRenderingEngine() const override { return engine; }
    void setCurrentRenderingEngine (int index) override
    {
        engine = index;
        ++engineSwitches;
    }

    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& b, bool) override { bounds = b; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    using juce::ComponentPeer::localToGlobal;
    using juce::ComponentPeer::globalToLocal;
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return false; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    bool isFocused() const override { return focused; }
    void grabFocus() override {}
    void repaint (const juce::Rectangle<int>&) override {}
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

    int engine = 0;
    int engineSwitches = 0;
    bool focused = true; // the window system's focus; nothing in the window takes it while false

private:
    juce::Rectangle<int> bounds;
};

/**
    Puts a component into a top-level window with a FakePeer for the lifetime of the object, in
    the order of a real application: the window is on the desktop, gets its content and is then
    shown, when it takes the keyboard focus for itself as a window does.
*/
class OnFakeWindow
{
public:
    explicit OnFakeWindow (juce::Component& contentToHost) : content (contentToHost)
    {
        host.setBounds (content.getLocalBounds());
        host.addToDesktop();
        host.addAndMakeVisible (content);
        host.setVisible (true);
    }

    ~OnFakeWindow()
    {
        host.removeChildComponent (&content);
        host.removeFromDesktop();
    }

    FakePeer& peer() { return *dynamic_cast<FakePeer*> (host.getPeer()); }
    juce::Component& window() { return host; }

    /** A left-button press and release at a point of the content, through JUCE's mouse handling. */
    void click (juce::Point<int> inContent)
    {
        const auto at = inContent.toFloat();
        const auto time = juce::Time::currentTimeMillis();
        const auto type = juce::MouseInputSource::InputSourceType::mouse;
        peer().handleMouseEvent (type, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        peer().handleMouseEvent (type, at, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                                 juce::MouseInputSource::defaultOrientation, time + 20);
    }

    /** A key typed into the window: JUCE hands it to the focused component and up its parents. */
    bool type (int keyCode) { return peer().handleKeyPress (juce::KeyPress (keyCode)); }

    /** The window system gives the focus to another window, or back to this one. */
    void deactivate()
    {
        peer().focused = false;
        peer().handleFocusLoss();
    }

    void activate()
    {
        peer().focused = true;
        peer().handleFocusGain();
    }

private:
    struct Host : juce::TopLevelWindow
    {
        Host() : juce::TopLevelWindow ("fake window", false) { setDropShadowEnabled (false); }
        juce::ComponentPeer* createNewPeer (int style, void*) override { return new FakePeer (*this, style); }
    };

    juce::Component& content;
    Host host;
};
