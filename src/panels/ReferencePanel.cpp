/*
 * Runs the reference strip: user input and the owner's setters change the panel's state, and a
 * timer tick carries the loader's finished work on to the player. A load first resets everything
 * and then waits: one tick picks up the analysis, fits the loop into the file and requests that
 * loop's audio, and a later tick hands the resulting buffer to the player. The player's gain is
 * the sum of the user's trim and the loudness match, so each change to either goes through one
 * function. The analysis's ok flag is the gate for loop requests, the play head and the play and
 * match buttons.
 */
#include "ReferencePanel.h"

#include "RegularFile.h"
#include "core/ILufsSource.h"
#include "core/ReferencePlayer.h"
#include "services/AppSettings.h"
#include "ui/ThemePalette.h"
#include "ui/Typography.h"

#include <cmath>

namespace
{
    constexpr float fontSize = 14.0f;
    // Height of the row's buttons, and also the width of the square ones, which show only an icon.
    constexpr int pillHeight = 28;

    juce::String svg (const char* body)
    {
        return juce::String ("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 12 12\" width=\"12\" height=\"12\">")
               + body + "</svg>";
    }

    // Black in a 12 x 12 view box; the widgets recolour them when they paint.
    struct Icons
    {
        // The initialiser in icons() fills these by position, so a new or moved field needs the
        // same change there.
        juce::String sidechain, file, play, stop, clear, close;
    };

    // Built on the first call and kept for the life of the program, so the returned reference can
    // be used freely.
    const Icons& icons()
    {
        static const Icons i {
            svg ("<g fill=\"none\" stroke=\"#000000\" stroke-width=\"1.3\" stroke-linecap=\"round\" stroke-linejoin=\"round\">"
                 "<path d=\"M1,1.6 C4.6,1.6 4.6,6 7.6,6\"/><path d=\"M1,10.4 C4.6,10.4 4.6,6 7.6,6\"/>"
                 "<path d=\"M7.6,6 H10.8 M8.6,3.8 L10.8,6 L8.6,8.2\"/></g>"),
            svg ("<path d=\"M2.5,1.3 H7.2 L9.5,3.6 V10.7 H2.5 Z\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1.2\" stroke-linejoin=\"round\"/>"
                 "<path d=\"M7,1.4 V3.8 H9.4\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1.0\"/>"
                 "<path d=\"M4.1,7.6 C4.7,5.9 5.3,9.3 5.9,7.6 C6.4,6.4 6.9,8.6 7.5,7.6\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1.1\" stroke-linecap=\"round\"/>"),
            svg ("<path d=\"M2.5,1.5 L10,6 L2.5,10.5 Z\" fill=\"#000000\"/>"),
            svg ("<rect x=\"2.5\" y=\"2.5\" width=\"7\" height=\"7\" rx=\"1\" fill=\"#000000\"/>"),
            svg ("<path d=\"M3,3 L9,9 M9,3 L3,9\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1.5\" stroke-linecap=\"round\"/>"),
            svg ("<path d=\"M3,4.5 L6,7.5 L9,4.5\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1.5\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>"),
        };
        return i;
    }

    juce::File fileFor (const juce::String& path)
    {
        // juce::File asserts on relative paths; those name no file here.
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    // A path that is not absolute is shown whole, because juce::File must not be given one.
    juce::String nameOf (const juce::String& path)
    {
        return juce::File::isAbsolutePath (path) ? juce::File (path).getFileName() : path;
    }

    bool namesRegularFile (const juce::String& path)
    {
        return path.isNotEmpty() && isRegularFile (fileFor (path));
    }
}

//==============================================================================
ReferencePanel::ReferencePanel (ReferencePlayer& p, ILufsSource& mix)
    : player (p),
      mixLoudness (mix),
      sidechainButton ("SC", ThemePalette::accentBlueDeep, fontSize),
      fileSourceButton ("FILE", ThemePalette::accentBlueDeep, fontSize),
      playButton ("PLAY", ThemePalette::accentGreen, fontSize),
      fileButton ("No reference file", ThemePalette::accentBlueDeep, fontSize),
      clearButton ("Clear", ThemePalette::accentBlueDeep, fontSize),
      matchButton ("MATCH", ThemePalette::accentBlueDeep, fontSize),
      closeButton ("Close", ThemePalette::accentBlueDeep, fontSize)
{
    // The dividers let clicks through, so they never take mouse events from the panel beneath
    // them.
    for (auto* d : { &sourceDivider, &closeDivider })
    {
        d->verticalInset = 8.0f;
        d->horizontalInset = 4.0f;
        d->setInterceptsMouseClicks (false, false);
    }

    addAndMakeVisible (sidechainButton);
    addAndMakeVisible (fileSourceButton);
    addAndMakeVisible (sourceDivider);
    addAndMakeVisible (playButton);
    addAndMakeVisible (fileButton);
    // Added hidden: updateFileLabel() shows it once there is a path to clear.
    addChildComponent (clearButton);
    addAndMakeVisible (waveform);
    addAndMakeVisible (matchButton);
    addAndMakeVisible (closeDivider);
    addAndMakeVisible (closeButton);

    // The source buttons do not light themselves when clicked. They only report the wish through
    // onSourceChange, and setSourceButtons() sets what they show.
    sidechainButton.setClickingTogglesState (false);
    fileSourceButton.setClickingTogglesState (false);
    sidechainButton.setZoneIcon (icons().sidechain, 0.0f, 10.0f);
    fileSourceButton.setZoneIcon (icons().file, 0.0f, 10.0f);
    playButton.setIcon (icons().play);
    playButton.setClickingTogglesState (true);
    fileButton.setClickingTogglesState (false);
    clearButton.setClickingTogglesState (false);
    closeButton.setClickingTogglesState (false);
    clearButton.setIcon (icons().clear);
    closeButton.setIcon (icons().close);
    // MATCH starts on. No notification is sent, so this does not count as a user change.
    matchButton.setToggleState (true, juce::dontSendNotification);
    matchButton.setClickingTogglesState (true);

    sidechainButton.onClick = [this]
    {
        if (onSourceChange)
            onSourceChange (ReferenceSource::Sidechain);
    };

    fileSourceButton.onClick = [this]
    {
        if (onSourceChange)
            onSourceChange (ReferenceSource::File);
        // The source has been switched by now, so cancelling the browser leaves FILE requested
        // without a file. A path that failed to load still counts as a path and opens no browser.
        if (filePath.isEmpty())
            browseForFile();
    };

    playButton.onClick = [this]
    {
        // The button has already toggled itself when onClick runs, so this reads the new state.
        const auto on = playButton.getToggleState();
        setPlayIcon (on);
        player.playing.store (on);
        if (onChange)
            onChange();
    };

    fileButton.onClick = [this] { showFileMenu(); };
    clearButton.onClick = [this] { clearReference(); };

    matchButton.onClick = [this]
    {
        // Forced, so a click takes effect at once even while the reference is being heard.
        updateLoudnessMatch (true);
        if (onChange)
            onChange();
    };

    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };

    waveform.setMessage (noFileMessage);
    waveform.onBrowse = [this] { browseForFile(); };
    waveform.onLoopChanged = [this] (double, double, bool final)
    {
        if (final)
        {
            // Drops a countdown left by the drag, which would otherwise request the same loop a
            // second time.
            loopRequestTicks = 0;
            requestLoopAudio();
        }
        else
        {
            // Each step of the drag restarts the countdown in timerCallback(), so only a pause of
            // four ticks lets it reach zero.
            loopRequestTicks = loopRequestDelayTicks; // a drag asks for audio only once it rests
        }

        if (onChange)
            onChange();
    };

    // Also disables PLAY and MATCH, as no analysis exists yet.
    updateFileLabel();
    startTimer (timerIntervalMs);
}

ReferencePanel::~ReferencePanel()
{
    // The timer goes first: a later tick could hand the player another buffer after it has been
    // cleared. The player is only referenced here, so it has to be left empty and stopped.
    stopTimer();
    player.clear();
    player.playing.store (false);
    hoverHint.release();
    fileChooser.reset();
}

//==============================================================================
void ReferencePanel::openReferenceFile (const juce::String& path)
{
    // Set before the load because onReferenceLoaded and onChange fire inside it, and their
    // handlers can then tell a user load from a restore.
    restoring = false;
    loadReferenceFile (path);
}

void ReferencePanel::restoreReferenceFile (const juce::String& path)
{
    restoring = true;
    loadReferenceFile (path);
}

void ReferencePanel::loadReferenceFile (const juce::String& path)
{
    filePath = path;
    analysis.reset();
    // An empty, relative or missing path counts as failed straight away and never reaches the
    // loader.
    loadFailed = ! namesRegularFile (path);

    // Needed even though loadFile() supersedes older jobs: a path that fails the check makes no
    // new request, and the previous file's job would still deliver its result.
    loader.cancel();
    player.clear();

    // The old file's match does not apply to the new one, so only the trim stays in force. The
    // flag makes the first buffer of the new file trigger a fresh match.
    matchGainDb = 0.0f;
    matchOnNextBuffer = true;
    applyPlayerGain();

    waveform.setData ({}, {}, 0.0);
    hidePlayHead();

    // Sent for every load, before its outcome is known; true follows only when the analysis
    // arrives.
    if (onReferenceLoaded)
        onReferenceLoaded (false);

    if (loadFailed)
    {
        waveform.setMessage (path.isNotEmpty() ? notFoundMessage : noFileMessage);
    }
    else
    {
        waveform.setMessage (readingMessage);
        loader.loadFile (path);
        // Listed when the load starts, so a file that later fails to decode is in the list as
        // well.
        addRecentFile (path);

        // The settings may fail to open; the folder is then not remembered and the load goes on.
        if (auto settings = AppSettings::open())
            settings->setValue (AppSettings::Keys::refBrowseDir, fileFor (path).getParentDirectory().getFullPathName());
    }

    // Must come before resized(), which takes the file button's width from its text and gives the
    // clear button room only if it is visible.
    updateFileLabel();
    resized();
    repaint();

    if (onChange)
        onChange();
}

void ReferencePanel::clearReference()
{
    restoring = false;
    filePath.clear();
    analysis.reset();
    loadFailed = false;

    loader.cancel();
    player.clear();
    // Unlike a load, which leaves the playing flag alone so that a new file can carry on playing,
    // clearing also stops playback.
    player.playing.store (false);

    matchGainDb = 0.0f;
    matchOnNextBuffer = false;
    applyPlayerGain();

    // Silent, so that the one onChange at the end reports the whole clearing.
    setToggleSilently (playButton, false);
    setPlayIcon (false);

    waveform.setData ({}, {}, 0.0);
    hidePlayHead();
    waveform.setMessage (noFileMessage);

    if (onReferenceLoaded)
        onReferenceLoaded (false);

    updateFileLabel();
    resized();
    repaint();

    if (onChange)
        onChange();
}

bool ReferencePanel::isSupportedAudioFile (const juce::String& path)
{
    if (! namesRegularFile (path))
        return false;

    // "Song.WAV" gives ".wav", which is looked up as "*.wav" in the filter list. A missing
    // extension or a lone dot is shorter than two characters and is refused.
    const auto extension = fileFor (path).getFileExtension().toLowerCase();
    if (extension.length() < 2)
        return false;

    return juce::StringArray::fromTokens (fileFilter, ";", {}).contains ("*" + extension);
}

bool ReferencePanel::isInterestedInFiles (const juce::StringArray& paths)
{
    // One supported file is enough to accept a drop that also holds others.
    for (const auto& p : paths)
        if (isSupportedAudioFile (p))
            return true;

    return false;
}

//==============================================================================
void ReferencePanel::applyPlayerGain()
{
    // Both parts are limited where they are set, -12 to 12 and -24 to 24, so the sum stays within
    // -36 to 36 dB.
    player.gainDb.store (trimDb + matchGainDb);
}

void ReferencePanel::setTrimDb (float db)
{
    // NaN and infinity become 0, since a limit alone would not catch NaN. The read-out shows the
    // sum with the trim, hence the repaint.
    trimDb = std::isfinite (db) ? juce::jlimit (-12.0f, 12.0f, db) : 0.0f;
    applyPlayerGain();
    repaint();
}

void ReferencePanel::setMatchLoudness (bool on)
{
    setToggleSilently (matchButton, on);
    updateLoudnessMatch (true);
}

void ReferencePanel::setPlaying (bool on)
{
    setToggleSilently (playButton, on);
    setPlayIcon (on);
    player.playing.store (on);
}

void ReferencePanel::setSourceButtons (ReferenceSource source, bool sidechainAvailable)
{
    // The toggle state is set while the button is enabled, and its availability is applied last.
    // Without a side-chain it ends up unlit and disabled, even if that is the chosen source.
    sidechainButton.setEnabled (true);
    sidechainButton.setToggleState (source == ReferenceSource::Sidechain && sidechainAvailable, juce::dontSendNotification);
    fileSourceButton.setToggleState (source == ReferenceSource::File, juce::dontSendNotification);
    sidechainButton.setEnabled (sidechainAvailable);
}

void ReferencePanel::setLoopRange (double start, double end)
{
    // Stored even when no analysis is there yet: timerCallback() fits the loop into the file when
    // the result arrives.
    waveform.setLoopRange (start, end);
    if (analysis.ok)
        requestLoopAudio();
}

void ReferencePanel::requestLoopAudio()
{
    // Also protects a load under way: any request advances the loader's generation, so asking for
    // a loop now would make the running analysis stop without a result.
    if (! analysis.ok)
        return;

    // A rate of 0 makes the loader keep the file's own rate.
    loader.requestLoop (waveform.loopStart, waveform.loopEnd, getHostSampleRate ? getHostSampleRate() : 0.0);
}

void ReferencePanel::updateLoudnessMatch (bool force)
{
    // Switching MATCH off takes the match gain out at once, whatever force says, and leaves the
    // trim alone.
    if (! matchButton.getToggleState())
    {
        matchGainDb = 0.0f;
        applyPlayerGain();
        repaint();
        return;
    }

    // The reference's loudness is read from the player, not from the analysis, which is why the
    // match is repeated once a new file's first buffer is in.
    const auto reference = player.loudnessLufs.load();
    const auto mix = mixLoudness.getIntegratedLufs();

    // No measurement yet (-100) or a broken one (NaN): keep the gain in force.
    if (! (reference > -100.0f) || ! (mix > -100.0f) || ! std::isfinite (reference) || ! std::isfinite (mix))
        return;

    // The periodic update leaves the level alone while the user hears the reference. Forced calls,
    // from a click, a setter or a new file, pass.
    if (! force && isListeningToReference && isListeningToReference())
        return;

    // A mix at -14 LUFS and a reference at -9 give -5 dB, turning the reference down. A reference
    // at -50 would need 36 dB and gets 24.
    matchGainDb = juce::jlimit (-24.0f, 24.0f, mix - reference);
    applyPlayerGain();
    repaint();
}

void ReferencePanel::setToggleSilently (juce::Button& button, bool on)
{
    // Enables the button for the change and then restores its former state, so a disabled PLAY or
    // MATCH can still be set by the owner.
    const auto wasEnabled = button.isEnabled();
    button.setEnabled (true);
    button.setToggleState (on, juce::dontSendNotification);
    button.setEnabled (wasEnabled);
}

juce::String ReferencePanel::formatGain (float db)
{
    return juce::String (db, 1) + " dB";
}

juce::String ReferencePanel::fileLabelFor (const juce::String& path)
{
    if (path.isEmpty())
        return "No reference file";

    const auto name = nameOf (path);
    // A name of 22 characters is shown whole; one of 23 becomes 19 plus three dots, so no file
    // name takes more than 22 characters.
    return name.length() >= 23 ? name.substring (0, 19) + "..." : name;
}

void ReferencePanel::setPlayIcon (bool on)
{
    playButton.setIcon (on ? icons().stop : icons().play);
}

void ReferencePanel::hidePlayHead()
{
    waveform.setPlayPosition (-1.0);
}

void ReferencePanel::updateFileLabel()
{
    // Brings the text, the clear button and the enabled states in line with filePath and analysis.
    // It does not lay out the row, so callers follow it with resized().
    const auto text = fileLabelFor (filePath);
    if (fileButton.getButtonText() != text)
        fileButton.setButtonText (text);
    fileButton.repaint();

    clearButton.setVisible (filePath.isNotEmpty());
    playButton.setEnabled (analysis.ok);
    matchButton.setEnabled (analysis.ok);
}

//==============================================================================
void ReferencePanel::addRecentFile (const juce::String& path)
{
    auto recent = AppSettings::getRecentReferenceFiles();
    // Removing the path first keeps the list free of duplicates and moves a reopened file to the
    // front. With eight stored, a new path makes nine and the oldest is dropped.
    recent.removeString (path);
    recent.insert (0, path);
    while (recent.size() > maxRecentFiles)
        recent.remove (recent.size() - 1);

    if (auto settings = AppSettings::open())
        settings->setValue (AppSettings::Keys::refRecentFiles, recent.joinIntoString ("\n"));
}

void ReferencePanel::showFileMenu()
{
    juce::PopupMenu menu;
    menu.addItem (openFileMenuId, "Open File...");

    const auto recent = AppSettings::getRecentReferenceFiles();
    if (! recent.isEmpty())
    {
        menu.addSeparator();
        // The id is the list index plus 100, which handleFileMenuResult() turns back into the
        // index.
        for (int i = 0; i < recent.size(); ++i)
            menu.addItem (firstRecentFileMenuId + i, nameOf (recent[i]), true, false);
    }

    // The menu returns at once and answers later. The callback holds its own copy of the list, so
    // an id still means the entry shown if the stored list changes, and the safe pointer covers a
    // panel deleted meanwhile.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&fileButton),
                        [safe = juce::Component::SafePointer<ReferencePanel> (this), recent] (int id)
                        {
                            if (safe != nullptr)
                                safe->handleFileMenuResult (id, recent);
                        });
}

void ReferencePanel::handleFileMenuResult (int id, const juce::StringArray& recentFiles)
{
    // A dismissed menu gives 0, which matches neither branch and does nothing.
    if (id == openFileMenuId)
        browseForFile();
    else if (id >= firstRecentFileMenuId && id < firstRecentFileMenuId + recentFiles.size())
        openReferenceFile (recentFiles[id - firstRecentFileMenuId]);
}

juce::File ReferencePanel::browseStartFolder()
{
    juce::String stored;
    if (auto settings = AppSettings::open())
        stored = settings->getValue (AppSettings::Keys::refBrowseDir);

    // A stored folder that has since been removed falls through to the music folder.
    if (const auto folder = fileFor (stored); stored.isNotEmpty() && folder.isDirectory())
        return folder;

    return juce::File::getSpecialLocation (juce::File::userMusicDirectory);
}

void ReferencePanel::browseForFile()
{
    // Held in a member because the chooser must outlive this call; browsing again replaces the
    // earlier one.
    fileChooser = std::make_unique<juce::FileChooser> ("Open File...", browseStartFolder(), fileFilter, true);

    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [safe = juce::Component::SafePointer<ReferencePanel> (this)] (const juce::FileChooser& chooser)
                              {
                                  // Cancelling gives an empty path, which fails the check below,
                                  // so the current file stays.
                                  const auto path = chooser.getResult().getFullPathName();
                                  if (safe != nullptr && namesRegularFile (path))
                                      safe->openReferenceFile (path);
                              });
}

//==============================================================================
void ReferencePanel::timerCallback()
{
    ReferenceAnalysis result;
    if (loader.takeResult (result))
    {
        if (result.ok)
        {
            // Set before the calls below, because requestLoopAudio() and updateFileLabel() depend
            // on its ok flag.
            analysis = result;
            loadFailed = false;

            // The loop carries over from before this file (or from a restore), fitted into it.
            const double d = analysis.durationSeconds;
            // A loop lasts at least one second, or the whole file if that is shorter: a file of
            // 0.4 s gets a loop of 0.4 s.
            const double minLength = juce::jmin (d, 1.0);
            double length = waveform.loopEnd - waveform.loopStart;
            // Written as a negation so that a NaN length also falls back to 20 seconds, as too
            // short or reversed loops do.
            if (! (length >= minLength))
                length = 20.0;
            length = juce::jlimit (minLength, juce::jmin (d, 60.0), length);
            // Moves the loop back if it would run past the end: 25 to 45 s in a file of 30 s keeps
            // its 20 s and becomes 10 to 30 s.
            const double start = waveform.loopStart < 0.0 ? 0.0 : juce::jmin (d - length, waveform.loopStart);

            waveform.setData (analysis.overviewMin, analysis.overviewMax, d);
            // Written after setData() and straight into the fields, so the fitted loop stands and
            // no onLoopChanged is fired; the audio is requested explicitly below.
            waveform.loopStart = start;
            waveform.loopEnd = start + length;
            waveform.repaint();

            requestLoopAudio();
            updateLoudnessMatch (true);

            if (onReferenceLoaded)
                onReferenceLoaded (true);
        }
        else
        {
            // The analysis was reset when the load began, so its ok flag is already false here.
            loadFailed = true;
            waveform.setMessage (result.errorMessage.isNotEmpty() ? result.errorMessage : juce::String (notFoundMessage));

            if (onReferenceLoaded)
                onReferenceLoaded (false);
        }

        updateFileLabel();
        resized();
        repaint();
    }

    auto buffer = loader.takeLoopBuffer();
    // Runs on every tick, whether a new buffer has arrived or not, and before the next one goes
    // in.
    player.collectRetired();
    if (buffer != nullptr)
    {
        player.setBuffer (std::move (buffer));
        // Happens once per load. Later buffers, from moved loops, leave the match to the periodic
        // update.
        if (matchOnNextBuffer)
        {
            matchOnNextBuffer = false;
            updateLoudnessMatch (true);
        }
    }

    // Counts down only when a drag has set it. At zero it stays there, so one pause leads to one
    // request.
    if (loopRequestTicks > 0 && --loopRequestTicks == 0)
        requestLoopAudio();

    if (analysis.ok && player.playing.load())
        waveform.setPlayPosition (player.getPositionSeconds());
    else
        hidePlayHead();

    // The counter starts at 0, so the first tick already tries a match; after that it is every
    // thirtieth.
    if (--matchTicks <= 0)
    {
        matchTicks = matchIntervalTicks;
        updateLoudnessMatch (false);
    }
}

//==============================================================================
void ReferencePanel::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::background);
    g.setColour (ThemePalette::border);
    g.fillRect (0, 0, getWidth(), 1);

    g.setFont (Typography::getMonoFont (12.0f * ThemePalette::textScale));
    g.setColour (analysis.ok ? ThemePalette::text : ThemePalette::controlNeutral);
    // Shows the gain in effect, not the trim alone: a trim of 2 with a match of -5 reads "-3.0
    // dB".
    g.drawText (formatGain (trimDb + matchGainDb), getTrimArea(), juce::Justification::centredRight, true);
}

void ReferencePanel::resized()
{
    playButton.setSize (pillHeight, pillHeight);
    closeButton.setSize (pillHeight, pillHeight);
    fileButton.setSize (fileButton.getIdealWidth(), pillHeight);
    sidechainButton.setSize (pillHeight, pillHeight); // ideal widths need the height first
    fileSourceButton.setSize (pillHeight, pillHeight);
    sidechainButton.setSize (sidechainButton.getIdealWidth(), pillHeight);
    fileSourceButton.setSize (fileSourceButton.getIdealWidth(), pillHeight);
    if (clearButton.isVisible())
        clearButton.setSize (pillHeight, pillHeight);
    // Given a height first for the same reason as the source buttons above.
    matchButton.setSize (pillHeight, pillHeight);
    matchButton.setSize (matchButton.getIdealWidth(), pillHeight);

    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.flexWrap = juce::FlexBox::Wrap::noWrap;
    row.alignContent = juce::FlexBox::AlignContent::stretch;
    row.alignItems = juce::FlexBox::AlignItems::center;
    row.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    const auto h = (float) pillHeight;
    // Items never grow but may shrink, so a panel too narrow for the row squeezes them instead of
    // cutting off its end.
    auto item = [&row, h] (juce::Component& c, float width)
    { row.items.add (juce::FlexItem (c).withWidth (width).withHeight (h).withFlex (0.0f, 1.0f)); };
    auto gap = [&row] (float width) { row.items.add (juce::FlexItem().withWidth (width).withFlex (0.0f, 1.0f)); };

    item (sidechainButton, (float) sidechainButton.getWidth());
    item (fileSourceButton, (float) fileSourceButton.getWidth());
    gap (8.0f);
    item (sourceDivider, 12.0f);
    gap (8.0f);
    item (playButton, (float) playButton.getWidth());
    gap (8.0f);
    item (fileButton, (float) fileButton.getWidth());
    if (clearButton.isVisible())
    {
        gap (8.0f);
        item (clearButton, (float) clearButton.getWidth());
    }
    gap (8.0f);
    // The only item that grows, so the waveform takes all the width left over.
    row.items.add (juce::FlexItem (waveform).withHeight (h).withFlex (1.0f, 1.0f));
    gap (8.0f);
    item (matchButton, (float) matchButton.getWidth());
    // Together with the next gap this spans from 140 to 68 pixels before the right edge, and
    // getTrimArea() covers 124 to 68. A changed width to the right of it needs the same change
    // there.
    gap (64.0f); // the trim read-out lies in here
    gap (8.0f);
    item (closeDivider, 12.0f);
    gap (8.0f);
    item (closeButton, (float) pillHeight);

    // The lower bound of 0 keeps the size from going negative in a panel narrower than its two 12
    // pixel margins.
    row.performLayout (juce::Rectangle<int> (12, 0, juce::jmax (0, getWidth() - 24), juce::jmax (0, getHeight())));
}

//==============================================================================
void ReferencePanel::setHintManager (HintManager* manager)
{
    hintManager = manager;
    // Removed first so that calling this again does not register the panel twice.
    removeMouseListener (this);
    addMouseListener (this, true); // enter and exit of every child reach the panel
}

void ReferencePanel::mouseEnter (const juce::MouseEvent& e)
{
    if (hintManager == nullptr)
        return;

    const auto* c = e.eventComponent;
    const char* action = "CLICK";
    const char* description = "Reference trim  |  Drop a file to load";

    if (c == &waveform)
    {
        // Without a loaded file there is no loop to drag, so the hint offers browsing instead.
        action = analysis.ok ? "DRAG" : "CLICK";
        description = analysis.ok ? "Move loop  |  Edges resize  |  Click sets start" : "Browse for a reference file";
    }
    else if (c == &sidechainButton)  description = "Compare against the host sidechain";
    else if (c == &fileSourceButton) description = "Compare against a reference file";
    else if (c == &closeButton)      { action = "CLICK | KEY B"; description = "Hide the reference panel"; }
    else if (c == &fileButton)       description = "Open a reference file  |  Recent files";
    else if (c == &clearButton)      description = "Clear the reference file";
    else if (c == &matchButton)      description = "Match reference loudness to your mix";
    else if (c == &playButton)       description = "Roll the reference  |  R hears it";
    else                             action = "DRAG";

    hoverHint = hintManager->push (action, description, 20);
}

void ReferencePanel::mouseExit (const juce::MouseEvent&)
{
    hoverHint = HintManager::ScopedHint();
}

void ReferencePanel::mouseDown (const juce::MouseEvent& e)
{
    // The listener also brings in clicks on child components, whose coordinates are relative to
    // the child, so only the panel's own count.
    if (e.eventComponent != this)
        return;

    const auto trim = getTrimArea();
    if (e.x >= trim.getX() && e.x < trim.getRight() && e.y >= 0 && e.y < getHeight())
    {
        // The drag works from the trim and position at its start, so rounding errors do not add up
        // from one event to the next.
        trimAtDragStart = trimDb;
        trimDragStartY = e.position.y;
        trimDragging = true;
    }
}

void ReferencePanel::mouseDrag (const juce::MouseEvent& e)
{
    if (! trimDragging || e.eventComponent != this)
        return;

    // Halves round to even (the default rounding mode); upward raises the trim 0.1 dB per pixel.
    const auto n = (float) std::nearbyint (e.position.y - trimDragStartY);
    // 15 pixels up make n -15 and add 1.5 dB. Past the limit the distance still counts: from 11
    // dB, 30 pixels up stop at 12, and the pointer must come back more than 20 before the value
    // moves.
    setTrimDb (trimAtDragStart - n * 0.1f);
}

void ReferencePanel::mouseUp (const juce::MouseEvent& e)
{
    if (! trimDragging || e.eventComponent != this)
        return;

    trimDragging = false;
    // The player follows the trim during the drag, but the owner hears of it once, on release.
    if (onChange)
        onChange();
}
