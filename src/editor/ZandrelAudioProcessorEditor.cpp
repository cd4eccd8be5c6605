/*
 * Builds the editor, wires its parts together and takes them apart again. The constructor applies
 * the stored settings first, then the processor's display state, and connects most callbacks only
 * afterwards, so that restoring does not set them off; the timer and the change listener start
 * last. The destructor first cuts what can call in from outside, then captures the view state,
 * removes the sinks and saves the size. The processor outlives the editor, so every hook and sink
 * left in it must be withdrawn there. The remaining methods cover the window's renderer and title
 * bar, file drops and usage events.
 */
#include "ZandrelAudioProcessorEditor.h"

#include "AboutPanel.h"
#include "PanelBackdrop.h"
#include "SpaceInvadersOverlay.h"
#include "StoredEditorSettings.h"
#include "core/AudioSinkRegistry.h"
#include "core/SharedStrings.h"
#include "core/ZandrelAudioProcessor.h"
#include "panels/CalibrationPanel.h"
#include "preferences/PreferencePanel.h"
#include "services/AppSettings.h"
#include "ui/ThemePalette.h"
#include "views/spectrum/StoredAnalyzerSettings.h"

#include <cmath>

namespace
{
    const juce::Identifier presetNameId { "presetName" };

    // Sizes before the UI scale. They bound the stored size and, multiplied by the scale, the
    // window's resize limits.
    constexpr int minWidth = 1100, minHeight = 600, maxWidth = 2200, maxHeight = 1200;

    // Mode 0 and any unlisted value give "Mid/Side".
    const char* channelModeName (int mode)
    {
        switch (mode)
        {
            case 1: return "Left/Right";
            case 2: return "Tonal/Transient";
            case 3: return "Mono (L+R)";
            default: return "Mid/Side";
        }
    }
}

//==============================================================================
ZandrelAudioProcessorEditor::ZandrelAudioProcessorEditor (ZandrelAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p),
      keyboardEngagement (*this, p.wrapperType != juce::AudioProcessor::wrapperType_Standalone
                                     && p.wrapperType != juce::AudioProcessor::wrapperType_Undefined),
      lookAndFeelHolder (ZandrelLnfHolder::getShared()),
      lufsMeterPanel (p),
      referencePanel (p.referencePlayer, p),
      presetManager (p.parameters),
      footerBar (p, p.parameters, &spectrumAnalyzer, &oscilloscopeView),
      dropOverlay ("Drop to load as reference")
{
    // The binder keeps plain pointers to these members. They must be set before applyDisplayState
    // runs below, and the members are declared ahead of the binder, so they are destroyed after
    // it.
    displayStateBinder.footerBar = &footerBar;
    displayStateBinder.spectrumAnalyzer = &spectrumAnalyzer;
    displayStateBinder.oscilloscopeView = &oscilloscopeView;
    displayStateBinder.waterfallView = &waterfallView;
    displayStateBinder.hintBar = &hintBar;
    displayStateBinder.referencePanel = &referencePanel;
    reference.connectBinder (displayStateBinder);

    // Everything the constructor reads of the settings, in one access; the destructor saves.
    const auto settings = StoredEditorSettings::read();
    // The palette is shared static state, so the theme and text scale are set before the look and
    // feel and the theme colours are applied.
    ThemePalette::setTheme (settings.theme);
    ThemePalette::setTextScale (settings.textScale);
    // Read back from the palette instead of copied from the settings, so the member holds the
    // scale really in force.
    textScale = ThemePalette::textScale;

    if (&getLookAndFeel() != &lookAndFeelHolder->lookAndFeel)
        setLookAndFeel (&lookAndFeelHolder->lookAndFeel);
    applyThemeColours();

    contentRoot.setComponentID ("zandrel.contentRoot");
    addAndMakeVisible (contentRoot);
    // Layout works in the content root's own unscaled coordinates, so the UI scale does not enter
    // it.
    contentRoot.onResized = [this] { layoutContent (contentRoot.getLocalBounds()); };
    contentRoot.addAndMakeVisible (spectrumAnalyzer);
    // addChildComponent leaves a component hidden; only the spectrum starts visible, matching the
    // initial value of viewMode.
    contentRoot.addChildComponent (oscilloscopeView);
    contentRoot.addChildComponent (waterfallView);
    contentRoot.addAndMakeVisible (hintBar);

    hintManager.setOnChange ([this] (const HintManager::HintContent& hint) { hintBar.setHint (hint); });
    hintManager.setDefaultContent ("HOVER", "To see tooltips");

    // Sinks; the destructor removes them before any member goes.
    const double rate = audioProcessor.getSampleRate();
    // The three views are registered twice, as input sinks and as ghost sinks. Of the two meter
    // panels, the stereo panel takes the monitor signal and the loudness panel the input.
    audioProcessor.addAudioSink (&spectrumAnalyzer, AudioSinkKind::Input);
    audioProcessor.addAudioSink (&oscilloscopeView, AudioSinkKind::Input);
    audioProcessor.addAudioSink (&waterfallView, AudioSinkKind::Input);
    audioProcessor.addGhostSink (&spectrumAnalyzer);
    audioProcessor.addGhostSink (&oscilloscopeView);
    audioProcessor.addGhostSink (&waterfallView);
    // The rate is 0 when the host has not prepared the processor yet, and the views are given that
    // value as it is.
    spectrumAnalyzer.setSampleRate (rate);
    oscilloscopeView.setSampleRate (rate);
    waterfallView.setSampleRate (rate);
    contentRoot.addChildComponent (stereoMeteringPanel);
    audioProcessor.addAudioSink (&stereoMeteringPanel, AudioSinkKind::Monitor);
    stereoMeteringPanel.setSampleRate (rate);
    contentRoot.addChildComponent (lufsMeterPanel);
    audioProcessor.addAudioSink (&lufsMeterPanel, AudioSinkKind::Input);
    lufsMeterPanel.setSampleRate (rate);

    sideColumn.applyMeterSettings (settings.sideColumn);
    audioProcessor.resetLoudnessOnPlay.store (settings.lufsResetOnPlay);

    contentRoot.addChildComponent (panelDivider);
    sideColumn.connectDivider();

    // The analyser is loaded first because the next steps read from it: the waterfall copies its
    // Nyquist setting and the hint bar selects its pills by it.
    AppSettings::loadAnalyzerSettings (settings.stored, spectrumAnalyzer);
    waterfallView.setFollowNyquist (spectrumAnalyzer.isFollowNyquist());
    connectHintBar();
    syncOscilloscopeColours();

    spectrumAnalyzer.setBrightness (settings.displayBrightness);
    oscilloscopeView.setBrightness (settings.displayBrightness);
    // Only the waterfall's value is limited here: a stored 2.5 reaches it as 2.0, while the other
    // two views are handed 2.5.
    waterfallView.setBrightness (juce::jlimit (0.0f, 2.0f, settings.displayBrightness));
    waterfallView.repaint();

    // Connected before the display state is applied, unlike the footer callbacks further down, so
    // a ghost change reported during the restore reaches the waterfall.
    footerBar.onGhostVisibilityChange = [this] (bool visible) { waterfallView.setSplitView (visible); };

    applyDisplayState (audioProcessor.displayState);
    // The waterfall follows a restored channel mode too, without the event (its callback comes later).
    if (audioProcessor.displayState.hasProperty (DisplayIds::channelMode))
        waterfallView.setChannelMode (footerBar.channelModePill.getSelectedIndex());

    // These come after the display state, so the stored settings win wherever both touch the same
    // property.
    spectrumAnalyzer.setBandHintsVisible (settings.bandHints);
    spectrumAnalyzer.setPianoKeyboardVisible (settings.pianoKeyboard);
    spectrumAnalyzer.setHighDpiRendering (settings.highDpiSpectrum);
    oscilloscopeView.setSplitView (settings.splitView);
    oscilloscopeView.setDbCursorEnabled (settings.scopeDbCursor);
    spectrumAnalyzer.setSplitSpectrum (settings.splitSpectrum);

    spectrumAnalyzer.onFullscreenChange = [this] (bool on) { setAnalyserFullscreen (on); };
    spectrumAnalyzer.onAuditionFilter = [this] (bool active, float frequency, float q)
    { audioProcessor.setFilterStageA (active, frequency, q); };
    spectrumAnalyzer.onBandFilter = [this] (bool active, float centre, float q, bool notch)
    { audioProcessor.setFilterStageB (active, centre, q, notch); };
    // Connected after the stored values have been applied, so applying them cannot cause a save
    // through this callback.
    spectrumAnalyzer.onSettingsChanged = [this] { AppSettings::saveAnalyzerSettings (spectrumAnalyzer); };

    footerBar.onViewModeChange = [this] (ViewMode mode) { setViewMode (mode); };
    footerBar.onChannelModeChange = [this] (int mode)
    {
        // The raw index is turned into a valid mode first, so the waterfall and the usage event
        // get the same one. If m is 3, the event carries "Mono (L+R)".
        const auto m = static_cast<int> (channelModeFromInt (mode));
        waterfallView.setChannelMode (m);
        trackEvent ("channel_mode_changed", channelModeName (m));
    };
    footerBar.onWaterfallFftSizeChange = [this] (int index) { waterfallView.setFftOrder (FooterBar::waterfallFftOrderAt (index)); };
    footerBar.onWaterfallColourSchemeChange = [this] (int index) { waterfallView.setColourScheme (index); };
    footerBar.onWaterfallScrollSpeedChange = [this] (int index) { waterfallView.setScrollSpeed (FooterBar::waterfallSpeedAt (index)); };
    footerBar.onWaterfallReassignChange = [this] (bool on) { waterfallView.setReassignmentEnabled (on); };
    footerBar.onFreezeChange = [this] (bool frozen) { waterfallView.setFrozen (frozen); };

    headerBar = std::make_unique<HeaderBar> ([this] { togglePreferences(); }, [this] { toggleCalibration(); });

    // viewMode is read when the capture runs, not now, so a preset gets the mode shown at that
    // moment.
    presetManager.captureDisplayState = [this] { return displayStateBinder.captureDisplayState (static_cast<int> (viewMode)); };
    presetManager.onParametersLoaded = [this]
    {
        // The footer's toggles are synced last, after the listener, if there is one, has dealt
        // with the newly loaded parameters.
        if (audioProcessor.parameterListener != nullptr)
            audioProcessor.parameterListener->syncAllParameters();
        footerBar.syncToggles();
    };
    // A state without this property gives an empty name.
    presetManager.setCurrentPresetName (audioProcessor.displayState.getProperty (presetNameId).toString());
    presetManager.applyDisplayState = [this] (const juce::ValueTree& tree) { applyDisplayState (tree); };

    connectHeaderBar();

    // The checker belongs to the processor and may answer after the editor has gone, so the
    // callback holds a SafePointer and not a bare this.
    audioProcessor.updateChecker.setCallback (
        [safeThis = juce::Component::SafePointer<ZandrelAudioProcessorEditor> (this)] (const juce::String& version, bool available)
        {
            if (safeThis != nullptr && safeThis->headerBar != nullptr)
                safeThis->headerBar->setUpdateAvailable (available, version);
        });
    // A result the checker already holds is shown at once, without waiting for the callback.
    headerBar->setUpdateAvailable (audioProcessor.updateChecker.hasCachedUpdate(),
                                   audioProcessor.updateChecker.getLatestKnownVersion());

    contentRoot.addAndMakeVisible (*headerBar);
    contentRoot.addAndMakeVisible (footerBar);
    contentRoot.addChildComponent (referencePanel);
    reference.connectPanel();
    reference.connectFooter();

    // Read only now, after the display state has been applied and the footer connected, and before
    // the layout that follows.
    referencePanelVisible = footerBar.isReferencePanelVisible();
    layoutContent (contentRoot.getLocalBounds());

    sideColumn.connectToggles();

    performanceDisplay.processor = &audioProcessor;
    performanceDisplay.setVisible (showPerformanceDisplay);
    contentRoot.addChildComponent (performanceDisplay);
    // Added last, so the overlay lies in front of the siblings added before it.
    contentRoot.addChildComponent (dropOverlay);

    sideColumn.restore (settings.sideColumn);
    // Must be set before the size is worked out below, which multiplies by it.
    uiScale = settings.uiScale;

    {
        // The stored size is unscaled, so it is limited first and scaled second. A stored 900 x
        // 700 becomes 1100 x 700, and at a scale of 1.5 the window opens at 1650 x 1050 with
        // limits of 1650 x 900 to 3300 x 1800.
        const int width = juce::jlimit (minWidth, maxWidth, settings.editorSize.width);
        const int height = juce::jlimit (minHeight, maxHeight, settings.editorSize.height);
        setSize (juce::roundToInt ((float) width * uiScale), juce::roundToInt ((float) height * uiScale));
        setResizable (true, true);
        setResizeLimits (juce::roundToInt (minWidth * uiScale), juce::roundToInt (minHeight * uiScale),
                         juce::roundToInt (maxWidth * uiScale), juce::roundToInt (maxHeight * uiScale));
    }

    setWantsKeyboardFocus (true);
    addKeyListener (this);
    // A plug-in's editor waits for a click; the standalone's window is the editor and takes keys at once.
    if (audioProcessor.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        standaloneKeyFocus = std::make_unique<StandaloneKeyFocus> (*this);

    headerBar->onLogoHotspotClick = [this] { toggleGame(); };
    // The logo's animation and the views' retro look switch together.
    headerBar->onLogoToggle = [this] (bool animated)
    {
        spectrumAnalyzer.setRetroEffectEnabled (animated);
        oscilloscopeView.setRetroEffectEnabled (animated);
        waterfallView.setRetroEffectEnabled (animated);
    };
    // The parts below keep a pointer to the hint manager. It is declared before all of them, so it
    // is destroyed after them; keep that order.
    headerBar->setHintManager (&hintManager);
    footerBar.setHintManager (&hintManager);
    hintBar.setHintManager (&hintManager);
    referencePanel.setHintManager (&hintManager);
    stereoMeteringPanel.setHintManager (&hintManager);
    lufsMeterPanel.setHintManager (&hintManager);
    spectrumAnalyzer.hintManager = &hintManager;
    oscilloscopeView.setHintManager (&hintManager);
    waterfallView.setHintManager (&hintManager);

    uiController.setActiveControls (&spectrumAnalyzer);
    uiController.actions = makeKeyActions();
    // Writes into an array that already holds the default codes from the controller's constructor.
    AppSettings::loadKeyRemaps (settings.stored, uiController.keyCodes);

    // A state save asks the editor for the live view state (message thread only).
    audioProcessor.storeEditorState = [this] { storeDisplayState(); };

    startTimer (200);
    // The state applied above counts as seen. The generation is noted after that, so the timer can
    // tell a later restore from it.
    lastStateGeneration = audioProcessor.stateGeneration.load();
    audioProcessor.addChangeListener (this);
}

ZandrelAudioProcessorEditor::~ZandrelAudioProcessorEditor()
{
    setVisible (false);
    // The timer, the keys, the change messages and the processor's save hook are cut off first, so
    // none of them can enter a half-dismantled editor.
    stopTimer();
    removeKeyListener (this);
    audioProcessor.removeChangeListener (this);
    audioProcessor.storeEditorState = nullptr;
    // The flag lives in the processor and would stay raised after the editor has closed.
    audioProcessor.monitorReference.exchange (false);

    audioProcessor.updateChecker.setCallback (nullptr);

    // Done while the views, the footer and the binder are still connected.
    storeCapturedState();

    presetManager.captureDisplayState = nullptr;
    presetManager.applyDisplayState = nullptr;
    presetManager.onParametersLoaded = nullptr;

    // The views have two registrations each, and both must go; the meter panels have only the
    // audio one.
    audioProcessor.removeGhostSink (&waterfallView);
    audioProcessor.removeGhostSink (&oscilloscopeView);
    audioProcessor.removeGhostSink (&spectrumAnalyzer);
    audioProcessor.removeAudioSink (&lufsMeterPanel);
    audioProcessor.removeAudioSink (&stereoMeteringPanel);
    audioProcessor.removeAudioSink (&waterfallView);
    audioProcessor.removeAudioSink (&oscilloscopeView);
    audioProcessor.removeAudioSink (&spectrumAnalyzer);

    // The callback refers to the hint bar, which is destroyed before the hint manager.
    hintManager.setOnChange (nullptr);
    spectrumAnalyzer.onFullscreenChange = nullptr;
    spectrumAnalyzer.onAuditionFilter = nullptr;
    footerBar.onViewModeChange = nullptr;
    footerBar.onGhostVisibilityChange = nullptr;
    reference.disconnect();

    performanceDisplay.processor = nullptr;

    // When the settings cannot be opened, the size is simply not saved.
    if (auto settings = AppSettings::open())
    {
        // Dividing by the scale undoes the constructor's multiplication: a 1650 pixel wide window
        // at 1.5 is stored as 1100, so the size survives a change of scale.
        settings->setValue (AppSettings::Keys::editorWidth, juce::roundToInt ((float) getWidth() / uiScale));
        settings->setValue (AppSettings::Keys::editorHeight, juce::roundToInt ((float) getHeight() / uiScale));
    }
    sideColumn.save();

    // The holder is a member and is released before the Component base class is destroyed, so the
    // base must not still point at its look and feel.
    setLookAndFeel (nullptr);
}

//==============================================================================
void ZandrelAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::background);
}

void ZandrelAudioProcessorEditor::parentHierarchyChanged()
{
    // Choosing a renderer needs a native window, which the editor has only once it is on the
    // desktop, so the choice is tried again at each change of parent.
    applyRendererPreference();

    if (audioProcessor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return;

    // After the wrapper has sized and placed its window: switching while the window is still
    // being built leaves it placed for its initial 128 x 128 size, half off the screen. The window
    // keeps its outer size through the switch, so the editor's own size is given back after it.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<ZandrelAudioProcessorEditor> (this)]
    {
        if (safeThis == nullptr)
            return;
        if (auto* window = dynamic_cast<juce::DocumentWindow*> (safeThis->getTopLevelComponent()))
        {
            // Each change of parent queues such a call; once the switch is made, later ones stop
            // here.
            if (window->isUsingNativeTitleBar())
                return;
            const int width = safeThis->getWidth(), height = safeThis->getHeight();
            window->setUsingNativeTitleBar (true);
            safeThis->setSize (width, height);
        }
    });
}

void ZandrelAudioProcessorEditor::applyRendererPreference()
{
    // Linux has one rendering engine; the stored choice has nothing to pick from.
    auto* peer = getPeer();
    // Without a native window, or with a single engine, there is nothing to choose.
    if (peer == nullptr || peer->getAvailableRenderingEngines().size() < 2)
        return;

    // Engine index 0 is the software renderer; anything but software asks for index 1.
    const int wanted = AppSettings::getSoftwareRenderer() ? 0 : 1;
    if (wanted != peer->getCurrentRenderingEngine())
    {
        peer->setCurrentRenderingEngine (wanted);
        repaintRecursively (*this);
    }
}


bool ZandrelAudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    return ReferencePanel::isInterestedInFiles (files);
}

void ZandrelAudioProcessorEditor::fileDragEnter (const juce::StringArray&, int, int) { reference.dragEnter(); }
void ZandrelAudioProcessorEditor::fileDragExit (const juce::StringArray&) { reference.dragExit(); }
void ZandrelAudioProcessorEditor::filesDropped (const juce::StringArray& files, int, int) { reference.drop (files); }

ZandrelAudioProcessorEditor* ZandrelAudioProcessorEditor::getFromSafePointer (const juce::Component::SafePointer<juce::Component>& pointer)
{
    // A deleted component, or one that is not this editor, gives nullptr, so callers must test the
    // result.
    return dynamic_cast<ZandrelAudioProcessorEditor*> (pointer.getComponent());
}

//==============================================================================
void ZandrelAudioProcessorEditor::trackEvent (const juce::String& name, const juce::String& value, const char* parameter)
{
    if (audioProcessor.analytics == nullptr)
        return;

    AnalyticsManager::Event event { name, {} };
    event.params.set (parameter, value);
    audioProcessor.analytics->trackEvent (event);
}
