#pragma once

#include "DisplayStateBinder.h"
#include "DropOverlay.h"
#include "EditorOverlays.h"
#include "EditorReference.h"
#include "EditorSideColumn.h"
#include "FooterBar.h"
#include "HeaderBar.h"
#include "HintBar.h"
#include "KeyboardEngagement.h"
#include "PanelDivider.h"
#include "PerformanceDisplay.h"
#include "StandaloneKeyFocus.h"
#include "UIController.h"
#include "core/TestAccess.h"
#include "core/ViewMode.h"
#include "panels/LufsMeterPanel.h"
#include "panels/ReferencePanel.h"
#include "panels/StereoMeteringPanel.h"
#include "services/PresetManager.h"
#include "ui/HintManager.h"
#include "ui/ZandrelLnfHolder.h"
#include "views/oscilloscope/OscilloscopeView.h"
#include "views/spectrum/SpectrumAnalyzer.h"
#include "views/waterfall/WaterfallView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class ZandrelAudioProcessor;
class PreferencePanel;
class CalibrationPanel;
class AboutPanel;
class PanelBackdrop;
class SpaceInvadersOverlay;

/**
    The editor window. Its only child is the content root, which holds every other component at
    unscaled size and is scaled as a whole by the UI scale. Registers the views and meter panels as
    sinks, follows the processor from a 200 ms timer, and keeps the processor's Display tree equal
    to the live view state except while a restored state waits for its change message.
    Message thread.
*/
class ZandrelAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::KeyListener,
                                    public juce::ChangeListener,
                                    public juce::FileDragAndDropTarget,
                                    public juce::Timer
{
public:
    explicit ZandrelAudioProcessorEditor (ZandrelAudioProcessor&);
    ~ZandrelAudioProcessorEditor() override;

    /** Holds every child at unscaled size; scaled as a whole by the UI scale. */
    class ContentRoot : public juce::Component
    {
    public:
        std::function<void()> onResized;
        void resized() override;
    };

    void paint (juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;

    using juce::AudioProcessorEditor::keyPressed;
    using juce::AudioProcessorEditor::keyStateChanged;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    bool keyStateChanged (bool isKeyDown, juce::Component*) override;
    /** A bare Ctrl press arrives here, not as a key-state change. */
    void modifierKeysChanged (const juce::ModifierKeys&) override;

    bool isInterestedInFileDrag (const juce::StringArray&) override;
    void fileDragEnter (const juce::StringArray&, int, int) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray&, int, int) override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    //==============================================================================
    /** Lays the content root's children out over an area in content-root pixels. */
    void layoutContent (juce::Rectangle<int> area);
    /** Keeps the unscaled size; new resize limits. */
    void setUiScale (float scale);
    void setAnalyserFullscreen (bool on);

    /** Overlays: each toggle closes the other panel kinds first; a closed panel is hidden at once
        and deleted on a later turn of the message loop. */
    void togglePreferences();
    void toggleCalibration();
    void toggleAbout();
    void toggleGame();
    void closeGame();
    /** Saves a PNG of the content; the outcome is shown as a hint. */
    void takeSnapshot();
    /** How long the hint of a saved snapshot stays. */
    static constexpr int snapshotHintMs = 2500;

    /** Captures the live view state into the processor, unless a tree is being applied or a
        restored state has not been seen yet. */
    void storeDisplayState();
    /** Applies a deep copy with storing suppressed. */
    void applyDisplayState (const juce::ValueTree& display);
    void setViewMode (ViewMode mode);
    ViewMode getViewMode() const noexcept { return viewMode; }

    bool isFileReferenceAudible() const { return reference.isFileReferenceAudible(); }
    void refreshReferenceCaption() { reference.refreshCaption(); }
    void setReferenceSource (int source) { reference.setSource (static_cast<ReferenceSource> (source)); }
    /** The one listen switch (footer, keys): on starts a stopped, audible, loaded file; off stops nothing. */
    void setListeningToReference (bool on) { reference.setListening (on); }

    void applyRendererPreference();
    void applyThemeColours();
    void applyTextScale();
    void syncOscilloscopeColours();
    static void repaintRecursively (juce::Component&);
    static void resizeDescendants (juce::Component&);

    /** The Save Preset dialog, offering a name, with a message in place of the question when not
        empty. Replaced where no window can be shown (tests). */
    std::function<void (const juce::String& offeredName, const juce::String& message)> showSaveDialog;
    void showSavePresetDialog (const juce::String& offeredName, const juce::String& message);
    /** Saves on result 1 and a usable name; a refused name asks again with the reason. */
    void savePresetDialogFinished (int result, const juce::String& typedText);

    static ZandrelAudioProcessorEditor* getFromSafePointer (const juce::Component::SafePointer<juce::Component>&);

    /** The reference file's name for the caption: no folder, no extension (a leading dot is part
        of the name). */
    static juce::String referenceCaptionName (const juce::String& path) { return EditorReference::captionName (path); }

    /** The hint bar's analysis pills, in its order. */
    enum class AnalysisPill { fft, overlap, decay, slope, smoothing };

private:
    friend struct TestAccess<ZandrelAudioProcessorEditor>;

    void applyViewModeCallback (ViewMode mode);
    /** Selects the hint bar's pills from the analyser and connects them to it; each choice saves
        the analyser block. */
    void connectHintBar();
    /** What choosing the pill's entry does: the analyser takes its value, and its settings are saved. */
    void applyAnalysisEntry (AnalysisPill, int index);
    /** A key's step: the pill's next entry is selected, without the pill's change callback, and applied. */
    void cycleAnalysisPill (AnalysisPill);
    void storeCapturedState();
    /** Queues a usage event with one parameter, while the processor has an analytics sender. */
    void trackEvent (const juce::String& name, const juce::String& value, const char* parameter = "mode");
    void connectHeaderBar();
    EditorKeyContext makeKeyContext();
    UIController::Actions makeKeyActions();
    EditorOverlays::Builders overlayBuilders();
    std::unique_ptr<PreferencePanel> makePreferencePanel();
    std::unique_ptr<CalibrationPanel> makeCalibrationPanel();
    std::unique_ptr<AboutPanel> makeAboutPanel();

    ZandrelAudioProcessor& audioProcessor;
    UIController uiController;
    KeyboardEngagement keyboardEngagement;
    std::unique_ptr<StandaloneKeyFocus> standaloneKeyFocus; // the standalone application only
    std::shared_ptr<ZandrelLnfHolder> lookAndFeelHolder;
    ContentRoot contentRoot;
    float uiScale = 1.0f;
    float textScale = 1.0f;
    HintManager hintManager;
    SpectrumAnalyzer spectrumAnalyzer;
    OscilloscopeView oscilloscopeView;
    WaterfallView waterfallView;
    ViewMode viewMode = ViewMode::Spectrum;
    StereoMeteringPanel stereoMeteringPanel;
    bool meteringVisible = false;
    LufsMeterPanel lufsMeterPanel;
    bool lufsVisible = false;
    ReferencePanel referencePanel;
    bool referencePanelVisible = false;
    int meteringPanelWidth = 180;
    PresetManager presetManager;
    std::unique_ptr<HeaderBar> headerBar;
    FooterBar footerBar;
    HintBar hintBar;
    DisplayStateBinder displayStateBinder;
    std::unique_ptr<PreferencePanel> preferencePanel;
    std::unique_ptr<CalibrationPanel> calibrationPanel;
    std::unique_ptr<AboutPanel> aboutPanel;
    std::unique_ptr<PanelBackdrop> panelBackdrop;
    PanelDivider panelDivider;
    std::unique_ptr<SpaceInvadersOverlay> gameOverlay;
    PerformanceDisplay performanceDisplay;
    DropOverlay dropOverlay;
    bool showPerformanceDisplay = false;
    HintManager::ScopedHint snapshotHint;
    int snapshotAttempt = 0; // tells the success hint's timer whether its hint is still the one shown
    /** Starts the success hint's one-shot timer; tests run the callback themselves. */
    std::function<void (int delayMs, std::function<void()> callback)> startSnapshotHintTimer =
        [] (int delayMs, std::function<void()> callback) { juce::Timer::callAfterDelay (delayMs, std::move (callback)); };
    int lastStateGeneration = 0;
    bool suppressStateStore = false;
    bool analyserFullscreen = false;
    bool lastFileReferenceAudible = false;
    bool lastSidechainActive = false;
    double lastSampleRate = 0.0;

    // The groups of members above, each worked on by a part of its own.
    EditorOverlays overlays { *this, contentRoot,
                              { preferencePanel, calibrationPanel, aboutPanel, panelBackdrop, gameOverlay },
                              overlayBuilders(), [this] { resized(); } };
    EditorSideColumn sideColumn { { stereoMeteringPanel, meteringVisible, lufsMeterPanel, lufsVisible, meteringPanelWidth,
                                    panelDivider, footerBar.stereoToggle, footerBar.lufsToggle, uiScale },
                                  [this] { resized(); } };
    EditorReference reference { { audioProcessor, referencePanel, referencePanelVisible, footerBar, spectrumAnalyzer,
                                  oscilloscopeView, dropOverlay, contentRoot, lastFileReferenceAudible,
                                  lastSidechainActive, lastSampleRate },
                                [this] { storeDisplayState(); }, [this] { layoutContent (contentRoot.getLocalBounds()); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZandrelAudioProcessorEditor)
};
