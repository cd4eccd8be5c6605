#pragma once

// The real editor that the state and preset fuzzers apply what they load to: made once per
// process, headless, on a processor of its own, in a private HOME.
#include "core/SharedStrings.h"
#include "core/ZandrelAudioProcessor.h"
#include "editor/DisplayStateBinder.h"
#include "editor/ZandrelAudioProcessorEditor.h"
#include "support/EditorAccess.h"
#include "support/PumpUntil.h"
#include "support/TestHome.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace FuzzEditor
{
    inline void require (bool condition)
    {
        if (! condition)
            __builtin_trap();
    }

    struct Harness
    {
        Harness()
        {
            // Headless whatever the environment: without DISPLAY, JUCE would open ":0".
            ::setenv ("DISPLAY", ":65535", 1);
            juce::initialiseJuce_GUI();
            juce::Desktop::getInstance(); // its child process is started before any thread is
            processor = std::make_unique<ZandrelAudioProcessor>();
            editor.reset (dynamic_cast<ZandrelAudioProcessorEditor*> (processor->createEditorIfNeeded()));
            require (editor != nullptr);
        }

        ~Harness()
        {
            editor.reset();
            processor.reset();
            juce::shutdownJuce_GUI();
        }

        /** Lets the asynchronous part of an apply run: the restored state's change message and
            whatever the reference panel's timer picks up from a load, within a bound. */
        void settle()
        {
            require (pumpPendingMessages (2000));
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }

        /** Every parameter finite and inside its range. */
        void checkParameters() const
        {
            for (auto* parameter : processor->getParameters())
            {
                auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
                require (ranged != nullptr);
                const auto& range = ranged->getNormalisableRange();
                const float plain = processor->parameters.getRawParameterValue (ranged->paramID)->load();
                require (std::isfinite (plain) && plain >= range.start && plain <= range.end);
                require (std::isfinite (ranged->getValue()));
            }
        }

        /** The screen: every view property the editor shows is finite and in its range. */
        void checkShown()
        {
            namespace Ids = DisplayIds;
            require (EditorAccess::lastStateGeneration (*editor) == processor->stateGeneration.load());
            const auto t = EditorAccess::displayStateBinder (*editor).captureDisplayState (static_cast<int> (editor->getViewMode()));

            const auto in = [&t] (const juce::Identifier& id, double lowest, double highest)
            {
                const auto& v = t.getProperty (id);
                require (! v.isVoid());
                const auto d = (double) v;
                require (std::isfinite (d) && d >= lowest && d <= highest);
            };
            constexpr double anyFinite = 1.0e300;
            in (Ids::channelMode, 0, 3);
            in (Ids::viewMode, 0, 2);
            in (Ids::vScale, 0, 4);
            in (Ids::timeDivision, 0, 7);
            in (Ids::timeOffset, -anyFinite, anyFinite);
            in (Ids::wtfFftIndex, 0, 2);
            in (Ids::wtfScrollSpeed, 0, 3);
            in (Ids::wtfColorScheme, 0, 3);
            in (Ids::fftOrder, 8, 16);
            in (Ids::overlapFactor, 2, 64);
            require (juce::isPowerOfTwo ((int) t.getProperty (Ids::overlapFactor)));
            in (Ids::curveDecay, 0, 1);
            in (Ids::slope, -9, 9);
            in (Ids::smoothing, 0, 3);
            in (Ids::refLoopStart, 0, DisplayStateBinder::maxLoopStartSeconds);
            in (Ids::refLoopEnd, (double) t.getProperty (Ids::refLoopStart), anyFinite);
            in (Ids::refTrimDb, -12, 12);
            in (Ids::refSource, 0, 1);
        }

        TestHome home; // no real settings file, preset or reference list is touched
        std::unique_ptr<ZandrelAudioProcessor> processor;
        std::unique_ptr<ZandrelAudioProcessorEditor> editor;
    };

    /** Made on first use; deleted at exit, JUCE last. */
    inline Harness& harness()
    {
        // Thread-local, not static: at exit, objects of the thread go before any static one, so
        // JUCE's statics (its list of objects deleted at shutdown among them) are still there for
        // the shutdown, and the settings' per-thread handle, made before this object, is still
        // there for the editor's last save.
        thread_local Harness h;
        return h;
    }
}

// Each fuzzer includes this header once and defines LLVMFuzzerTestOneInput.
extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    (void) FuzzEditor::harness(); // JUCE, the processor and the editor stay for the whole run
    return 0;
}
