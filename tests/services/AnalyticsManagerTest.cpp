/*
 * Runs AnalyticsManager against an HTTP server on the loopback interface and judges it by the
 * connections and requests the server recorded. A manager built with consent and a complete
 * configuration queues "plugin_loaded" by itself, so consent is set before construction and
 * request counts include that event. Its thread sends one event per request, in order. Tests use
 * this to swap the server's behaviour once an earlier request has arrived, and to send a marker
 * event that proves nothing came before it. Destroying the manager cancels the request in flight
 * and drops the queue, so tests wait for the expected requests before the scope ends.
 */
#include "services/AnalyticsManager.h"
#include "services/AppSettings.h"
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <regex>

namespace
{
    // Both constants consist of characters that need no escaping in a URL, so the received query
    // can be compared with them directly. Escaping has a test of its own.
    constexpr const char* measurementId = "G-ABCDE12345";
    constexpr const char* apiSecret = "Ab6iPh6wLk9hGv1yNb4fKi";

    using Event = AnalyticsManager::Event;

    Event makeEvent (const char* name, std::initializer_list<std::pair<const char*, const char*>> params = {})
    {
        Event e { name, {} };
        for (const auto& p : params)
            e.params.set (p.first, p.second);
        return e;
    }

    juce::var parseBody (const LoopbackHttpServer::Request& r)
    {
        // The length is passed explicitly, so the body needs no terminating zero. Text that is not
        // JSON gives a void var, and looking up members in that gives void again, so a bad body
        // shows up as a failed comparison.
        return juce::JSON::parse (juce::String::fromUTF8 (r.body.data(), static_cast<int> (r.body.size())));
    }

    // Lists the names in the order they were received, so comparing the result checks the order as
    // well as the set of members. A value that is not an object gives an empty list.
    juce::StringArray memberNames (const juce::var& object)
    {
        juce::StringArray names;
        if (auto* o = object.getDynamicObject())
            for (const auto& p : o->getProperties())
                names.add (p.name.toString());
        return names;
    }

    juce::var firstEvent (const LoopbackHttpServer::Request& r)
    {
        const auto events = parseBody (r)["events"];
        // Insists on exactly one event: an empty or batched array gives a void var, whose name is
        // empty and matches no expected name.
        return events.isArray() && events.size() == 1 ? events[0] : juce::var();
    }

    juce::String eventName (const LoopbackHttpServer::Request& r)
    {
        return firstEvent (r)["name"].toString();
    }

    bool looksLikeClientId (const juce::String& id)
    {
        // 32 lower-case hex digits of a version-4 UUID.
        static const std::regex form ("^[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}$");
        return std::regex_match (id.toStdString(), form);
    }

    // "preset_saved" named "group:index", so that the sender and the order can be read back.
    Event taggedEvent (int group, int index)
    {
        // The temporary string lives until the end of this statement, so the raw pointer stays
        // valid while makeEvent() reads it.
        return makeEvent ("preset_saved", { { "name", (juce::String (group) + ":" + juce::String (index)).toRawUTF8() } });
    }

    // The indices of the tagged events that arrived, per group, in the order received.
    std::vector<std::vector<int>> taggedIndicesByGroup (const LoopbackHttpServer& server, int groups)
    {
        std::vector<std::vector<int>> indices (static_cast<size_t> (groups));
        for (const auto& r : server.getRequests())
        {
            const auto event = firstEvent (r);
            // Passes over the "plugin_loaded" that a manager sends on its own.
            if (event["name"].toString() != "preset_saved")
                continue;
            const auto name = event["params"]["name"].toString();
            // "3:12" is read as group 3, index 12.
            const int group = name.upToFirstOccurrenceOf (":", false, false).getIntValue();
            EXPECT_TRUE (group >= 0 && group < groups) << name;
            // The expectation above reports a bad group but does not stop the loop, so this check
            // keeps the index inside the vector.
            if (group >= 0 && group < groups)
                indices[static_cast<size_t> (group)].push_back (name.fromFirstOccurrenceOf (":", false, false).getIntValue());
        }
        return indices;
    }

    // Gives 0 to count - 1, the order in which tagged events are queued. A count of 0 gives an
    // empty list, which matches a group from which nothing arrived.
    std::vector<int> firstIndices (int count)
    {
        std::vector<int> v (static_cast<size_t> (count));
        std::iota (v.begin(), v.end(), 0);
        return v;
    }

    class AnalyticsManagerTest : public ::testing::Test
    {
    protected:
        AnalyticsManager::Config config() const
        {
            return { server.url ("/mp/collect"), measurementId, apiSecret };
        }

        // Keeps the next request in flight until openGate().
        void holdAnswersUntilGateOpens()
        {
            auto held = LoopbackHttpServer::answer (200, {});
            held.waitForGate = true;
            server.setBehaviour (held);
        }

        // As a fixture member it outlives a manager that is local to a test body, so the manager's
        // destructor still has a server to finish with.
        LoopbackHttpServer server;
    };

    //==============================================================================
    TEST_F (AnalyticsManagerTest, WithoutConsentNothingIsQueuedOrConnected)
    {
        AppSettings::setAnalyticsConsent (false);
        AnalyticsManager manager (config()); // "plugin_loaded" is dropped
        manager.trackEvent (makeEvent ("editor_opened"));
        manager.trackEvent (makeEvent ("channel_mode_changed", { { "mode", "Left/Right" } }));

        // Consent given now applies only to events queued from now on.
        AppSettings::setAnalyticsConsent (true);
        // The manager built without consent still works: consent is looked up for each event, not
        // once at construction.
        manager.trackEvent (makeEvent ("view_mode_changed", { { "mode", "Spectrum" } }));
        ASSERT_TRUE (server.waitForRequests (1));

        // Events go out in order, so if the three earlier ones had been kept they would have
        // arrived before this one.
        EXPECT_EQ (server.getConnectionCount(), 1);
        EXPECT_EQ (eventName (server.getRequests()[0]), "view_mode_changed");
    }

    TEST_F (AnalyticsManagerTest, ConsentCountsWhenQueuedNotWhenSent)
    {
        holdAnswersUntilGateOpens();
        AppSettings::setAnalyticsConsent (true);
        {
            AnalyticsManager manager (config());
            ASSERT_TRUE (server.waitForRequests (1));

            // Swapped only after "plugin_loaded" has arrived, so that request takes the held
            // answer and the next one gets 204.
            server.setBehaviour (LoopbackHttpServer::answer (204, {}));
            manager.trackEvent (makeEvent ("preset_loaded", { { "name", "Init" } }));
            // Withdrawn while "preset_loaded" is still waiting behind the held request. That event
            // was queued with consent and goes out all the same.
            AppSettings::setAnalyticsConsent (false);
            manager.trackEvent (makeEvent ("preset_saved", { { "name", "Dropped" } }));
            server.openGate();
            ASSERT_TRUE (server.waitForRequests (2));
        }

        // Read after the manager is gone, so the list can no longer grow.
        const auto requests = server.getRequests();
        ASSERT_EQ (requests.size(), 2u);
        EXPECT_EQ (eventName (requests[1]), "preset_loaded");
    }

    TEST_F (AnalyticsManagerTest, RequestCarriesMethodPathQueryHeaderAndBodyInOrder)
    {
        AppSettings::setAnalyticsConsent (true);
        AnalyticsManager manager (config());
        ASSERT_TRUE (server.waitForRequests (1));
        const auto r = server.getRequests()[0];

        EXPECT_EQ (r.method, "POST");
        EXPECT_EQ (r.path, "/mp/collect");
        const LoopbackHttpServer::HeaderList expectedQuery { { "measurement_id", measurementId }, { "api_secret", apiSecret } };
        // Compared as an ordered list, so swapped parameters would fail too.
        EXPECT_EQ (r.queryParameters(), expectedQuery);
        EXPECT_EQ (r.header ("Content-Type"), "application/json");
        EXPECT_EQ (r.header ("Content-Length"), std::to_string (r.body.size()));

        const auto body = parseBody (r);
        EXPECT_EQ (memberNames (body), juce::StringArray ({ "client_id", "events" }));
        // The id was created while the event was being sent, so it is read back from the settings
        // after the request has arrived.
        EXPECT_EQ (body["client_id"].toString(), AppSettings::getAnalyticsClientId());
        ASSERT_TRUE (body["events"].isArray());
        ASSERT_EQ (body["events"].size(), 1);

        const auto event = body["events"][0];
        EXPECT_EQ (memberNames (event), juce::StringArray ({ "name", "params" }));
        EXPECT_EQ (event["name"].toString(), "plugin_loaded");
        EXPECT_EQ (memberNames (event["params"]), juce::StringArray ({ "version", "os", "format" }));
        EXPECT_TRUE (event["params"]["version"].isString());
        // Compared with fixed text, so this line has to change together with the version the
        // manager reports.
        EXPECT_EQ (event["params"]["version"].toString(), "1.3.4");
        EXPECT_EQ (event["params"]["os"].toString(), "Unknown OS"); // Linux is not in the table
        EXPECT_EQ (event["params"]["format"].toString(), "Standalone");
    }

    TEST_F (AnalyticsManagerTest, QueryParametersAreUrlEncoded)
    {
        // Holds characters with a meaning in a query. A bare "&" would split the secret and give
        // three parameters instead of two.
        const juce::String secret ("a b&c=d+e/f?");
        AppSettings::setAnalyticsConsent (true);
        AnalyticsManager manager ({ server.url ("/mp/collect"), measurementId, secret });
        ASSERT_TRUE (server.waitForRequests (1));

        const auto query = server.getRequests()[0].queryParameters();
        ASSERT_EQ (query.size(), 2u);
        EXPECT_EQ (query[0].first, "measurement_id");
        EXPECT_EQ (query[1].first, "api_secret");
        // removeEscapeChars() turns a bare "+" into a space, so the text matches only if the plus
        // sign was sent escaped.
        EXPECT_EQ (juce::URL::removeEscapeChars (query[1].second), secret);
    }

    //==============================================================================
    struct ParamsCase
    {
        const char* name;
        // UTF-8 text, listed in the order the members must have in the body.
        std::vector<std::pair<const char*, const char*>> params;
    };

    class AnalyticsParamsTest : public AnalyticsManagerTest,
                                public ::testing::WithParamInterface<ParamsCase> {};

    TEST_P (AnalyticsParamsTest, ParamsObjectHoldsExactlyTheEventsParameters)
    {
        const auto& row = GetParam();
        Event e { row.name, {} };
        // Converted with fromUTF8 because one row has non-ASCII text, which the plain constructor
        // of juce::String does not accept. That is why makeEvent() is not used here.
        for (const auto& p : row.params)
            e.params.set (juce::String::fromUTF8 (p.first), juce::String::fromUTF8 (p.second));

        AppSettings::setAnalyticsConsent (true);
        AnalyticsManager manager (config());
        manager.trackEvent (e);
        ASSERT_TRUE (server.waitForRequests (2));

        // Request 0 is "plugin_loaded", so the tracked event is request 1.
        const auto event = firstEvent (server.getRequests()[1]);
        EXPECT_EQ (event["name"].toString(), row.name);
        const auto params = event["params"];
        ASSERT_TRUE (params.isObject()) << "params must be an object, also when empty";
        // Equal counts, together with the name check at each position, rule out extra, missing and
        // reordered members.
        ASSERT_EQ (memberNames (params).size(), static_cast<int> (row.params.size()));
        for (size_t i = 0; i < row.params.size(); ++i)
        {
            EXPECT_EQ (memberNames (params)[static_cast<int> (i)], juce::String::fromUTF8 (row.params[i].first));
            EXPECT_TRUE (params[row.params[i].first].isString());
            EXPECT_EQ (params[row.params[i].first].toString(), juce::String::fromUTF8 (row.params[i].second));
        }
    }

    // The rows cover no parameters at all, quotes, a backslash, braces and non-ASCII text that
    // JSON must carry unharmed, and the names b, a, c with an empty last value, which would show
    // up sorting or dropping.
    INSTANTIATE_TEST_SUITE_P (Events, AnalyticsParamsTest, ::testing::Values (
        ParamsCase { "editor_opened", {} },
        ParamsCase { "channel_mode_changed", { { "mode", "Left/Right" } } },
        ParamsCase { "preset_saved", { { "name", "Mix \"Bus\" \xc3\xbc\xe2\x82\xac \\ {1}" } } },
        ParamsCase { "x", { { "b", "2" }, { "a", "1" }, { "c", "" } } }));

    //==============================================================================
    TEST_F (AnalyticsManagerTest, EventsQueuedDuringARequestFollowInOrderOneRequestEach)
    {
        // Must come before the manager is built, because "plugin_loaded" is the request to be
        // held.
        holdAnswersUntilGateOpens();

        AppSettings::setAnalyticsConsent (true);
        AnalyticsManager manager (config());
        ASSERT_TRUE (server.waitForRequests (1)); // "plugin_loaded" is in flight

        server.setBehaviour (LoopbackHttpServer::answer (200, {}));
        manager.trackEvent (makeEvent ("preset_saved", { { "name", "A" } }));
        manager.trackEvent (makeEvent ("preset_loaded", { { "name", "B" } }));
        manager.trackEvent (makeEvent ("view_mode_changed", { { "mode", "Waterfall" } }));
        server.openGate();

        ASSERT_TRUE (server.waitForRequests (4));
        const auto requests = server.getRequests();
        ASSERT_EQ (requests.size(), 4u);
        EXPECT_EQ (eventName (requests[0]), "plugin_loaded");
        EXPECT_EQ (eventName (requests[1]), "preset_saved");
        EXPECT_EQ (eventName (requests[2]), "preset_loaded");
        EXPECT_EQ (eventName (requests[3]), "view_mode_changed");
        // Four requests over four connections: a connection is not used again for the next event.
        EXPECT_EQ (server.getConnectionCount(), 4);
    }

    //==============================================================================
    TEST_F (AnalyticsManagerTest, ClientIdIsCreatedOnceStoredAndReused)
    {
        // Starts without a stored id, so the one found below was created by sending.
        ASSERT_TRUE (AppSettings::getAnalyticsClientId().isEmpty());
        AppSettings::setAnalyticsConsent (true);
        {
            AnalyticsManager manager (config());
            manager.trackEvent (makeEvent ("editor_opened"));
            manager.trackEvent (makeEvent ("editor_opened"));
            // Counts "plugin_loaded" and the two tracked events. All three must carry the same id.
            ASSERT_TRUE (server.waitForRequests (3));
        }

        const auto stored = AppSettings::getAnalyticsClientId();
        EXPECT_TRUE (looksLikeClientId (stored)) << stored;
        for (const auto& r : server.getRequests())
            EXPECT_EQ (parseBody (r)["client_id"].toString(), stored);

        // The static call finds the stored id and returns it instead of making a new one, even
        // with no manager alive.
        EXPECT_EQ (AnalyticsManager::getClientId(), stored);
    }

    TEST_F (AnalyticsManagerTest, StoredClientIdIsUsedAsItIs)
    {
        // The 13th digit is "c", so this is no version-4 id and looksLikeClientId() would refuse
        // it. It must still be sent unchanged.
        AppSettings::setAnalyticsClientId ("0123456789abcdef0123456789abcdef");
        AppSettings::setAnalyticsConsent (true);
        AnalyticsManager manager (config());
        ASSERT_TRUE (server.waitForRequests (1));
        EXPECT_EQ (parseBody (server.getRequests()[0])["client_id"].toString(), "0123456789abcdef0123456789abcdef");
    }

    TEST_F (AnalyticsManagerTest, UnwritableSettingsGiveAFreshIdToEachRequest)
    {
        // A non-empty folder where the settings file should be: it can be neither read nor replaced.
        const auto blocked = AppSettings::getSettingsFile();
        ASSERT_TRUE (blocked.createDirectory());
        ASSERT_TRUE (blocked.getChildFile ("keep").replaceWithText ("x"));

        // As neither call can store its id, the second finds nothing and makes another.
        const auto first = AnalyticsManager::getClientId();
        const auto second = AnalyticsManager::getClientId();
        EXPECT_TRUE (looksLikeClientId (first)) << first;
        EXPECT_TRUE (looksLikeClientId (second)) << second;
        EXPECT_NE (first, second);

        // Consent cannot be read either, so send directly: each request still carries a valid id.
        AnalyticsManager manager (config());
        // sendEvent() sends on the calling thread and does not ask for consent. With consent
        // unreadable the manager queued no "plugin_loaded", so exactly these two requests arrive.
        EXPECT_TRUE (manager.sendEvent (makeEvent ("editor_opened")));
        EXPECT_TRUE (manager.sendEvent (makeEvent ("editor_opened")));
        const auto requests = server.getRequests();
        ASSERT_EQ (requests.size(), 2u);
        const auto idA = parseBody (requests[0])["client_id"].toString();
        const auto idB = parseBody (requests[1])["client_id"].toString();
        EXPECT_TRUE (looksLikeClientId (idA));
        EXPECT_NE (idA, idB);
        // The blocked path is still a folder, so the failed attempts to save did not replace it.
        EXPECT_TRUE (blocked.isDirectory());
    }

    //==============================================================================
    struct FailureCase
    {
        // Becomes part of the test's name, where GoogleTest allows letters, digits and
        // underscores, and it has to be unique within the list.
        const char* label;
        LoopbackHttpServer::Behaviour behaviour;
        // False when the server drops the connection without recording a request; such a case
        // shows only in the connection count.
        bool recordsRequest;
    };

    class AnalyticsFailureTest : public AnalyticsManagerTest,
                                 public ::testing::WithParamInterface<FailureCase> {};

    TEST_P (AnalyticsFailureTest, FailedRequestIsNotRetried)
    {
        server.setBehaviour (GetParam().behaviour);
        AppSettings::setAnalyticsConsent (true);
        {
            AnalyticsManager manager (config());
            // Waits for the connection and not for a request, because the "closeAtOnce" case
            // records none.
            ASSERT_TRUE (server.waitForConnections (1));
            server.setBehaviour (LoopbackHttpServer::answer (200, {}));

            // One thread sends in order: a retry would arrive before this marker.
            manager.trackEvent (makeEvent ("view_mode_changed", { { "mode", "Oscilloscope" } }));
            ASSERT_TRUE (server.waitForRequests (GetParam().recordsRequest ? 2 : 1));
        }

        // One connection for the failed event and one for the marker; a retry would make it three.
        EXPECT_EQ (server.getConnectionCount(), 2);
        const auto requests = server.getRequests();
        // With "closeAtOnce" the marker is the only request, so front and back are the same one.
        // That is why "plugin_loaded" is looked for just when it was recorded.
        EXPECT_EQ (eventName (requests.back()), "view_mode_changed");
        if (GetParam().recordsRequest)
        {
            EXPECT_EQ (eventName (requests.front()), "plugin_loaded");
        }
    }

    INSTANTIATE_TEST_SUITE_P (Answers, AnalyticsFailureTest, ::testing::Values (
        FailureCase { "status500", LoopbackHttpServer::answer (500, "oops"), true },
        FailureCase { "redirect", LoopbackHttpServer::answer (302, {}, { { "Location", "/elsewhere" } }), true },
        FailureCase { "closeAtOnce", LoopbackHttpServer::closeAtOnce(), false },
        FailureCase { "garbage", LoopbackHttpServer::garbage(), true }),
        [] (const auto& row) { return std::string (row.param.label); });

    TEST_F (AnalyticsManagerTest, RedirectIsNotFollowed)
    {
        // 307 asks the client to repeat the same method and body at the new location, so a
        // followed redirect would arrive as a request for "/mp/elsewhere".
        server.setBehaviour (LoopbackHttpServer::answer (307, {}, { { "Location", "/mp/elsewhere" } }));
        AppSettings::setAnalyticsConsent (true);
        {
            AnalyticsManager manager (config());
            ASSERT_TRUE (server.waitForRequests (1));
            server.setBehaviour (LoopbackHttpServer::answer (200, {}));
            manager.trackEvent (makeEvent ("editor_opened"));
            ASSERT_TRUE (server.waitForRequests (2));
        }

        for (const auto& r : server.getRequests())
            EXPECT_EQ (r.path, "/mp/collect");
    }

    //==============================================================================
    TEST_F (AnalyticsManagerTest, DestroyingWhileTheServerHangsCancelsAndReturnsPromptly)
    {
        server.setBehaviour (LoopbackHttpServer::hang());
        AppSettings::setAnalyticsConsent (true);
        // Held by pointer so that the destruction can be started and timed on its own.
        auto manager = std::make_unique<AnalyticsManager> (config());
        ASSERT_TRUE (server.waitForRequests (1));
        manager->trackEvent (makeEvent ("editor_opened")); // still queued: dropped

        const auto start = std::chrono::steady_clock::now();
        manager.reset();
        const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();

        // The shutdown wait is 2000 ms; the client's own time-out (5000 ms) would be far later.
        EXPECT_LT (elapsedMs, 2500);
        // The destructor must also close the connection it gave up; the server sees that as a
        // hang-up.
        EXPECT_TRUE (server.waitForClientHangUps (1));
        // A second connection would mean that the queued "editor_opened" was still sent during
        // shutdown.
        EXPECT_EQ (server.getConnectionCount(), 1);
        // Puts the measured time into the test report, also when the limit is met.
        RecordProperty ("destroyMs", std::to_string (elapsedMs));
    }

    //==============================================================================
    struct InertCase
    {
        const char* label;
        // Which parts of the configuration are filled in; a false one is passed as an empty
        // string.
        bool endpoint, id, secret;
        const char* scheme;
    };

    class AnalyticsInertTest : public AnalyticsManagerTest,
                               public ::testing::WithParamInterface<InertCase> {};

    TEST_P (AnalyticsInertTest, IncompleteDeploymentSendsNothing)
    {
        const auto& row = GetParam();
        // Put together by hand because the scheme varies. It points at the listening server, so an
        // attempt to connect would be counted.
        const auto endpoint = juce::String (row.scheme) + "://127.0.0.1:" + juce::String (server.getPort()) + "/mp/collect";
        AppSettings::setAnalyticsConsent (true);
        {
            AnalyticsManager manager ({ row.endpoint ? endpoint : juce::String(),
                                        row.id ? measurementId : "", row.secret ? apiSecret : "" });
            // No thread is started at all, although consent was given.
            EXPECT_FALSE (manager.isThreadRunning());
            manager.trackEvent (makeEvent ("editor_opened"));
            // The direct call takes a path without the queue and has to refuse the configuration
            // as well.
            EXPECT_FALSE (manager.sendEvent (makeEvent ("editor_opened")));
        }
        EXPECT_EQ (server.getConnectionCount(), 0);
    }

    INSTANTIATE_TEST_SUITE_P (Deployments, AnalyticsInertTest, ::testing::Values (
        InertCase { "noEndpoint", false, true, true, "http" },
        InertCase { "noMeasurementId", true, false, true, "http" },
        InertCase { "noSecret", true, true, false, "http" },
        InertCase { "ftpScheme", true, true, true, "ftp" }),
        [] (const auto& row) { return std::string (row.param.label); });
}

namespace
{
    TEST (AnalyticsManagerStress, EventsFromManyThreadsKeepEachThreadsOrder)
    {
        constexpr int threads = 4, perThread = 15;
        LoopbackHttpServer server;
        AppSettings::setAnalyticsConsent (true);
        // Stored beforehand, so no request has to create an id.
        AppSettings::setAnalyticsClientId ("0123456789abcdef0123456789abcdef");
        {
            AnalyticsManager manager ({ server.url ("/mp/collect"), measurementId, apiSecret });
            std::vector<std::thread> senders;
            for (int t = 0; t < threads; ++t)
                senders.emplace_back ([&manager, t]
                {
                    // perThread is a constant and needs no capture. The tag holds the thread's
                    // number and the index, so the events can be sorted out again after they have
                    // mixed in the queue.
                    for (int i = 0; i < perThread; ++i)
                        manager.trackEvent (taggedEvent (t, i));
                });
            for (auto& s : senders)
                s.join();

            // 1 + 4 * 15 = 61 requests. The wait has to end before the scope does, because the
            // destructor would drop what is still queued.
            ASSERT_TRUE (server.waitForRequests (1 + threads * perThread, 30000));
        }

        // Compared per thread, since the order between different threads is left open.
        const auto sent = taggedIndicesByGroup (server, threads);
        for (int t = 0; t < threads; ++t)
            EXPECT_EQ (sent[static_cast<size_t> (t)], firstIndices (perThread)) << "thread " << t;
    }

    TEST (AnalyticsManagerStress, DestroyingWhileSendingNeverHangsOrCrashes)
    {
        constexpr int rounds = 10, perRound = 5;
        LoopbackHttpServer server;
        AppSettings::setAnalyticsConsent (true);
        for (int round = 0; round < rounds; ++round)
        {
            // Destroyed at the end of the iteration without waiting, so shutdown meets the thread
            // at different points. The round number serves as the group of the tags.
            AnalyticsManager manager ({ server.url ("/mp/collect"), measurementId, apiSecret });
            for (int i = 0; i < perRound; ++i)
                manager.trackEvent (taggedEvent (round, i));
        }

        // Destroyed wherever its thread had got to: of each round's events, what went out went
        // once and in order, with none skipped (one request at a time, each after the last answer).
        const auto sent = taggedIndicesByGroup (server, rounds);
        for (int round = 0; round < rounds; ++round)
        {
            const auto& indices = sent[static_cast<size_t> (round)];
            ASSERT_LE (indices.size(), static_cast<size_t> (perRound)) << "round " << round;
            // The received indices must be an unbroken run from 0: 0,1,2 passes, while 0,2 fails
            // against 0,1. An empty round passes too.
            EXPECT_EQ (indices, firstIndices (static_cast<int> (indices.size()))) << "round " << round;
        }
    }

    TEST (AnalyticsManagerStress, DestroyingDropsWhatIsQueuedBehindTheRequestInFlight)
    {
        constexpr int rounds = 10, queuedPerRound = 5;
        LoopbackHttpServer server;
        AppSettings::setAnalyticsConsent (true);
        for (int round = 0; round < rounds; ++round)
        {
            // Set anew for each round, because the round before ended with the server answering
            // 200.
            server.setBehaviour (LoopbackHttpServer::hang()); // "plugin_loaded" stays in flight
            AnalyticsManager manager ({ server.url ("/mp/collect"), measurementId, apiSecret });
            // The server counts over all rounds, so round 0 waits for 1 request and round 9 for
            // 10.
            ASSERT_TRUE (server.waitForRequests (round + 1));

            server.setBehaviour (LoopbackHttpServer::answer (200, {})); // anything sent later is answered at once
            for (int i = 0; i < queuedPerRound; ++i)
                manager.trackEvent (makeEvent ("editor_opened"));
        }

        // Each round sent only the request in flight, cancelled by the destructor.
        EXPECT_TRUE (server.waitForClientHangUps (rounds));
        // Ten rounds give ten connections; none of the 50 queued events opened one.
        EXPECT_EQ (server.getConnectionCount(), rounds);
        for (const auto& r : server.getRequests())
            EXPECT_EQ (eventName (r), "plugin_loaded");
    }
}
