/*
 * Turns clicks on a row of pills and toggles into calls on the spectrum and oscilloscope views,
 * the channel display state, two output parameters and the owner's callbacks. The split toggles
 * carry two independent states: the toggle state says whether a trace is shown, displayOn whether
 * its output is enabled or, for the ghost toggle, whether the reference is listened to. Output
 * changes make a round trip, from toggleOutputEnable to the parameter and back through
 * parameterChanged, which lights the toggle on the message thread. A change of view or channel
 * mode sets the controls' visibility first and then lays the row out again.
 */
#include "editor/FooterBar.h"

#include "core/ChannelMode.h"
#include "core/IChannelDisplayState.h"
#include "core/ReferenceSource.h"
#include "core/SharedStrings.h"
#include "editor/FooterIcons.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"
#include "views/oscilloscope/IOscilloscopeControls.h"
#include "views/spectrum/ISpectrumControls.h"

#include <cmath>
#include <iterator>

namespace
{
    const char* const primaryEnableId = "outputPrimaryEnable";
    const char* const secondaryEnableId = "outputSecondaryEnable";

    constexpr float toggleFontSize = 14.0f;
    constexpr float iconSize = 10.0f;
    constexpr float dotSize = 6.0f;
    constexpr float rowHeight = 28.0f;
    constexpr float gap = 4.0f;
    constexpr float dividerWidth = 12.0f;

    template <typename Entry, size_t count>
    Entry nearestEntry (const Entry (&entries)[count], int index) noexcept
    {
        // An index out of range snaps to the nearer end: with four entries, -1 gives the first and
        // 9 the last.
        return entries[juce::jlimit (0, (int) count - 1, index)];
    }

    // The split toggles: a zone that mutes (or listens), a main area that shows or hides.
    void makeSplit (ToggleButton& t)
    {
        t.setZoneIcon (FooterIcons::speaker(), 0.0f, iconSize);
        t.setZoneOffIcon (FooterIcons::mutedSpeaker());
        // JUCE's own flip on a click is turned off because a click can mean two things here; the
        // bar hooks onToggle and onZoneClick on these toggles instead of onClick.
        t.setClickingTogglesState (false);
        t.customClicks = true;
        t.zoneEnabled = true;
    }

    void setupDivider (VerticalDivider& d)
    {
        d.verticalInset = 8.0f;
        d.horizontalInset = 4.0f;
        d.setInterceptsMouseClicks (false, false);
    }

    void setLit (ToggleButton& t, bool lit)
    {
        // Repaints only on a real change, so callers may repeat the same state freely. The toggle
        // state, which stands for visibility, is left alone.
        if (t.displayOn != lit)
        {
            t.displayOn = lit;
            t.repaint();
        }
    }

    // The pill as wide as its selected text, icon and drop-down mark need in the bar's font.
    float pillWidth (const DropdownPill& pill)
    {
        static const auto mark = juce::String::fromUTF8 ("\xe2\x96\xbe"); // U+25BE
        const auto font = Typography::getBoldMonoFont (toggleFontSize);
        // The fixed parts add up to 33 pixels around the text and the mark. With text 40.2 and
        // mark 8.4 wide that makes 81.6; a 10 pixel icon adds 18 for 99.6, which is rounded up to
        // 100 so the sum is never cut by a fraction.
        auto width = font.getStringWidthFloat (pill.getSelectedText()) + 8.0f + 8.0f + 1.0f + 8.0f
                   + font.getStringWidthFloat (mark) + 8.0f;

        // An icon without a size of its own counts as the row height less 8, so it adds 20 + 8 =
        // 28 pixels.
        if (pill.hasIcon())
            width += (pill.getIconSize() > 0.0f ? pill.getIconSize() : rowHeight - 8.0f) + 8.0f;

        return std::ceil (width);
    }
}

// Controls get their starting selection or toggle state before their handler, so setting the
// defaults cannot run the handlers. Of those defaults, the views are sent only the visibility of
// the two traces.
FooterBar::FooterBar (IChannelDisplayState& state, juce::AudioProcessorValueTreeState& params,
                      ISpectrumControls* spectrum, IOscilloscopeControls* scope)
    : displayState (state),
      parameters (params),
      spectrumControls (spectrum),
      scopeControls (scope),
      visualizers { spectrum, scope },
      viewPill (SharedStrings::viewModeShortLabels, ThemePalette::accentBlueDeep),
      channelModePill (SharedStrings::channelModeShortLabels, ThemePalette::accentBlueDeep),
      primaryToggle ("MID  ", ThemePalette::accentGreen, toggleFontSize),
      secondaryToggle ("SIDE ", ThemePalette::accentYellow, toggleFontSize),
      referenceToggle (makeReferenceLabel ("NO SOURCE"), ThemePalette::accentBlueDeep, toggleFontSize),
      ghostToggle ("GHOST", ThemePalette::accentBlue, toggleFontSize),
      freezeToggle ("FREEZE", ThemePalette::accentBlueDeep, toggleFontSize),
      holdToggle ("HOLD", ThemePalette::accentBlueDeep, toggleFontSize),
      scopeScalePill (SharedStrings::scopeScaleLabels, ThemePalette::accentBlueDeep),
      timeDivisionPill (SharedStrings::timeDivisionLabels, ThemePalette::accentBlueDeep),
      spectralToggle ("SPECTRAL", ThemePalette::accentGreen, toggleFontSize),
      waterfallFftSizePill (SharedStrings::waterfallFftSizeLabels, ThemePalette::accentBlueDeep),
      waterfallColourPill (SharedStrings::waterfallColourSchemeLabels, ThemePalette::accentBlueDeep),
      waterfallSpeedPill (SharedStrings::waterfallSpeedLabels, ThemePalette::accentBlueDeep),
      sharpToggle ("SHARP", ThemePalette::accentBlueDeep, toggleFontSize),
      lufsToggle ("LUFS", ThemePalette::accentBlueDeep, toggleFontSize),
      stereoToggle ("STEREO", ThemePalette::accentGreen, toggleFontSize)
{
    // Both are required: forEachView and the handlers below dereference them without a check.
    jassert (spectrumControls != nullptr && scopeControls != nullptr);

    for (auto& d : dividers)
        setupDivider (d);

    viewPill.setIcon (FooterIcons::spectrumView(), iconSize);
    viewPill.setSelectedIndex (0);
    viewPill.onChange = [this] (int index) { viewPillChanged (index); };
    addAndMakeVisible (viewPill);
    addAndMakeVisible (dividers[0]);
    addAndMakeVisible (dividers[1]);

    // On this toggle the toggle state stands for the reference panel being open and displayOn for
    // a reference being available. A click must not flip the state by itself, because
    // toggleReferencePanel does that.
    referenceToggle.setClickingTogglesState (false);
    referenceToggle.externalOnState = true;
    referenceToggle.displayOn = false;
    referenceToggle.setToggleState (false, juce::dontSendNotification);
    referenceToggle.setZoneIcon (FooterIcons::sourceSidechain(), 0.0f, iconSize);
    referenceToggle.onClick = [this] { toggleReferencePanel(); };
    addAndMakeVisible (referenceToggle);

    channelModePill.setIcon (FooterIcons::midSide(), iconSize);
    channelModePill.setSelectedIndex (0);
    channelModePill.onChange = [this] (int index) { channelModeChanged (index); };
    addAndMakeVisible (channelModePill);

    setupDisplayToggle (primaryToggle, false);
    setupDisplayToggle (secondaryToggle, true);

    syncToggles();
    {
        // setupDisplayToggle has filled both toggle states from displayState, so this brings the
        // views in line with it.
        const auto primary = primaryToggle.getToggleState();
        const auto secondary = secondaryToggle.getToggleState();
        forEachView ([=] (IVisualizerControls& v)
        {
            v.setPrimaryVisible (primary);
            v.setSecondaryVisible (secondary);
        });
    }

    // The targets are set before the listeners are registered, because parameterChanged reads them
    // and may be called as soon as it is registered.
    primaryTarget = &primaryToggle;
    secondaryTarget = &secondaryToggle;
    parameters.addParameterListener (primaryEnableId, this);
    parameters.addParameterListener (secondaryEnableId, this);

    makeSplit (ghostToggle);
    ghostToggle.setToggleState (true, juce::dontSendNotification);
    ghostToggle.onToggle = [this] { setGhostVisible (ghostToggle.getToggleState()); };
    ghostToggle.onZoneClick = [this] (const juce::ModifierKeys&)
    {
        // The indicator flips before the callback runs, so an owner that sets the indicator from
        // its handler has the last word.
        const auto listening = ! ghostToggle.displayOn;
        setListeningIndicator (listening);

        if (onListenToggle)
            onListenToggle (listening);
    };
    addAndMakeVisible (ghostToggle);

    // The plain toggles: a click flips the state, then runs onClick.
    for (auto* t : { &lufsToggle, &stereoToggle, &freezeToggle, &holdToggle, &spectralToggle, &sharpToggle })
        t->setClickingTogglesState (true);

    // No onClick is set for these two here; EditorSideColumn connects them to the panels they show
    // and hide.
    for (auto* t : { &lufsToggle, &stereoToggle })
    {
        t->setZoneIcon (FooterIcons::dot(), 0.0f, dotSize);
        t->setToggleState (false, juce::dontSendNotification);
        addAndMakeVisible (*t);
    }

    addAndMakeVisible (dividers[2]);

    freezeToggle.setZoneIcon (FooterIcons::star(), 0.0f, iconSize);
    freezeToggle.onClick = [this] { setFrozen (freezeToggle.getToggleState()); };
    addAndMakeVisible (freezeToggle);

    holdToggle.setZoneIcon (FooterIcons::padlock(), 0.0f, iconSize);
    holdToggle.onClick = [this] { setInfinitePeakHold (holdToggle.getToggleState()); };
    addAndMakeVisible (holdToggle);
    addAndMakeVisible (dividers[3]);

    // This only selects the entry. The scope receives the matching scale when setViewMode switches
    // to the oscilloscope or when the user picks another entry.
    scopeScalePill.setSelectedIndex (1);
    scopeScalePill.onChange = [this] (int index) { applyScopeScale (index); };
    addAndMakeVisible (scopeScalePill);

    timeDivisionPill.setSelectedIndex (2);
    timeDivisionPill.onChange = [this] (int index)
    {
        // An index without a label is dropped, and the scope keeps its current division.
        if (juce::isPositiveAndBelow (index, SharedStrings::timeDivisionLabels.size()))
            scopeControls->setTimeDivision (index);
    };
    addAndMakeVisible (timeDivisionPill);

    spectralToggle.setZoneIcon (FooterIcons::dot(), 0.0f, dotSize);
    spectralToggle.onClick = [this] { setSpectralColouring (spectralToggle.getToggleState()); };
    addAndMakeVisible (spectralToggle);
    addAndMakeVisible (dividers[4]);

    waterfallFftSizePill.setIcon (FooterIcons::threeLines(), iconSize);
    waterfallFftSizePill.setSelectedIndex (1);
    waterfallFftSizePill.onChange = [this] (int index)
    {
        if (onWaterfallFftSizeChange)
            onWaterfallFftSizeChange (index);
    };
    addAndMakeVisible (waterfallFftSizePill);

    waterfallSpeedPill.setSelectedIndex (2);
    waterfallSpeedPill.onChange = [this] (int index)
    {
        if (onWaterfallScrollSpeedChange)
            onWaterfallScrollSpeedChange (index);
    };
    addAndMakeVisible (waterfallSpeedPill);

    sharpToggle.setZoneIcon (FooterIcons::dot(), 0.0f, dotSize);
    sharpToggle.setToggleState (true, juce::dontSendNotification);
    sharpToggle.onClick = [this]
    {
        if (onWaterfallReassignChange)
            onWaterfallReassignChange (sharpToggle.getToggleState());
    };
    addAndMakeVisible (sharpToggle);

    waterfallColourPill.setSelectedIndex (0);
    waterfallColourPill.onChange = [this] (int index)
    {
        if (onWaterfallColourSchemeChange)
            onWaterfallColourSchemeChange (index);
    };
    addAndMakeVisible (waterfallColourPill);

    applyThemeColours();
    updateControlVisibility();

    // Its background covers it: the editor need not paint behind it. No cache of its own: drawing
    // one translucent-capable image of the whole bar costs more than drawing the children's.
    setOpaque (true);
}

void FooterBar::setupDisplayToggle (ToggleButton& t, bool secondary)
{
    makeSplit (t);
    t.setToggleState (secondary ? displayState.isSecondaryVisible() : displayState.isPrimaryVisible(),
                      juce::dontSendNotification);

    t.onToggle = [this, &t, secondary]
    {
        const auto visible = t.getToggleState();
        // Both views are told, including the one not on screen, so a later change of view needs no
        // catching up. displayState then gets the same value, which is where the toggle's starting
        // state comes from when a bar is built.
        forEachView ([secondary, visible] (IVisualizerControls& v)
        {
            if (secondary)
                v.setSecondaryVisible (visible);
            else
                v.setPrimaryVisible (visible);
        });

        if (secondary)
            displayState.setSecondaryVisible (visible);
        else
            displayState.setPrimaryVisible (visible);
    };

    // The zone, or Shift/Alt anywhere: mute or unmute the component's output.
    t.onZoneClick = [this, secondary] (const juce::ModifierKeys&) { toggleOutputEnable (secondary); };
    // This copies the zone's handler, so it has to come after the assignment above.
    t.onModifierClick = t.onZoneClick;
    addAndMakeVisible (t);
}

FooterBar::~FooterBar()
{
    // First: after this no other thread can be inside parameterChanged.
    parameters.removeParameterListener (primaryEnableId, this);
    parameters.removeParameterListener (secondaryEnableId, this);
    hoverHint.release();
}

juce::Array<juce::Component*> FooterBar::getControls()
{
    // setHintManager listens to exactly these controls: one that is missing here sends the bar no
    // mouse events and shows no hint.
    return { &viewPill, &channelModePill, &primaryToggle, &secondaryToggle, &referenceToggle, &ghostToggle,
             &freezeToggle, &holdToggle, &scopeScalePill, &timeDivisionPill, &spectralToggle,
             &waterfallFftSizePill, &waterfallColourPill, &waterfallSpeedPill, &sharpToggle, &lufsToggle, &stereoToggle };
}

void FooterBar::setHintManager (HintManager* manager)
{
    // Null is accepted, as the mouse handlers return early without a manager. Because the listener
    // sits on the controls themselves, e.eventComponent is the control under the mouse and e.x is
    // relative to it.
    hintManager = manager;

    // JUCE ignores a listener that is already registered.
    for (auto* c : getControls())
        c->addMouseListener (this, false);
}

void FooterBar::forEachView (const std::function<void (IVisualizerControls&)>& action)
{
    for (auto* v : visualizers)
        action (*v);
}

//==============================================================================
void FooterBar::viewPillChanged (int index)
{
    const auto v = viewModeFromInt (index);
    setViewMode (static_cast<int> (v));

    // Runs even when the chosen view was already showing and setViewMode returned early. By now
    // the bar is laid out for the new view.
    if (onViewModeChange)
        onViewModeChange (v);
}

void FooterBar::setViewMode (int view)
{
    // Nothing is laid out again for the view already shown. Otherwise this changes the bar without
    // calling onViewModeChange, which is left to viewPillChanged.
    if (view == viewMode)
        return;

    viewMode = view;
    viewPill.setSelectedIndex (view);
    viewPill.setIcon (FooterIcons::forView (view), iconSize);

    // Entering the oscilloscope sends it the pill's current scale, so that bar and view agree even
    // if the user has never touched the pill.
    if (static_cast<ViewMode> (view) == ViewMode::Oscilloscope)
        applyScopeScale (scopeScalePill.getSelectedIndex());

    updateControlVisibility();
    // Called by hand because the bar's own size has not changed. The view pill's width follows its
    // selected text and the set of controls differs from view to view.
    resized();
}

void FooterBar::channelModeChanged (int index)
{
    // Kept as chosen for the views and the callback; any other index is labelled as L/R.
    const auto mode = static_cast<ChannelMode> (index);

    switch (mode)
    {
        case ChannelMode::MidSide:
            primaryToggle.setButtonText ("MID  ");
            secondaryToggle.setButtonText ("SIDE ");
            break;
        case ChannelMode::TonalTransient:
            primaryToggle.setButtonText ("TRANS");
            secondaryToggle.setButtonText ("TONAL");
            break;
        case ChannelMode::MonoSum:
            // The second toggle keeps its old text: it is hidden in this mode, and each other case
            // sets both texts.
            primaryToggle.setButtonText ("L+R  ");
            break;
        case ChannelMode::LeftRight:
        default:
            primaryToggle.setButtonText ("LEFT ");
            secondaryToggle.setButtonText ("RIGHT");
            break;
    }

    channelModePill.setIcon (FooterIcons::forChannelMode (index), iconSize);
    // Set before updateControlVisibility, which reads it to decide whether the second toggle
    // shows.
    monoMode = mode == ChannelMode::MonoSum;

    updateControlVisibility();
    resized();

    // L+R has a single trace, so the views are told to hide the second one while the toggle and
    // displayState keep the user's choice. With SIDE shown, switching to L+R sends false, and
    // switching back sends true again.
    const auto secondaryShown = ! monoMode && secondaryToggle.getToggleState();
    forEachView ([index, secondaryShown] (IVisualizerControls& v)
    {
        v.setChannelMode (index);
        v.setSecondaryVisible (secondaryShown);
    });
    displayState.setChannelMode (static_cast<int> (channelModeFromInt (index)));

    if (onChannelModeChange)
        onChannelModeChange (index);
}

void FooterBar::selectChannelMode (int index)
{
    // As the pill's menu does with a choice.
    channelModePill.setSelectedIndex (index);
    if (channelModePill.onChange)
        channelModePill.onChange (index);
}

void FooterBar::applyScopeScale (int index)
{
    // An index outside the table leaves the scope's scale as it was, unlike the waterfall lookups
    // below, which clamp it.
    if (juce::isPositiveAndBelow (index, (int) std::size (scopeScaleValues)))
        scopeControls->setVerticalScale (scopeScaleValues[index]);
}

int FooterBar::waterfallFftOrderAt (int index) noexcept
{
    return nearestEntry (waterfallFftOrders, index);
}

int FooterBar::waterfallSpeedAt (int index) noexcept
{
    return nearestEntry (waterfallSpeedValues, index);
}

//==============================================================================
void FooterBar::setFrozen (bool frozen)
{
    // Runs both from the toggle's click, when the state already matches, and from direct calls,
    // when it may not. It is set without a notification, which would run onClick and freeze the
    // views a second time.
    freezeToggle.setToggleState (frozen, juce::dontSendNotification);
    forEachView ([frozen] (IVisualizerControls& v) { v.setFrozen (frozen); });

    if (onFreezeChange)
        onFreezeChange (frozen);
}

void FooterBar::setInfinitePeakHold (bool on)
{
    holdToggle.setToggleState (on, juce::dontSendNotification);
    // Goes to the spectrum alone, whichever view is on screen.
    spectrumControls->setInfinitePeakHold (on);
}

void FooterBar::setSpectralColouring (bool on)
{
    spectralToggle.setToggleState (on, juce::dontSendNotification);
    scopeControls->setSpectralColouring (on);
}

//==============================================================================
void FooterBar::setGhostVisible (bool visible)
{
    // Applies an effective visibility and leaves the ghost toggle as it is. That lets callers hide
    // the trace for want of a reference without losing the user's choice.
    forEachView ([visible] (IVisualizerControls& v) { v.setGhostVisible (visible); });

    if (onGhostVisibilityChange)
        onGhostVisibilityChange (visible);
}

void FooterBar::setGhostPill (bool on)
{
    ghostToggle.setToggleState (on, juce::dontSendNotification);
    // With no reference loaded the toggle is disabled: switching it on is remembered, but the
    // views still get false until setReferenceAvailable (true) applies the remembered state.
    setGhostVisible (on && ghostToggle.isEnabled());
}

void FooterBar::setReferenceAvailable (bool available)
{
    // setReferenceSource reads this flag for its caption, so call that afterwards; the label does
    // not change here.
    referenceAvailable = available;
    setLit (referenceToggle, available);
    // Forgetting the hovered part makes the next mouse move over a split toggle push its hint
    // afresh.
    hoverComponent = nullptr;
    ghostToggle.setEnabled (available);
    ghostToggle.repaint();
    // The trace returns only if the user had left it on. When the reference goes, the views get
    // false and the toggle keeps its state.
    setGhostVisible (available && ghostToggle.getToggleState());
}

void FooterBar::setListeningIndicator (bool on)
{
    setLit (ghostToggle, on);
}

void FooterBar::setReferenceSource (int source, const juce::String& fileName)
{
    // Stored first, because refreshReferenceIcon works from the member. The icon follows the
    // source even while no reference is available and the caption says so.
    referenceSource = source;
    refreshReferenceIcon();

    const auto fileAudible = referenceSourceFromInt (source) == ReferenceSource::File;
    const auto caption = ! referenceAvailable ? juce::String ("NO SOURCE")
                       : ! fileAudible        ? juce::String ("SIDECHAIN")
                                              : fileName;
    const auto label = makeReferenceLabel (caption);

    // The editor's timer calls this every tick: lay out (and repaint the bar) only on a change.
    if (label != referenceToggle.getButtonText())
    {
        referenceToggle.setButtonText (label);
        resized();
    }
}

void FooterBar::setReferencePlaying (bool playing)
{
    // A repeated call with the same state, as from a timer, ends here.
    if (playing != referencePlaying)
    {
        referencePlaying = playing;
        refreshReferenceIcon();
    }
}

void FooterBar::refreshReferenceIcon()
{
    // Playing is shown only while the file is the source: a side chain keeps its own icon and the
    // blue accent whatever referencePlaying says.
    const auto fileInEffect = referenceSourceFromInt (referenceSource) == ReferenceSource::File;
    const auto& icon = fileInEffect ? (referencePlaying ? FooterIcons::filePlaying() : FooterIcons::sourceFile())
                                    : FooterIcons::sourceSidechain();
    const auto accent = (fileInEffect && referencePlaying) ? ThemePalette::accentGreen : ThemePalette::accentBlueDeep;

    // Icons are compared by address, so this relies on FooterIcons returning a reference to the
    // same object each time. The accent is compared too, since a theme may change it under an
    // unchanged icon.
    if (&icon == shownReferenceIcon && accent == shownReferenceAccent)
        return;

    shownReferenceIcon = &icon;
    shownReferenceAccent = accent;
    referenceToggle.setAccent (accent);
    referenceToggle.setZoneIcon (icon, 0.0f, iconSize);
}

void FooterBar::toggleReferencePanel()
{
    // The flag is the bar's own record of the panel, flipped before the callback gets the new
    // value. If the panel opens or closes by another way, setReferencePanelVisible has to bring
    // the flag in line, or the next click would ask for the state it already has.
    referencePanelVisible = ! referencePanelVisible;
    referenceToggle.setToggleState (referencePanelVisible, juce::dontSendNotification);

    if (onReferencePanelToggle)
        onReferencePanelToggle (referencePanelVisible);
}

void FooterBar::setReferencePanelVisible (bool visible)
{
    // For an owner that has already moved the panel: the callback is not run, so the change does
    // not echo back.
    referencePanelVisible = visible;
    referenceToggle.setToggleState (visible, juce::dontSendNotification);
}

void FooterBar::toggleOutputEnable (bool secondary)
{
    // Only the parameter is written here. The light follows when the change comes back through
    // parameterChanged, the same path a change from the host takes. Values from 0.5 up count as
    // on, so 0.5 becomes 0 and 0.49 becomes 1.
    if (auto* p = parameters.getParameter (secondary ? secondaryEnableId : primaryEnableId))
        p->setValueNotifyingHost (p->getValue() >= 0.5f ? 0.0f : 1.0f);
}

void FooterBar::syncToggles()
{
    // Reads the parameters' present values, since a listener hears only of later changes. If a
    // parameter is missing, its toggle keeps the light it had.
    if (auto* p = parameters.getParameter (primaryEnableId))
        setLit (primaryToggle, p->getValue() >= 0.5f);

    if (auto* p = parameters.getParameter (secondaryEnableId))
        setLit (secondaryToggle, p->getValue() >= 0.5f);
}

void FooterBar::applyThemeColours()
{
    shownReferenceIcon = nullptr; // the accent of this moment, even if the icon stays
    refreshReferenceIcon();

    // The controls hold the accent they were last given, so each has to be handed its colour again
    // after the palette changes. These accents match the ones passed in the constructor.
    for (auto* pill : { &viewPill, &channelModePill, &scopeScalePill, &timeDivisionPill,
                        &waterfallFftSizePill, &waterfallColourPill, &waterfallSpeedPill })
        pill->setAccent (ThemePalette::accentBlueDeep);

    for (auto* t : { &freezeToggle, &holdToggle, &sharpToggle, &lufsToggle })
        t->setAccent (ThemePalette::accentBlueDeep);

    primaryToggle.setAccent (ThemePalette::accentGreen);
    secondaryToggle.setAccent (ThemePalette::accentYellow);
    ghostToggle.setAccent (ThemePalette::accentBlue);
    spectralToggle.setAccent (ThemePalette::accentGreen);
    stereoToggle.setAccent (ThemePalette::accentGreen);

    repaint();
}

void FooterBar::updateControlVisibility()
{
    // Keep this in step with resized, which chooses the same controls per view. A control shown
    // here but not laid out there would stay at its old bounds and could cover others.
    const auto shown = static_cast<ViewMode> (viewMode);
    const auto spectrum = shown == ViewMode::Spectrum, scope = shown == ViewMode::Oscilloscope,
               waterfall = shown == ViewMode::Waterfall;

    holdToggle.setVisible (spectrum);

    for (auto* c : std::initializer_list<juce::Component*> { &dividers[3], &scopeScalePill, &timeDivisionPill, &spectralToggle })
        c->setVisible (scope);

    for (auto* c : std::initializer_list<juce::Component*> { &dividers[4], &waterfallFftSizePill, &waterfallSpeedPill,
                                                            &sharpToggle, &waterfallColourPill })
        c->setVisible (waterfall);

    channelModePill.setVisible (! waterfall);
    primaryToggle.setVisible (! waterfall);
    dividers[1].setVisible (! waterfall);
    // Two conditions hide this toggle, the waterfall and L+R mode, so leaving one of them does not
    // show it while the other still holds.
    secondaryToggle.setVisible (! waterfall && ! monoMode);

    referenceToggle.setVisible (true);
    ghostToggle.setVisible (true);
    dividers[2].setVisible (true);
}

juce::String FooterBar::makeReferenceLabel (const juce::String& name)
{
    // The field is always nine characters, so in a monospaced font the label's width does not
    // depend on the name. "Reference" has nine and stays whole, "MasterFinal" has eleven and
    // becomes "Master...", and "Mix" is padded with six spaces.
    const auto field = name.length() > 9 ? name.substring (0, 6) + "..." : name;
    return "REF  " + field.paddedRight (' ', 9);
}

//==============================================================================
void FooterBar::paint (juce::Graphics& g)
{
    // The fill has to cover the whole bar, because setOpaque (true) tells JUCE that nothing behind
    // it needs painting.
    g.fillAll (ThemePalette::background);

    if (getWidth() > 0)
    {
        // Alpha 0x4c is 76 of 255, about 30 percent, for one-pixel lines along the top and bottom
        // edges.
        g.setColour (ThemePalette::border.withAlpha ((juce::uint8) 0x4c));
        g.fillRect (0, 0, getWidth(), 1);
        g.fillRect (0, getHeight() - 1, getWidth(), 1);
    }
}

void FooterBar::resized()
{
    // The row is rebuilt from nothing on each call, and pill widths are measured again, so any
    // change of a pill's text or a toggle's label needs a call to this method to take effect.
    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.flexWrap = juce::FlexBox::Wrap::noWrap;
    row.alignContent = juce::FlexBox::AlignContent::stretch;
    row.alignItems = juce::FlexBox::AlignItems::center;
    row.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    auto add = [&row] (juce::Component& c, float width)
    {
        // The gap goes in front of each item except the first, so the row starts flush at the left
        // edge. A 12 pixel divider therefore takes 4 + 12 pixels of the row.
        if (! row.items.isEmpty())
            row.items.add (juce::FlexItem (gap, rowHeight));

        row.items.add (juce::FlexItem (c).withWidth (width).withHeight (rowHeight));
    };

    auto addPill = [&add] (DropdownPill& p) { add (p, pillWidth (p)); };
    auto addToggle = [&add] (ToggleButton& t) { add (t, (float) t.getIdealWidth()); };
    auto addDivider = [&add] (VerticalDivider& d) { add (d, dividerWidth); };

    const auto shown = static_cast<ViewMode> (viewMode);

    addPill (viewPill);
    addDivider (dividers[0]);

    if (shown != ViewMode::Waterfall)
    {
        addPill (channelModePill);
        addToggle (primaryToggle);
        addToggle (secondaryToggle); // keeps its slot while hidden in L+R mode
        addDivider (dividers[1]);
    }

    addToggle (referenceToggle);
    addToggle (ghostToggle);
    addDivider (dividers[2]);
    addToggle (freezeToggle);

    if (shown == ViewMode::Spectrum)
    {
        addToggle (holdToggle);
    }
    else if (shown == ViewMode::Oscilloscope)
    {
        addDivider (dividers[3]);
        addPill (scopeScalePill);
        addPill (timeDivisionPill);
        addToggle (spectralToggle);
    }
    else if (shown == ViewMode::Waterfall)
    {
        addDivider (dividers[4]);
        addPill (waterfallFftSizePill);
        addPill (waterfallSpeedPill);
        addToggle (sharpToggle);
        addPill (waterfallColourPill);
    }

    // An empty item that takes up the free width and so pushes the two panel toggles to the right
    // end.
    row.items.add (juce::FlexItem().withFlex (1.0f));
    addToggle (lufsToggle);
    addToggle (stereoToggle);

    row.performLayout (getLocalBounds());
    // Needed when a setter calls this directly: controls that have moved leave old pixels of the
    // bar behind.
    repaint();
}

//==============================================================================
void FooterBar::pushHint (const juce::String& action, const juce::String& description)
{
    // Needs a manager; the mouse handlers check for one before they get here.
    hoverHint = hintManager->push (action, description, hintPriority);
}

void FooterBar::pushSplitHint (ToggleButton& toggle, int x)
{
    // 0 is the zone and 1 the main area. hoverInZone keeps the same values, with -1 after the
    // mouse has left.
    int part;

    // While the ghost toggle's zone is disabled, its whole width counts as the main area.
    if (&toggle == &ghostToggle)
        part = (toggle.zoneEnabled && (float) x < toggle.getZoneWidth()) ? 0 : 1;
    else
        part = (float) x >= 0.4f * (float) toggle.getWidth() ? 1 : 0;

    // Mouse moves arrive in quick succession, so a hint is pushed only when the mouse reaches
    // another toggle or crosses between the two parts.
    if (&toggle == hoverComponent && part == hoverInZone)
        return;

    hoverComponent = &toggle;
    hoverInZone = part;

    if (&toggle == &ghostToggle)
    {
        if (part == 0)
            pushHint ("CLICK | KEY R", "Listen to the reference  |  CTRL toggles");
        else
            pushHint ("CLICK | KEY G", "Show / hide the reference trace");

        return;
    }

    const juce::String digit = &toggle == &primaryToggle ? "1" : "2";

    if (part == 1)
        pushHint ("CLICK | KEY " + digit, "Show / hide display");
    else
        pushHint ("CLICK | KEY Shift+" + digit, "Mute / unmute audio");
}

void FooterBar::mouseEnter (const juce::MouseEvent& e)
{
    // Events on the bar's own background also arrive here and have no hint.
    if (hintManager == nullptr || e.eventComponent == this)
        return;

    auto* c = e.eventComponent;

    if (c == &primaryToggle || c == &secondaryToggle || c == &ghostToggle)
        pushSplitHint (*static_cast<ToggleButton*> (c), e.x);
    else if (c == &viewPill)
        pushHint ("CLICK | KEY V", "Spectrum  |  Oscilloscope  |  Waterfall");
    else if (c == &channelModePill)
        pushHint ("CLICK | KEY Tab", "M/S  |  L/R  |  Transient  |  L+R");
    else if (c == &referenceToggle)
        pushHint ("CLICK | KEY B", referenceAvailable ? "Reference panel  |  Source, file, loop"
                                                      : "Reference panel  |  Load a file to compare");
    else if (c == &freezeToggle)
        pushHint ("CLICK | KEY Z", "Freeze / resume display");
    else if (c == &holdToggle)
        pushHint ("CLICK | KEY H", "Infinite peak hold");
    else if (c == &scopeScalePill)
        pushHint ("CLICK", "Vertical amplitude scale");
    else if (c == &timeDivisionPill)
        pushHint ("CLICK", "Time division (musical)");
    else if (c == &spectralToggle)
        pushHint ("CLICK | KEY C", "Spectral coloring on waveform");
    else if (c == &waterfallFftSizePill)
        pushHint ("CLICK", "FFT size  |  small = sharp transients, large = fine lows");
    else if (c == &waterfallSpeedPill)
        pushHint ("CLICK", "Scroll speed (rows/sec)");
    else if (c == &sharpToggle)
        pushHint ("CLICK", "Sharpen tones (reassignment)  |  off = plain");
    else if (c == &waterfallColourPill)
        pushHint ("CLICK", "Colour scheme  |  Jet / Fire / Viridis / Mono");
    else if (c == &lufsToggle)
        pushHint ("CLICK", "LUFS loudness meter  |  maximize coach");
    else if (c == &stereoToggle)
        pushHint ("CLICK", "Stereo metering panel");
}

void FooterBar::mouseMove (const juce::MouseEvent& e)
{
    if (hintManager == nullptr || e.eventComponent == this)
        return;

    auto* c = e.eventComponent;

    // Both parts belong to one component, so crossing between them causes no mouseEnter; the moves
    // have to be followed to swap the hint. Other controls have a single hint, set on entry.
    if (c == &primaryToggle || c == &secondaryToggle || c == &ghostToggle)
        pushSplitHint (*static_cast<ToggleButton*> (c), e.x);
}

void FooterBar::mouseExit (const juce::MouseEvent& e)
{
    if (hintManager == nullptr || e.eventComponent == this)
        return;

    hoverHint = {};
    // Without this reset, coming back to the same part of the same toggle would look unchanged to
    // pushSplitHint and no hint would appear.
    hoverComponent = nullptr;
    hoverInZone = -1;
}

//==============================================================================
void FooterBar::parameterChanged (const juce::String& parameterID, float newValue)
{
    // A safe pointer, because the toggle may be deleted between this call and the moment the
    // queued message runs; it then reads as null and the update is dropped.
    juce::Component::SafePointer<juce::Component> target;

    if (parameterID == primaryEnableId)
        target = primaryTarget;
    else if (parameterID == secondaryEnableId)
        target = secondaryTarget;
    else
        return;

    // Worked out here and captured by value, so each queued message carries the state it was sent
    // for and the last one decides the light.
    const auto lit = newValue >= 0.5f;

    // A parameter can change on a thread other than the message thread, where components must not
    // be touched, so lighting and repainting are handed over.
    juce::MessageManager::callAsync ([target, lit]
    {
        if (auto* toggle = dynamic_cast<ToggleButton*> (target.getComponent()))
            setLit (*toggle, lit);
    });
}
