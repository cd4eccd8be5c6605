/*
 * Reads and stores single settings through short accesses: open() takes the lock and loads the
 * file, the function tests the handle and reads or sets its keys, and the handle's destructor
 * saves any change and releases the lock. Scales and levels are checked after reading, since the
 * file may hold any text. The keyboard-shortcut switch alone is also kept in memory, in an atomic
 * that its getter fills, its setter updates and a separate call clears.
 */
#include "AppSettings.h"

#include <atomic>
#include <cmath>
#include <limits>

namespace AppSettings
{
namespace
{
    // -1 while unknown, else 0 or 1; the only settings value kept between accesses.
    std::atomic<int> keyboardShortcutsCache { -1 };

    bool readBool (const char* key, bool fallback)
    {
        // The handle lives until the function returns, so the value is taken while the lock is
        // still held.
        auto settings = open();
        return settings ? settings->getBoolValue (key, fallback) : fallback;
    }

    // An absent key and a missing file both give empty text; callers cannot tell them apart.
    juce::String readText (const char* key)
    {
        auto settings = open();
        return settings ? settings->getValue (key) : juce::String();
    }

    // Floats are widened to double before they are stored.
    void store (const juce::String& key, const juce::var& value)
    {
        // The write happens when this handle is destroyed, so its failure is not reported to the
        // caller.
        auto settings = open();
        if (settings)
            settings->setValue (key, value);
    }

    // A double beyond the float range narrows to infinity (and so counts as not finite).
    float narrow (double v) noexcept
    {
        // Converting a double outside the float range is undefined in C++, so the infinities are
        // picked by hand: 1e39 becomes +infinity, which the callers' finite test then refuses. A
        // NaN passes through the plain cast and stays a NaN.
        constexpr auto maxFloat = static_cast<double> (std::numeric_limits<float>::max());
        if (std::isfinite (v) && std::abs (v) > maxFloat)
            return v > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
        return static_cast<float> (v);
    }
}

juce::String Keys::keyRemap (int commandIndex)
{
    return keyRemapPrefix + juce::String (commandIndex);
}

//==============================================================================
bool getAnalyticsConsent() { return readBool (Keys::analyticsConsent, false); }
void setAnalyticsConsent (bool consent) { store (Keys::analyticsConsent, consent); }

juce::String getAnalyticsClientId() { return readText (Keys::analyticsClientId); }
void setAnalyticsClientId (const juce::String& clientId) { store (Keys::analyticsClientId, clientId); }

juce::String getLastUpdateCheckDate() { return readText (Keys::lastUpdateCheckDate); }
juce::String getLatestKnownVersion() { return readText (Keys::latestKnownVersion); }

void setUpdateCheckResult (const juce::String& date, const juce::String& version)
{
    // One access covers both keys. Two separate stores would leave a moment when the file holds
    // the new date beside the old version.
    auto settings = open();
    if (! settings)
        return;

    settings->setValue (Keys::lastUpdateCheckDate, date);
    settings->setValue (Keys::latestKnownVersion, version);
}

//==============================================================================
void setUiTheme (int theme) { store (Keys::uiTheme, theme); }
void setTextScale (float scale) { store (Keys::textScale, static_cast<double> (scale)); }

float getTextScale (float fallback)
{
    auto settings = open();
    if (! settings || ! settings->containsKey (Keys::textScale))
        return fallback;

    const auto v = static_cast<float> (settings->getDoubleValue (Keys::textScale, static_cast<double> (fallback)));
    // Text that is not a number reads as 0, so it ends at the fallback here as well.
    return (std::isfinite (v) && v > 0.0f) ? v : fallback;
}

float getDisplayBrightness (float fallback)
{
    auto settings = open();
    if (! settings || ! settings->containsKey (Keys::displayBrightness))
        return fallback;

    const auto v = static_cast<float> (settings->getDoubleValue (Keys::displayBrightness, static_cast<double> (fallback)));
    return std::isfinite (v) ? v : fallback; // a NaN would reach every trace colour
}

float getUiScale (float fallback)
{
    auto settings = open();
    if (! settings)
        return fallback;

    const auto v = settings->getDoubleValue (Keys::uiScale, static_cast<double> (fallback));
    if (! std::isfinite (v) || v <= 0.0)
        return fallback;

    // Clamped as a double, before narrowing, so a huge stored value cannot overflow the float: 0.3
    // gives 0.5 and 1e300 gives 2. Zero and negative values were turned away above rather than
    // raised to 0.5.
    return static_cast<float> (juce::jlimit (0.5, 2.0, v));
}

void setUiScale (float scale) { store (Keys::uiScale, static_cast<double> (scale)); }
void setDisplayBrightness (float brightness) { store (Keys::displayBrightness, static_cast<double> (brightness)); }

bool getSplitView() { return readBool (Keys::splitView, false); }
void setSplitView (bool on) { store (Keys::splitView, on); }
void setSplitSpectrum (bool on) { store (Keys::splitSpectrum, on); }
bool getScopeDbCursor() { return readBool (Keys::scopeDbCursor, true); }
void setScopeDbCursor (bool on) { store (Keys::scopeDbCursor, on); }
bool getBandHints() { return readBool (Keys::bandHints, true); }
void setBandHints (bool on) { store (Keys::bandHints, on); }
bool getPianoKeyboard() { return readBool (Keys::pianoKeyboard, false); }
void setPianoKeyboard (bool on) { store (Keys::pianoKeyboard, on); }
bool getHighDpiSpectrum() { return readBool (Keys::highDpiSpectrum, true); }
void setHighDpiSpectrum (bool on) { store (Keys::highDpiSpectrum, on); }
bool getSoftwareRenderer() { return readBool (Keys::softwareRenderer, false); }
void setSoftwareRenderer (bool on) { store (Keys::softwareRenderer, on); }

//==============================================================================
bool getKeyboardShortcutsEnabled()
{
    // The usual path once the value is known: no lock and no file load, which matters for a call
    // made on every key event.
    const auto cached = keyboardShortcutsCache.load();
    if (cached >= 0)
        return cached != 0;

    auto settings = open();
    if (! settings || ! settings->containsKey (Keys::keyboardShortcutsEnabled))
        return true; // not cached: the file is asked again next time

    const bool enabled = settings->getBoolValue (Keys::keyboardShortcutsEnabled, true);
    // Stored while the handle still holds the lock. The setter does the same, so an older value
    // read here cannot overwrite a newer one it has cached.
    keyboardShortcutsCache.store (enabled ? 1 : 0);
    return enabled;
}

void setKeyboardShortcutsEnabled (bool enabled)
{
    auto settings = open();
    if (! settings)
        return;

    settings->setValue (Keys::keyboardShortcutsEnabled, enabled);
    // Saved at once instead of on release, so the write is tried before the cache changes. The
    // cache takes the new value whatever the result, and the switch then holds for this process.
    settings.save();
    keyboardShortcutsCache.store (enabled ? 1 : 0);
}

void forgetKeyboardShortcutsCache()
{
    keyboardShortcutsCache.store (-1);
}

//==============================================================================
void loadKeyRemaps (int (&codes)[numKeyCommands])
{
    // Must outlive the call below, which reads through a reference to this handle's file.
    auto settings = open();
    if (settings)
        loadKeyRemaps (*settings.get(), codes);
}

void loadKeyRemaps (const juce::PropertySet& stored, int (&codes)[numKeyCommands])
{
    for (int n = 0; n < numKeyCommands; ++n)
    {
        const auto key = Keys::keyRemap (n);
        if (! stored.containsKey (key))
            continue;

        // Commands without a key keep the built-in code already in the array. A stored 113 ('q')
        // becomes 81 ('Q'), the form in which codes are compared.
        codes[n] = normaliseKeyCode (stored.getIntValue (key, codes[n]));
    }
}

void saveKeyRemaps (const int (&codes)[numKeyCommands])
{
    auto settings = open();
    if (! settings)
        return;

    // Codes are written as given and normalised only on loading. Every command gets a key, even
    // one still on its built-in code, so later loads replace the whole array.
    for (int n = 0; n < numKeyCommands; ++n)
        settings->setValue (Keys::keyRemap (n), codes[n]);
}

//==============================================================================
EditorSize getEditorSize()
{
    EditorSize size;
    auto settings = open();
    if (settings)
    {
        // Each side falls back by itself: a file with only a width of 1400 gives 1400 x 600.
        size.width = settings->getIntValue (Keys::editorWidth, size.width);
        size.height = settings->getIntValue (Keys::editorHeight, size.height);
    }
    return size;
}

// The default width applies only when the file is open and the key absent. Without a file neither
// argument is touched, so the caller must initialise both.
void getMeteringPanelState (int& width, bool& visible, int defaultWidth)
{
    auto settings = open();
    if (! settings)
        return;

    width = settings->getIntValue (Keys::meteringPanelW, defaultWidth);
    visible = settings->getBoolValue (Keys::meteringVisible, false);
}

bool getLufsVisible() { return readBool (Keys::lufsVisible, false); }

void getLufsScaleRange (float& minLufs, float& maxLufs)
{
    auto settings = open();
    // Half a pair could turn the range round: a stored minimum of 5 beside the caller's maximum of
    // 2, for example.
    if (! settings || ! settings->containsKey (Keys::lufsScaleMin) || ! settings->containsKey (Keys::lufsScaleMax))
        return;

    const auto lo = narrow (settings->getDoubleValue (Keys::lufsScaleMin, static_cast<double> (minLufs)));
    const auto hi = narrow (settings->getDoubleValue (Keys::lufsScaleMax, static_cast<double> (maxLufs)));

    // Tested on local copies, so the arguments change together or not at all. Equal ends are
    // refused too, as they would leave a range of no height.
    if (! std::isfinite (lo) || ! std::isfinite (hi) || ! (lo < hi))
        return;

    minLufs = lo;
    maxLufs = hi;
}

void getLufsTarget (float& target)
{
    auto settings = open();
    if (! settings || ! settings->containsKey (Keys::lufsTarget))
        return;

    const auto v = narrow (settings->getDoubleValue (Keys::lufsTarget, static_cast<double> (target)));
    if (std::isfinite (v))
        target = v;
}

void setLufsTarget (float target) { store (Keys::lufsTarget, static_cast<double> (target)); }

bool getLufsResetOnPlay() { return readBool (Keys::lufsResetOnPlay, false); }

int getGoniometerMode()
{
    auto settings = open();
    const auto mode = settings ? settings->getIntValue (Keys::goniometerMode, 0) : 0;
    return (mode == 0 || mode == 1) ? mode : 0;
}

juce::StringArray getRecentReferenceFiles()
{
    const auto text = readText (Keys::refRecentFiles);
    juce::StringArray files;
    if (text.isEmpty())
        return files;

    // With no quote characters given, a quotation mark in a path is an ordinary character and only
    // line breaks separate entries.
    files.addTokens (text, "\n", {});
    // Runs backwards so that a removal does not shift entries still to be visited. Trimming serves
    // only the test; the entries kept retain their spaces and order.
    for (int i = files.size(); --i >= 0;)
        if (files[i].trim().isEmpty())
            files.remove (i);
    return files;
}

juce::String getCurveDrawOrder() { return readText (Keys::curveDrawOrder); }
}
