/*
 * Checks how ZandrelAudioProcessor saves its state to a binary block and restores it. Helpers
 * build blobs by hand, a four-byte magic, a four-byte length, XML text and a closing zero, so that
 * a test can spoil one part and pass the result to setStateInformation. The outcome is read from
 * the parameters, the displayState tree, the bytes of a new save and stateGeneration, which goes
 * up by one for an accepted state and stays put for a refused one. Change messages arrive
 * asynchronously, so a test has to pump the message loop before it reads the change counter.
 */
#include "core/Parameters.h"
#include "core/PluginState.h"
#include "core/SharedStrings.h"
#include "core/ZandrelAudioProcessor.h"
#include "support/ParameterValues.h"
#include "support/PumpUntil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <random>

namespace
{
    // writeInt stores the low byte first, so this number lands in a blob as 56 43 32 21, which
    // reads as the text VC2!.
    constexpr juce::uint32 magic = 0x21324356;

    // A blob around the given text; the length field defaults to the text's byte count.
    juce::MemoryBlock makeBlob (const juce::String& text, std::optional<juce::uint32> lengthField = {},
                                juce::uint32 magicField = magic)
    {
        // The header takes 8 bytes and the closing zero 1, so a blob is the text's byte count plus
        // 9. The length field counts the text alone, without the zero. Another length or magic
        // changes just that field and leaves the text whole.
        juce::MemoryOutputStream out;
        out.writeInt ((int) magicField);
        out.writeInt ((int) lengthField.value_or ((juce::uint32) text.getNumBytesAsUTF8()));
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    juce::String stateText (const juce::String& children, const juce::String& rootAttributes = "version=\"1\"",
                            const juce::String& root = "PluginState")
    {
        // The arguments go into the markup unescaped, so callers can pass wrong attributes or a
        // wrong root on purpose. The same root name closes the element, which keeps the text well
        // formed when just the name is wrong.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + " " + rootAttributes + ">" + children
               + "</" + root + ">";
    }

    juce::String paramText (const char* id, const juce::String& value)
    {
        // value is not escaped: a quote, an ampersand or an opening angle bracket in it would
        // break the XML, and the test would exercise the parser in place of the parameter.
        return "<PARAM id=\"" + juce::String (id) + "\" value=\"" + value + "\"/>";
    }

    juce::MemoryBlock save (ZandrelAudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    // Counts deliveries, not sends: several sends made before the message loop runs can arrive as
    // one callback.
    struct ChangeCounter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    };

    // Keeps the notifications in order of arrival, so a test can tell which change came last. The
    // value is the normalised 0 to 1 one that JUCE passes to hosts, not the plain value.
    struct HostSpy : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            changes.add ({ index, value });
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        juce::Array<std::pair<int, float>> changes;
    };

    // Every view property with a value of its own type that differs from the default.
    juce::ValueTree makeFullDisplay()
    {
        juce::ValueTree d (DisplayIds::Display);
        d.setProperty (DisplayIds::channelMode, 2, nullptr);
        d.setProperty (DisplayIds::viewMode, 1, nullptr);
        d.setProperty (DisplayIds::vScale, 3, nullptr);
        d.setProperty (DisplayIds::timeDivision, 5, nullptr);
        d.setProperty (DisplayIds::timeOffset, 2.75, nullptr);
        d.setProperty (DisplayIds::spectralColoring, true, nullptr);
        d.setProperty (DisplayIds::primaryVisible, false, nullptr);
        d.setProperty (DisplayIds::secondaryVisible, false, nullptr);
        d.setProperty (DisplayIds::ghostVisible, false, nullptr);
        d.setProperty (DisplayIds::infinitePeak, true, nullptr);
        d.setProperty (DisplayIds::wtfFftIndex, 2, nullptr);
        d.setProperty (DisplayIds::wtfScrollSpeed, 3, nullptr);
        d.setProperty (DisplayIds::wtfReassign, false, nullptr);
        d.setProperty (DisplayIds::wtfColorScheme, 1, nullptr);
        d.setProperty (DisplayIds::fftOrder, 14, nullptr);
        d.setProperty (DisplayIds::overlapFactor, 8, nullptr);
        // 0.95f widened to double is 0.949999988079071, so the text form needs enough digits to
        // bring back this value and not a rounded 0.95.
        d.setProperty (DisplayIds::curveDecay, (double) 0.95f, nullptr);
        d.setProperty (DisplayIds::slope, -4.5, nullptr);
        d.setProperty (DisplayIds::smoothing, 3, nullptr);
        d.setProperty (DisplayIds::refPanelVisible, true, nullptr);
        // Quotes, angle brackets and the ampersand have to survive escaping in an XML attribute
        // and unescaping on the way back.
        d.setProperty (DisplayIds::refFilePath, "/music/ref \"mix\" <1> & more.wav", nullptr);
        d.setProperty (DisplayIds::refLoopStart, 12.5, nullptr);
        d.setProperty (DisplayIds::refLoopEnd, 31.25, nullptr);
        d.setProperty (DisplayIds::refMatchLoudness, false, nullptr);
        d.setProperty (DisplayIds::refTrimDb, -3.5, nullptr);
        d.setProperty (DisplayIds::refPlaying, true, nullptr);
        d.setProperty (DisplayIds::refSource, 1, nullptr);
        // Not one of the view properties: it shows that a name outside that list is carried along
        // too.
        d.setProperty ("presetName", "Mastering", nullptr);
        return d;
    }

    struct ParameterValue { const char* id; float value; };
    // testSignalEnable is left out on purpose: a restore sets it to 0, so with it on, the second
    // save in the byte comparison below would differ from the first.
    const ParameterValue nonDefaultValues[] = {
        { ParamIds::gain, -7.5f }, { ParamIds::dryWet, 42.0f }, { ParamIds::bypass, 1.0f },
        { ParamIds::outputPrimaryEnable, 0.0f }, { ParamIds::outputSecondaryEnable, 0.0f },
        { ParamIds::transientLength, 3.3f }, { ParamIds::testSignalType, 3.0f }, { ParamIds::testSignalFreq, 440.0f },
        { ParamIds::testSignalLevelDb, -24.5f }, { ParamIds::testSignalStereoMode, 5.0f },
        { ParamIds::testSignalSweepRate, 20.0f }, { ParamIds::testSignalDcOffset, 1.5f },
    };

    // changes is declared after processor and is destroyed first, so TearDown has to unregister it
    // while both still exist. Otherwise the broadcaster would be left with a pointer to a dead
    // listener.
    class PluginStateTest : public ::testing::Test
    {
    protected:
        void SetUp() override { processor.addChangeListener (&changes); }
        void TearDown() override { processor.removeChangeListener (&changes); }

        ZandrelAudioProcessor processor;
        ChangeCounter changes;
    };
}

TEST_F (PluginStateTest, BlobByteFormat)
{
    processor.displayState = makeFullDisplay();
    const auto blob = save (processor);
    const auto* bytes = static_cast<const juce::uint8*> (blob.getData());
    // Stops here on a short blob: the fixed offsets below would read past its end, and the
    // unsigned size minus 9 would wrap to a huge number.
    ASSERT_GT (blob.getSize(), 9u);

    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), magic);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    // JUCE's default text format: header, CRLF breaks, wrapped lines; same as the tree's own XML.
    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) blob.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PluginState version=\"1\">\r\n"));
    EXPECT_TRUE (text.contains ("\r\n  <Parameters>\r\n"));

    // Builds the tree the writer is expected to produce, parameters before display, and compares
    // the whole text, so child order, escaping and line breaks count as part of the format.
    juce::ValueTree expected (StateIds::PluginState);
    expected.setProperty (StateIds::version, 1, nullptr);
    expected.appendChild (processor.parameters.copyState(), nullptr);
    expected.appendChild (processor.displayState.createCopy(), nullptr);
    EXPECT_EQ (text, expected.createXml()->toString());

    // JUCE's own reader has to accept the blob as well, which ties the header layout to the one
    // getXmlFromBinary expects.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PluginState"));
    EXPECT_NE (xml->getChildByName ("Display"), nullptr);
}

TEST_F (PluginStateTest, WriterReplacesTheDestinationContent)
{
    juce::MemoryBlock block;
    // Starts with 100000 bytes of filler. Appending would make the block larger and overwriting in
    // place would leave its size as it is; both would fail the size check at the end.
    block.setSize (100000);
    block.fillWith (0xab);
    PluginState::writePluginState (processor.parameters, processor.displayState, block);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + 4),
               (juce::uint32) block.getSize() - 9);
    EXPECT_LT (block.getSize(), 100000u);
}

TEST_F (PluginStateTest, RoundTripOfEveryParameterAndDisplayProperty)
{
    for (const auto& p : nonDefaultValues)
        setParameter (processor.parameters, p.id, p.value);
    // Saved as on but expected back as 0, the one parameter here whose restored value differs from
    // the saved one.
    setParameter (processor.parameters, ParamIds::testSignalEnable, 1.0f);
    processor.displayState = makeFullDisplay();
    const auto blob = save (processor);

    // A fresh processor starts from the defaults, so a value that the restore skips shows up as a
    // mismatch. That is why the test values differ from the defaults.
    ZandrelAudioProcessor restored;
    restored.setStateInformation (blob.getData(), (int) blob.getSize());

    for (const auto& p : nonDefaultValues)
        EXPECT_TRUE (plainValueIs (restored.parameters, p.id, p.value));
    EXPECT_EQ (plainValue (restored.parameters, ParamIds::testSignalEnable), 0.0f);

    const auto expected = makeFullDisplay();
    ASSERT_TRUE (restored.displayState.hasType (DisplayIds::Display));
    // The 27 view properties and presetName make 28; a property added by the restore would fail
    // here.
    EXPECT_EQ (restored.displayState.getNumProperties(), 28);
    for (const auto& id : DisplayIds::viewProperties())
    {
        ASSERT_TRUE (restored.displayState.hasProperty (id)) << id.toString();
        // An XML attribute carries no type, so the int 2, the bool true and the double 2.75 come
        // back as the strings 2, 1 and 2.75. Both sides are therefore compared through toString.
        const auto& value = restored.displayState.getProperty (id);
        EXPECT_TRUE (value.isString()) << id.toString(); // every restored property is text
        EXPECT_EQ (value.toString(), expected.getProperty (id).toString()) << id.toString();
    }
    EXPECT_EQ (restored.displayState.getProperty ("presetName").toString(), "Mastering");
    EXPECT_EQ (DisplayIds::viewProperties().size(), 27);

    // Readers convert the text back: "0" reads false, numbers read as numbers.
    EXPECT_FALSE (restored.isPrimaryVisible());
    EXPECT_FALSE (restored.isSecondaryVisible());
    EXPECT_EQ ((int) restored.displayState.getProperty (DisplayIds::channelMode), 2);
    EXPECT_DOUBLE_EQ ((double) restored.displayState.getProperty (DisplayIds::curveDecay), 0.949999988079071);
}

TEST_F (PluginStateTest, SaveRestoreSaveGivesTheSameBytes)
{
    for (const auto& p : nonDefaultValues)
        setParameter (processor.parameters, p.id, p.value);
    auto display = makeFullDisplay();
    display.appendChild (juce::ValueTree ("Extra").setProperty ("note", "kept", nullptr), nullptr);
    processor.displayState = display;
    const auto first = save (processor);

    ZandrelAudioProcessor restored;
    restored.setStateInformation (first.getData(), (int) first.getSize());
    // The first save wrote ints, bools and doubles, this one writes the strings they came back as.
    // Equal bytes show that the change of type does not alter the saved form.
    const auto second = save (restored);
    EXPECT_EQ (first, second);

    // Unknown children and properties of the saved Display child survive until the editor stores.
    EXPECT_EQ (restored.displayState.getChildWithName ("Extra").getProperty ("note").toString(), "kept");
}

TEST_F (PluginStateTest, RejectedBlobsChangeNothing)
{
    const juce::String params = "<Parameters>" + paramText (ParamIds::gain, "-12") + "</Parameters>";
    const juce::String display = "<Display channelMode=\"3\"/>";
    const auto valid = stateText (params + display);

    struct Case { const char* name; juce::MemoryBlock blob; };
    // A right magic and a length of 16 with no text behind them.
    const juce::uint8 eightBytes[] = { 0x56, 0x43, 0x32, 0x21, 0x10, 0, 0, 0 };
    // The last entry has no blob yet: it is filled below through cases.back(), so it has to stay
    // last. In the truncated case the length covers half of the text, which cuts the XML off in
    // the middle.
    std::vector<Case> cases = {
        { "eight bytes", juce::MemoryBlock (eightBytes, sizeof (eightBytes)) },
        { "wrong magic", makeBlob (valid, {}, 0x21324357) },
        { "zero length", makeBlob (valid, 0u) },
        { "length with the top bit set", makeBlob (valid, 0x80000010u) },
        { "unparsable text", makeBlob ("<PluginState version=\"1\"><Parameters>") },
        { "plain text", makeBlob ("hello") },
        { "wrong root", makeBlob (stateText (params + display, "version=\"1\"", "Preset")) },
        { "version 2", makeBlob (stateText (params + display, "version=\"2\"")) },
        { "no version", makeBlob (stateText (params + display, "name=\"x\"")) },
        { "no parameter child", makeBlob (stateText (display)) },
        { "truncated length", makeBlob (valid, (juce::uint32) valid.getNumBytesAsUTF8() / 2) },
        { "malformed UTF-8", {} },
    };

    {
        // Lead bytes without their continuation bytes inside an attribute.
        const juce::String head = "<PluginState version=\"1\"><Parameters/><Display refFilePath=\"";
        const juce::String tail = "\"/></PluginState>";
        juce::MemoryOutputStream text;
        text << head;
        // 0xe1 announces a three-byte character, but another 0xe1 follows where a continuation
        // byte belongs. The markup around the run is complete, so the refusal has to come from the
        // encoding.
        for (int i = 0; i < 40; ++i)
            text.writeByte ((char) 0xe1);
        text << tail;
        juce::MemoryOutputStream blob;
        blob.writeInt ((int) magic);
        blob.writeInt ((int) text.getDataSize());
        blob.write (text.getData(), text.getDataSize());
        blob.writeByte (0);
        cases.back().blob = blob.getMemoryBlock();
    }

    // Gain 3 and mode 1 differ from the -12 and 3 inside the blobs, so a partly applied state
    // would show in the comparisons below.
    setParameter (processor.parameters, ParamIds::gain, 3.0f);
    processor.setChannelMode (1);
    const auto before = save (processor);
    // Copying a ValueTree copies a handle, and == asks whether two handles share one object. This
    // catches a tree replaced by an equal one; a property edited in place would show in the byte
    // comparison instead.
    const auto displayBefore = processor.displayState;

    for (const auto& c : cases)
    {
        processor.setStateInformation (c.blob.getData(), (int) c.blob.getSize());
        // Without the pump, a change message sent by mistake would still sit in the queue and the
        // counter would read 0.
        ASSERT_TRUE (pumpPendingMessages());
        EXPECT_EQ (processor.stateGeneration.load(), 0) << c.name;
        EXPECT_EQ (changes.count, 0) << c.name;
        EXPECT_EQ (processor.displayState, displayBefore) << c.name; // the very same tree object
        EXPECT_EQ (save (processor), before) << c.name;
    }

    // A null pointer with a positive size, then real text with a negative size: both have to leave
    // the generation at 0.
    processor.setStateInformation (nullptr, 100);
    processor.setStateInformation (valid.toRawUTF8(), -1);
    EXPECT_EQ (processor.stateGeneration.load(), 0);

    // The same text is accepted once the blob around it is right.
    const auto good = makeBlob (valid);
    processor.setStateInformation (good.getData(), (int) good.getSize());
    EXPECT_EQ (processor.stateGeneration.load(), 1);
    EXPECT_TRUE (plainValueIs (processor.parameters, ParamIds::gain, -12.0f));
}

TEST_F (PluginStateTest, ALengthBeyondTheDataReadsWhatIsThere)
{
    const auto text = stateText ("<Parameters>" + paramText (ParamIds::dryWet, "25") + "</Parameters>");
    // The field claims 1048576 bytes, far more than the blob holds. Too long a length is accepted
    // because the text is complete, whereas too short a one cuts the XML and is refused.
    const auto blob = makeBlob (text, 0x00100000u);
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (processor.stateGeneration.load(), 1);
    EXPECT_TRUE (plainValueIs (processor.parameters, ParamIds::dryWet, 25.0f));

    // Cut inside a multi-byte character at the very end: read safely, then refused.
    const juce::String cut = juce::String::fromUTF8 ("<PluginState version=\"1\"><Parameters/>\xc3\xa9");
    auto shortBlob = makeBlob (cut, 0x7fffffffu);
    // The last character is the two bytes c3 a9, so c3 alone remains while the length field still
    // claims 0x7fffffff. The generation of 1 checked below comes from the restore above.
    shortBlob.setSize (shortBlob.getSize() - 2); // drops the zero and the last byte of the character
    processor.setStateInformation (shortBlob.getData(), (int) shortBlob.getSize());
    EXPECT_EQ (processor.stateGeneration.load(), 1);
}

TEST_F (PluginStateTest, LegacyAndBothDisplayChildren)
{
    const juce::String params = "<Parameters/>";
    struct Case { const char* name; juce::String children; int expectedMode; };
    // With both children present, Display wins whichever comes first. They carry modes 3 and 1, so
    // the restored mode tells which one was read.
    const Case cases[] = {
        { "legacy only", params + "<DisplaySettings channelMode=\"2\" legacyOnly=\"1\"/>", 2 },
        { "both, modern first", params + "<Display channelMode=\"3\"/><DisplaySettings channelMode=\"1\"/>", 3 },
        { "both, legacy first", params + "<DisplaySettings channelMode=\"1\"/><Display channelMode=\"3\"/>", 3 },
    };

    for (const auto& c : cases)
    {
        ZandrelAudioProcessor p;
        const auto blob = makeBlob (stateText (c.children));
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (p.stateGeneration.load(), 1) << c.name;
        EXPECT_TRUE (p.displayState.hasType (DisplayIds::Display)) << c.name;
        EXPECT_EQ ((int) p.displayState.getProperty (DisplayIds::channelMode), c.expectedMode) << c.name;
    }
}

TEST_F (PluginStateTest, ALegacyRestoreDoesNotHideLaterModernStates)
{
    const auto legacy = makeBlob (stateText ("<Parameters/><DisplaySettings channelMode=\"2\"/>"));
    processor.setStateInformation (legacy.getData(), (int) legacy.getSize());
    // The steps below build on this: a tree still typed DisplaySettings would be saved under that
    // name.
    ASSERT_TRUE (processor.displayState.hasType (DisplayIds::Display));

    // A save writes the modern child, and a later modern state is found.
    const auto saved = save (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_NE (xml->getChildByName ("Display"), nullptr);
    EXPECT_EQ (xml->getChildByName ("DisplaySettings"), nullptr);

    const auto modern = makeBlob (stateText ("<Parameters/><Display channelMode=\"1\"/>"));
    processor.setStateInformation (modern.getData(), (int) modern.getSize());
    EXPECT_EQ ((int) processor.displayState.getProperty (DisplayIds::channelMode), 1);
    EXPECT_EQ (processor.stateGeneration.load(), 2);
}

TEST_F (PluginStateTest, ARestoreWithoutDisplayKeepsTheTreeButStillSignals)
{
    // Mode 3 is set first so that the kept tree can be told from a new one without that setting.
    processor.setChannelMode (3);
    const auto tree = processor.displayState;
    const auto blob = makeBlob (stateText ("<Parameters>" + paramText (ParamIds::gain, "-6") + "</Parameters>"));

    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_TRUE (plainValueIs (processor.parameters, ParamIds::gain, -6.0f));
    EXPECT_EQ (processor.displayState, tree);
    EXPECT_EQ ((int) processor.displayState.getProperty (DisplayIds::channelMode), 3);
    EXPECT_EQ (processor.stateGeneration.load(), 1);

    EXPECT_EQ (changes.count, 0); // asynchronous: delivered on the message loop
    ASSERT_TRUE (pumpUntil ([this] { return changes.count > 0; }));
    // pumpUntil stops at the first callback. Draining the queue after it would bring in a second
    // one, so the count below shows that one restore causes one callback.
    ASSERT_TRUE (pumpPendingMessages());
    EXPECT_EQ (changes.count, 1);
}

TEST_F (PluginStateTest, ARestoredStateNeverLeavesTheTestSignalOn)
{
    setParameter (processor.parameters, ParamIds::testSignalEnable, 1.0f);
    const auto blob = save (processor);

    ZandrelAudioProcessor restored;
    HostSpy host;
    restored.addListener (&host);
    restored.setStateInformation (blob.getData(), (int) blob.getSize());
    // host is declared after restored and is destroyed first, so it has to be unregistered here.
    restored.removeListener (&host);

    EXPECT_EQ (plainValue (restored.parameters, ParamIds::testSignalEnable), 0.0f);
    auto* enable = restored.parameters.getParameter (ParamIds::testSignalEnable);
    ASSERT_FALSE (host.changes.isEmpty());
    // Order matters here: the last notification has to be the test signal going to 0, so that no
    // later step of the restore turns it on again.
    EXPECT_EQ (host.changes.getLast().first, enable->getParameterIndex());
    EXPECT_EQ (host.changes.getLast().second, 0.0f);
}

TEST_F (PluginStateTest, RestoredValuesStayFiniteAndInRange)
{
    struct Case { juce::String text; float expectedGain; };
    // Gain runs from -60 to 12, so 1e30 and 100 end at 12 and -1e30 at -60, while -9.5 lies inside
    // and is kept.
    const Case cases[] = {
        { "nan", 0.0f }, { "NaN", 0.0f }, { "inf", 0.0f }, { "-inf", 0.0f }, // the default
        { "1e30", 12.0f }, { "-1e30", -60.0f }, { "100", 12.0f }, { "-9.5", -9.5f },
        { "abc", 0.0f }, { "", 0.0f },
    };

    for (const auto& c : cases)
    {
        ZandrelAudioProcessor p;
        // -20 is none of the expected gains, so a parameter that the restore left alone would fail
        // the check.
        setParameter (p.parameters, ParamIds::gain, -20.0f);
        juce::String children = "<Parameters>" + paramText (ParamIds::gain, c.text);
        for (const char* id : { ParamIds::dryWet, ParamIds::transientLength, ParamIds::testSignalType,
                                ParamIds::testSignalFreq, ParamIds::testSignalDcOffset, ParamIds::bypass })
            children += paramText (id, c.text);
        const auto blob = makeBlob (stateText (children + "</Parameters>"));
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        ASSERT_EQ (p.stateGeneration.load(), 1) << c.text;

        EXPECT_TRUE (plainValueIs (p.parameters, ParamIds::gain, c.expectedGain)) << c.text;
        // Goes through all parameters of the processor, also those the blob does not name, and
        // checks both the plain and the normalised value.
        for (auto* parameter : p.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ASSERT_NE (ranged, nullptr);
            const auto& range = ranged->getNormalisableRange();
            const float value = plainValue (p.parameters, ranged->paramID.toRawUTF8());
            EXPECT_TRUE (std::isfinite (value)) << c.text << " " << ranged->paramID;
            EXPECT_GE (value, range.start) << c.text << " " << ranged->paramID;
            EXPECT_LE (value, range.end) << c.text << " " << ranged->paramID;
            EXPECT_TRUE (std::isfinite (ranged->getValue())) << c.text << " " << ranged->paramID;
        }
    }
}

TEST_F (PluginStateTest, RepeatedAttributesApplyAndSaveTheFirst)
{
    // Hand-edited or foreign states can repeat an attribute; what is applied must be what is saved.
    const auto blob = makeBlob (stateText ("<Parameters><PARAM id=\"gain\" value=\"-7\" value=\"20\"/></Parameters>"
                                           "<Display viewMode=\"1\" viewMode=\"0\"/>"));
    // Each element repeats an attribute with a different value, -7 then 20 and 1 then 0, so the
    // result shows which one was taken.
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    ASSERT_EQ (processor.stateGeneration.load(), 1);
    EXPECT_TRUE (plainValueIs (processor.parameters, ParamIds::gain, -7.0f));
    EXPECT_EQ (processor.displayState.getProperty (DisplayIds::viewMode).toString(), "1");

    const auto first = save (processor);
    EXPECT_FALSE (first.toString().contains ("\"20")) << first.toString();
    // Feeds the saved state back: the gain has to stay at -7 and the next save has to give the
    // same bytes.
    processor.setStateInformation (first.getData(), (int) first.getSize());
    EXPECT_TRUE (plainValueIs (processor.parameters, ParamIds::gain, -7.0f));
    EXPECT_EQ (save (processor), first);
}

TEST_F (PluginStateTest, MalformedUtf8IsRefusedWithoutReadingPastTheText)
{
    // Cut-off multi-byte sequences inside an attribute, at the very end of the text.
    const auto before = save (processor);
    // 0xff cannot start a character. The other three tails each lack their last byte, such as e2
    // 82 from a three-byte character.
    for (const char* tail : { "\xff", "\xe2\x82", "\xf0\x9f\x98", "\xc3" })
    {
        juce::MemoryOutputStream text;
        // The 14 characters dropped are the closing PluginState tag, which leaves the root open so
        // that the Display element can follow inside it.
        text << stateText ("<Parameters/>").dropLastCharacters (14) << "<Display viewMode=\"";
        text.write (tail, std::strlen (tail));
        juce::MemoryOutputStream out;
        out.writeInt ((int) magic);
        out.writeInt ((int) text.getDataSize());
        // No closing zero is written after this, so the size passed on ends right at the cut-off
        // character.
        out.write (text.getData(), text.getDataSize());
        processor.setStateInformation (out.getData(), (int) out.getDataSize());
    }
    EXPECT_EQ (processor.stateGeneration.load(), 0);
    EXPECT_EQ (save (processor), before);
}

TEST_F (PluginStateTest, RandomBytesLeaveTheStateAsItWas)
{
    const auto before = save (processor);
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random (1234);
    juce::MemoryBlock noise (512);
    for (int round = 0; round < 200; ++round)
    {
        auto* bytes = static_cast<juce::uint8*> (noise.getData());
        for (size_t i = 0; i < noise.getSize(); ++i)
            bytes[i] = (juce::uint8) random();
        if (round % 2 == 0)
            std::memcpy (bytes, "VC2!", 4); // past the magic check
        // The size lies between 0 and 511, so a call can be shorter than the 8-byte header or end
        // anywhere in the noise.
        processor.setStateInformation (noise.getData(), (int) (random() % noise.getSize()));
    }
    EXPECT_EQ (processor.stateGeneration.load(), 0);
    EXPECT_EQ (save (processor), before);
}

TEST_F (PluginStateTest, ChannelDisplayStateKeepsModeAndVisibilityInTheTree)
{
    struct Case { int mode; int stored; };
    for (const auto& c : { Case { 0, 0 }, Case { 1, 1 }, Case { 2, 2 }, Case { 3, 3 }, Case { 4, 0 },
                           Case { -1, 0 }, Case { 99, 0 } })
    {
        // Modes 0 to 3 are stored as given, while 4, -1 and 99 are stored as 0. The setter writes
        // an int, unlike a restore, which leaves text.
        processor.setChannelMode (c.mode);
        const auto& value = processor.displayState.getProperty (DisplayIds::channelMode);
        EXPECT_TRUE (value.isInt()) << c.mode;
        EXPECT_EQ ((int) value, c.stored) << c.mode;
    }

    EXPECT_TRUE (processor.isPrimaryVisible());   // absent reads true
    EXPECT_TRUE (processor.isSecondaryVisible());
    processor.setPrimaryVisible (false);
    EXPECT_FALSE (processor.isPrimaryVisible());
    EXPECT_TRUE (processor.isSecondaryVisible());
    processor.setSecondaryVisible (false);
    EXPECT_FALSE (processor.isSecondaryVisible());
    EXPECT_TRUE (processor.displayState.getProperty (DisplayIds::primaryVisible).isBool());

    // Restored text reads the same way.
    processor.displayState.setProperty (DisplayIds::primaryVisible, "1", nullptr);
    processor.displayState.setProperty (DisplayIds::secondaryVisible, "0", nullptr);
    EXPECT_TRUE (processor.isPrimaryVisible());
    EXPECT_FALSE (processor.isSecondaryVisible());
    EXPECT_EQ (processor.stateGeneration.load(), 0); // none of this moves the generation
}
