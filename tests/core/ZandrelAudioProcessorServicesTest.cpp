/*
 * Checks when the processor talks to its analytics and update services, with a loopback server
 * standing in for both endpoints. Consent and the last update check live in the static
 * AppSettings, so the tests set them before they build a processor, whose construction starts the
 * requests. Progress is followed by waiting for a number of requests, not by sleeping. The server
 * belongs to the fixture and so outlives the processor in each test body.
 */
#include "core/ZandrelAudioProcessor.h"
#include "services/AppSettings.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
    using Clock = std::chrono::steady_clock;

    long long millisecondsSince (Clock::time_point start)
    {
        return std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start).count();
    }

    class ProcessorServicesTest : public ::testing::Test
    {
    protected:
        // Both services point at the same server under different paths, so a recorded path tells
        // which service sent the request.
        std::unique_ptr<ZandrelAudioProcessor> makeProcessor()
        {
            return std::make_unique<ZandrelAudioProcessor> (
                AnalyticsManager::Config { server.url ("/mp/collect"), "G-ABCDE12345", "Ab3dEf6hIj9kLm2oPq5sTu" },
                UpdateChecker::Config { server.url ("/plugins/zandrel/version.json") });
        }

        LoopbackHttpServer server;
    };

    TEST_F (ProcessorServicesTest, ConstructionDoesNotWaitAndDestructionCancelsBothRequests)
    {
        // This must be set before the processor exists, because its constructor already starts the
        // requests.
        server.setBehaviour (LoopbackHttpServer::hang());
        AppSettings::setAnalyticsConsent (true);

        const auto constructed = Clock::now();
        auto processor = makeProcessor();
        const auto constructionMs = millisecondsSince (constructed);

        // The server never answers, so both requests still being open proves the constructor
        // returned without waiting for either.
        ASSERT_TRUE (server.waitForRequests (2));
        juce::StringArray paths;
        for (const auto& r : server.getRequests())
            paths.add (r.path);
        // The two requests come from separate threads and can arrive in either order; sorting
        // makes the comparison independent of that.
        paths.sort (false);
        EXPECT_EQ (paths, juce::StringArray ({ "/mp/collect", "/plugins/zandrel/version.json" }));

        const auto destroyed = Clock::now();
        processor.reset();
        const auto destructionMs = millisecondsSince (destroyed);

        // Each thread may take its 2000 ms shutdown wait; the clients' own 5000 ms time-out would be later.
        EXPECT_LT (destructionMs, 4000);
        EXPECT_TRUE (server.waitForClientHangUps (2));
        // A check cancelled before its answer must not record a version.
        EXPECT_TRUE (AppSettings::getLatestKnownVersion().isEmpty());
        RecordProperty ("constructionMs", std::to_string (constructionMs));
        RecordProperty ("destructionMs", std::to_string (destructionMs));
    }

    TEST_F (ProcessorServicesTest, CreateEditorQueuesEditorOpened)
    {
        AppSettings::setAnalyticsConsent (true);
        // Storing today as the day of the last check keeps the update request from being sent. The
        // analytics requests are then the only ones, and index 1 below is the second event.
        AppSettings::setUpdateCheckResult (UpdateChecker::getTodayString(), {});
        auto processor = makeProcessor();
        ASSERT_TRUE (server.waitForRequests (1)); // "plugin_loaded"

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        ASSERT_TRUE (server.waitForRequests (2));
        // JUCE requires an editor to be deleted before its processor.
        editor.reset();

        const auto body = juce::JSON::parse (juce::String (server.getRequests()[1].body));
        EXPECT_EQ (body["events"][0]["name"].toString(), "editor_opened");
        EXPECT_EQ (server.getConnectionCount(), 2) << "a check already made today is not repeated";
    }
}
