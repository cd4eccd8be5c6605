/*
 * Exercises UpdateChecker from version comparison and document parsing up to whole checks over
 * HTTP against a loopback server. A check runs on the checker's own thread, stores its result in
 * AppSettings and posts the callback to the message thread. Tests therefore wait for the thread,
 * pump messages, and then look at the settings and the callback spy. The settings are static state
 * shared by all tests, so tests that depend on them write known values first.
 */
#include "services/AppSettings.h"
#include "services/UpdateChecker.h"
#include "support/LoopbackHttpServer.h"
#include "support/PumpUntil.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
    constexpr const char* documentPath = "/plugins/zandrel/version.json";
    // Seed values that no document in these tests would leave behind, so any write shows. The date
    // is not today's, which makes a check due, and the version is below the 1.3.4 the checkers run
    // as, so it does not count as an update.
    constexpr const char* earlierDate = "2000-01-01";
    constexpr const char* earlierVersion = "1.0.0";

    // Records what the callback was given. The lambda from make() captures this, so the spy must
    // stay at its address for as long as a checker may call it.
    struct CallbackSpy
    {
        int calls = 0;
        juce::String version;
        bool available = false;
        bool onMessageThread = false;

        UpdateChecker::Callback make()
        {
            return [this] (const juce::String& v, bool a)
            {
                ++calls;
                version = v;
                available = a;
                // Has to be asked inside the callback, since afterwards nothing tells which thread
                // made the call.
                onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            };
        }
    };

    class UpdateCheckerTest : public ::testing::Test
    {
    protected:
        void SetUp() override { AppSettings::setUpdateCheckResult (earlierDate, earlierVersion); }

        // The default 1.3.4 is the running version the tables are built around: 1.3.5 counts as
        // newer, 1.3.3 does not. The callback is set before the caller can start a check, so no
        // result can come too early for it.
        std::unique_ptr<UpdateChecker> makeChecker (const char* version = "1.3.4")
        {
            auto c = std::make_unique<UpdateChecker> (version, UpdateChecker::Config { server.url (documentPath) });
            c->setCallback (spy.make());
            return c;
        }

        // Starts a check and lets it run to its end (its thread, then the message thread).
        void runCheck (UpdateChecker& checker)
        {
            checker.startIfDue();
            // The thread has to end before messages are pumped, or the queue could be drained
            // before the result was posted. If no check was due there is no thread and the wait
            // succeeds at once. A failing ASSERT leaves only this helper; the calling test carries
            // on.
            ASSERT_TRUE (checker.waitForThreadToExit (15000));
            ASSERT_TRUE (pumpPendingMessages());
        }

        // Compares with the values from SetUp. Pump messages before calling this, because a
        // callback still waiting in the queue would not show in spy.calls.
        void expectNothingStored()
        {
            EXPECT_EQ (AppSettings::getLastUpdateCheckDate(), earlierDate);
            EXPECT_EQ (AppSettings::getLatestKnownVersion(), earlierVersion);
            EXPECT_EQ (spy.calls, 0);
        }

        // The checkers are locals of the test bodies, so they are gone before these two members:
        // the server they connect to and the spy their callback points at.
        LoopbackHttpServer server;
        CallbackSpy spy;
    };

    //==============================================================================
    struct VersionCase
    {
        const char* a;
        const char* b;
        // 1 if a is newer, -1 if b is newer, 0 if they are equal. The value is compared exactly,
        // not just by sign.
        int expected;
    };

    class CompareVersionsTest : public ::testing::TestWithParam<VersionCase> {};

    TEST_P (CompareVersionsTest, ComparesFieldByFieldAndReversesSymmetrically)
    {
        const auto& row = GetParam();
        EXPECT_EQ (UpdateChecker::compareVersions (row.a, row.b), row.expected) << row.a << " vs " << row.b;
        // Swapping the arguments must negate the result, so a row with 0 has to give 0 both ways.
        EXPECT_EQ (UpdateChecker::compareVersions (row.b, row.a), -row.expected) << row.b << " vs " << row.a;
    }

    INSTANTIATE_TEST_SUITE_P (Versions, CompareVersionsTest, ::testing::Values (
        VersionCase { "1.3.5", "1.3.4", 1 },
        VersionCase { "1.3.4", "1.3.4", 0 },
        VersionCase { "1.3.4", "1.3.4.0", 0 },
        VersionCase { "1.10", "1.9", 1 },
        VersionCase { "2", "1.9.9", 1 },
        VersionCase { "1.2.3", "1.2.10", -1 },
        VersionCase { "1.3.4-beta", "1.3.4", 0 },
        VersionCase { "V2.0", "1.0", -1 },
        VersionCase { "1..3", "1.0.3", 0 },
        VersionCase { "1.", "1", 0 },
        VersionCase { "", "0.0", 0 },
        VersionCase { "", "0.1", -1 },
        VersionCase { " 2.0", "1.9", 1 },
        VersionCase { "+2", "2", 0 },
        VersionCase { "-1", "0", -1 },
        VersionCase { "abc.def", "0", 0 },
        VersionCase { "1.x7", "1.0", 0 },
        VersionCase { "99999999999999999999999999", "1", 1 },
        VersionCase { "1.99999999999999999999999999", "1.2147483648", 1 }));

    //==============================================================================
    class UnusableDocumentTest : public UpdateCheckerTest,
                                 public ::testing::WithParamInterface<const char*> {};

    // Calls processResponse directly on the test thread, so neither the server nor the checker's
    // thread takes part.
    TEST_P (UnusableDocumentTest, ChangesNothing)
    {
        auto checker = makeChecker();
        EXPECT_FALSE (checker->processResponse (juce::String::fromUTF8 (GetParam())));
        // Gives a wrongly posted callback the chance to arrive; without this the zero call count
        // would prove nothing.
        ASSERT_TRUE (pumpPendingMessages());
        expectNothingStored();
        EXPECT_FALSE (checker->hasCachedUpdate());
    }

    // The rows cover text that does not parse, roots that are not an object, and objects without a
    // usable version. The key is case-sensitive, a version of blanks counts as empty, and null,
    // booleans, objects and arrays are not turned into text.
    INSTANTIATE_TEST_SUITE_P (Documents, UnusableDocumentTest, ::testing::Values (
        "",
        "[]",
        "[{\"version\": \"9.0\"}]",
        "garbage",
        "\"9.0\"",
        "9",
        "{}",
        "{\"version\": null}",
        "{\"version\": \"\"}",
        "{\"version\": \"  \\t \"}",
        "{\"Version\": \"9.0\"}",
        "{\"latest\": \"9.0\"}",
        "{\"version\": {}}",
        "{\"version\": [\"9.0\"]}",
        "{\"version\": true}",
        "{\"version\": \"9.0\"",
        "<html><body>Not found</body></html>"));

    //==============================================================================
    struct DocumentCase
    {
        const char* json;
        const char* version;
        // Relative to the running version 1.3.4. Rows with false must still be stored and
        // reported, with available set to false.
        bool newer;
    };

    class UsableDocumentTest : public UpdateCheckerTest,
                               public ::testing::WithParamInterface<DocumentCase> {};

    TEST_P (UsableDocumentTest, StoresTodayAndTheVersionAndReportsIt)
    {
        const auto& row = GetParam();
        auto checker = makeChecker();
        EXPECT_TRUE (checker->processResponse (row.json));

        EXPECT_EQ (AppSettings::getLastUpdateCheckDate(), UpdateChecker::getTodayString());
        EXPECT_EQ (AppSettings::getLatestKnownVersion(), row.version);
        EXPECT_EQ (UpdateChecker::getLatestKnownVersion(), row.version);
        EXPECT_EQ (checker->hasCachedUpdate(), row.newer);

        // The settings are written by the time processResponse returns, but the callback is only
        // posted, so the message loop has to run before the spy sees it.
        ASSERT_TRUE (pumpUntil ([this] { return spy.calls > 0; }, 10000));
        EXPECT_EQ (spy.calls, 1);
        EXPECT_EQ (spy.version, row.version);
        EXPECT_EQ (spy.available, row.newer);
    }

    INSTANTIATE_TEST_SUITE_P (Documents, UsableDocumentTest, ::testing::Values (
        DocumentCase { "{\"version\": 2}", "2", true },
        DocumentCase { "{\"version\": 1.5}", "1.5", true },
        DocumentCase { "{\"version\": \"  1.4.0 \\n\"}", "1.4.0", true },
        DocumentCase { "{\"version\": \"1.3.4\"}", "1.3.4", false },
        DocumentCase { "{\"version\": \"1.3.3\", \"url\": \"https://example.net\", \"notes\": [1, 2]}", "1.3.3", false },
        DocumentCase { "  {\"version\": \"1.3.4.1\"}  ", "1.3.4.1", true }));

    //==============================================================================
    struct CachedCase
    {
        const char* stored;
        bool expected;
    };

    class CachedUpdateTest : public ::testing::TestWithParam<CachedCase> {};

    TEST_P (CachedUpdateTest, ReflectsTheStoredVersion)
    {
        AppSettings::setUpdateCheckResult ("2024-03-09", GetParam().stored);
        // An empty Config will do, since no check is started: the answer comes from comparing the
        // stored version with 1.3.4. The row "garbage" reads as 0 and so is not newer.
        UpdateChecker checker ("1.3.4", UpdateChecker::Config {});
        EXPECT_EQ (checker.hasCachedUpdate(), GetParam().expected) << GetParam().stored;
    }

    INSTANTIATE_TEST_SUITE_P (Stored, CachedUpdateTest, ::testing::Values (
        CachedCase { "", false },
        CachedCase { "1.3.4", false },
        CachedCase { "1.3.3", false },
        CachedCase { "1.3.5", true },
        CachedCase { "2", true },
        CachedCase { "garbage", false }));

    //==============================================================================
    struct DueCase
    {
        // Becomes part of the test name, so it must be unique and consist of letters, digits or
        // underscores.
        const char* label;
        // Today's date cannot be written as a literal in the table. When this is true the test
        // asks for it at run time and ignores stored.
        bool storeToday;
        const char* stored;
        int expectedRequests;
    };

    class DueRuleTest : public UpdateCheckerTest,
                        public ::testing::WithParamInterface<DueCase> {};

    TEST_P (DueRuleTest, ChecksOnlyWhenTheStoredDateIsNotToday)
    {
        const auto& row = GetParam();
        AppSettings::setUpdateCheckResult (row.storeToday ? UpdateChecker::getTodayString() : juce::String (row.stored), earlierVersion);
        server.setBehaviour (LoopbackHttpServer::answer (200, "{\"version\": \"1.4.0\"}"));

        auto checker = makeChecker();
        runCheck (*checker);
        // An ASSERT, because the first request is indexed further down and must exist.
        ASSERT_EQ (static_cast<int> (server.getRequests().size()), row.expectedRequests);
        EXPECT_EQ (server.getConnectionCount(), row.expectedRequests);
        // When no check was due, the seeded version must survive, and there is no request to look
        // at.
        if (row.expectedRequests == 0)
        {
            EXPECT_EQ (AppSettings::getLatestKnownVersion(), earlierVersion);
            return;
        }

        const auto r = server.getRequests()[0];
        EXPECT_EQ (r.method, "GET");
        EXPECT_EQ (r.path, documentPath);
        EXPECT_TRUE (r.body.empty());
        EXPECT_EQ (AppSettings::getLastUpdateCheckDate(), UpdateChecker::getTodayString());
        EXPECT_EQ (AppSettings::getLatestKnownVersion(), "1.4.0");

        // A second start of the same checker never checks again, even when due again.
        AppSettings::setUpdateCheckResult (earlierDate, earlierVersion);
        runCheck (*checker);
        EXPECT_EQ (server.getConnectionCount(), 1);
    }

    // The rule is "differs from today", not "earlier than today". A date in the far future or text
    // that is no date leads to a check too, so a bad stored value cannot block checks for good.
    INSTANTIATE_TEST_SUITE_P (Dates, DueRuleTest, ::testing::Values (
        DueCase { "today", true, "", 0 },
        DueCase { "never", false, "", 1 },
        DueCase { "earlier", false, earlierDate, 1 },
        DueCase { "future", false, "2999-12-31", 1 },
        DueCase { "notADate", false, "yesterday", 1 }),
        [] (const auto& row) { return std::string (row.param.label); });

    TEST_F (UpdateCheckerTest, AfterAFailedCheckTheNextCheckerChecksAgain)
    {
        server.setBehaviour (LoopbackHttpServer::answer (500, {}));
        // The temporary checker lives until runCheck has returned. What fails here is the empty
        // body. The seeded date stays in place, so the second checker finds a check due and makes
        // the second connection.
        runCheck (*makeChecker());
        expectNothingStored();

        server.setBehaviour (LoopbackHttpServer::answer (200, "{\"version\": \"1.3.5\"}"));
        auto second = makeChecker();
        runCheck (*second);
        EXPECT_EQ (server.getConnectionCount(), 2);
        EXPECT_EQ (AppSettings::getLatestKnownVersion(), "1.3.5");
    }

    //==============================================================================
    std::string paddedDocument (size_t totalBytes)
    {
        // Trailing blanks keep the JSON valid, so size alone decides the outcome. The document
        // itself is 20 bytes; a smaller totalBytes would make the unsigned subtraction wrap.
        std::string doc = "{\"version\": \"9.9.9\"}";
        doc.append (totalBytes - doc.size(), ' ');
        return doc;
    }

    // Announces more bytes than it sends, then closes: the body is cut short.
    LoopbackHttpServer::Behaviour truncatedAnswer()
    {
        auto b = LoopbackHttpServer::answer (200, "{\"version\": \"9.9.9\"}");
        // The body has 20 bytes, so the client is left waiting for 480 that never come.
        b.declaredLength = 500;
        return b;
    }

    struct FailureCase
    {
        const char* label;
        LoopbackHttpServer::Behaviour behaviour;
    };

    class FailedCheckTest : public UpdateCheckerTest,
                            public ::testing::WithParamInterface<FailureCase> {};

    TEST_P (FailedCheckTest, StoresNothingAndCallsNoCallback)
    {
        server.setBehaviour (GetParam().behaviour);
        auto checker = makeChecker();
        runCheck (*checker);

        // One connection shows that the check really ran and that the failure came from the
        // answer. A followed redirect would show up here or as a different path below.
        EXPECT_EQ (server.getConnectionCount(), 1);
        for (const auto& r : server.getRequests())
            EXPECT_EQ (r.path, documentPath) << "redirects are not followed";
        expectNothingStored();
    }

    // Where a body holds a version, it is above 1.3.4, so accepting it by mistake would change the
    // settings. The two status rows fail because their bodies are not version documents. In
    // overlongUtf8 the literal is split because the hex escape would otherwise swallow the 9. In
    // nulByte the explicit length 21 is the 20 visible characters plus the NUL, at which a plain C
    // string would end.
    INSTANTIATE_TEST_SUITE_P (Answers, FailedCheckTest, ::testing::Values (
        FailureCase { "status500", LoopbackHttpServer::answer (500, "Internal error") },
        FailureCase { "status404Empty", LoopbackHttpServer::answer (404, {}) },
        FailureCase { "closeAtOnce", LoopbackHttpServer::closeAtOnce() },
        FailureCase { "garbage", LoopbackHttpServer::garbage() },
        FailureCase { "malformedJson", LoopbackHttpServer::answer (200, "{\"version\": \"9.9.9\",,}") },
        FailureCase { "invalidUtf8", LoopbackHttpServer::answer (200, "{\"version\": \"9.9\xff\xfe\"}") },
        FailureCase { "overlongUtf8", LoopbackHttpServer::answer (200, "{\"version\": \"9.9\xc0\xae" "9\"}") },
        FailureCase { "surrogateUtf8", LoopbackHttpServer::answer (200, "{\"version\": \"9.9.9\xed\xa0\x80\"}") },
        FailureCase { "cutUtf8", LoopbackHttpServer::answer (200, "{\"version\": \"9.9.9\"}\xe2\x82") },
        FailureCase { "nulByte", LoopbackHttpServer::answer (200, std::string ("{\"version\": \"9.9.9\"}\0", 21)) },
        FailureCase { "oversized", LoopbackHttpServer::answer (200, paddedDocument (UpdateChecker::maxDocumentBytes + 1)) },
        FailureCase { "truncatedBody", truncatedAnswer() },
        FailureCase { "redirect", LoopbackHttpServer::answer (302, {}, { { "Location", "/plugins/zandrel/elsewhere.json" } }) }),
        [] (const auto& row) { return std::string (row.param.label); });

    // The counterpart to the broken UTF-8 rows: well-formed sequences of two, three and four bytes
    // must pass, even in a key that is not used.
    TEST_F (UpdateCheckerTest, MultiByteTextIsAccepted)
    {
        server.setBehaviour (LoopbackHttpServer::answer (200, "{\"version\": \"2.0\", \"notes\": \"\xc3\xbc \xe2\x82\xac \xf0\x9f\x8e\xb5\"}"));
        auto checker = makeChecker();
        runCheck (*checker);
        EXPECT_EQ (AppSettings::getLatestKnownVersion(), "2.0");
    }

    // Together with the "oversized" row, one byte longer, this fixes the limit as inclusive.
    TEST_F (UpdateCheckerTest, DocumentOfExactlyTheCapIsRead)
    {
        server.setBehaviour (LoopbackHttpServer::answer (200, paddedDocument (UpdateChecker::maxDocumentBytes)));
        auto checker = makeChecker();
        runCheck (*checker);
        EXPECT_EQ (AppSettings::getLatestKnownVersion(), "9.9.9");
    }

    TEST_F (UpdateCheckerTest, ErrorStatusWithAVersionDocumentStillCounts)
    {
        // The status code is not looked at: the body decides.
        server.setBehaviour (LoopbackHttpServer::answer (503, "{\"version\": \"1.3.6\"}"));
        auto checker = makeChecker();
        runCheck (*checker);
        EXPECT_EQ (AppSettings::getLatestKnownVersion(), "1.3.6");
    }

    //==============================================================================
    TEST_F (UpdateCheckerTest, CallbackRunsOnTheMessageThreadWithTheResult)
    {
        server.setBehaviour (LoopbackHttpServer::answer (200, "{\"version\": \"9.9.9\"}"));
        auto checker = makeChecker();
        checker->startIfDue();
        ASSERT_TRUE (pumpUntil ([this] { return spy.calls > 0; }, 10000));
        // Pumps once more so that an unwanted second call would arrive before the count is
        // checked.
        ASSERT_TRUE (pumpPendingMessages());

        EXPECT_EQ (spy.calls, 1);
        EXPECT_TRUE (spy.onMessageThread);
        EXPECT_EQ (spy.version, "9.9.9");
        EXPECT_TRUE (spy.available);
    }

    TEST_F (UpdateCheckerTest, RemovedCallbackIsNotCalled)
    {
        server.setBehaviour (LoopbackHttpServer::answer (200, "{\"version\": \"9.9.9\"}"));
        auto checker = makeChecker();
        // An empty function takes the spy's place. The check still runs and stores its result;
        // only the report is dropped.
        checker->setCallback ({});
        runCheck (*checker);
        EXPECT_EQ (spy.calls, 0);
        EXPECT_EQ (AppSettings::getLatestKnownVersion(), "9.9.9"); // found by the next editor
    }

    TEST_F (UpdateCheckerTest, DestroyingWhileTheServerHangsCancelsWithoutCallback)
    {
        server.setBehaviour (LoopbackHttpServer::hang());
        auto checker = makeChecker();
        checker->startIfDue();
        // Makes sure the thread is already waiting for an answer, so that the destructor has to
        // break off a request in progress.
        ASSERT_TRUE (server.waitForRequests (1));

        const auto start = std::chrono::steady_clock::now();
        checker.reset();
        const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();

        // The shutdown wait is 2000 ms; the client's own time-out (5000 ms) would be far later.
        EXPECT_LT (elapsedMs, 2500);
        // The closed connection shows that the request was really cancelled and not left open
        // behind the destroyed checker.
        EXPECT_TRUE (server.waitForClientHangUps (1));
        ASSERT_TRUE (pumpPendingMessages());
        expectNothingStored();
        RecordProperty ("destroyMs", std::to_string (elapsedMs));
    }

    TEST_F (UpdateCheckerTest, DestroyingBeforeTheResultIsDeliveredDropsIt)
    {
        auto checker = makeChecker();
        EXPECT_TRUE (checker->processResponse ("{\"version\": \"9.9.9\"}"));
        // Nothing has pumped messages since processResponse posted the delivery, so it is still
        // queued at this point. The stored version stays, as it was written before.
        checker.reset(); // the posted delivery must not reach a destroyed checker
        ASSERT_TRUE (pumpPendingMessages());
        EXPECT_EQ (spy.calls, 0);
        EXPECT_EQ (AppSettings::getLatestKnownVersion(), "9.9.9");
    }

    TEST_F (UpdateCheckerTest, UnusableAddressStartsNothing)
    {
        // The ftp address carries the live server's port, so a connection made by mistake would be
        // counted below. The seeded date makes a check due, which leaves the address as the reason
        // for not starting.
        for (const auto& url : { juce::String(), "ftp://127.0.0.1:" + juce::String (server.getPort()) + documentPath })
        {
            UpdateChecker checker ("1.3.4", UpdateChecker::Config { url });
            checker.startIfDue();
            EXPECT_FALSE (checker.isThreadRunning());
        }
        EXPECT_EQ (server.getConnectionCount(), 0);
    }
}

namespace
{
    // Two threads call startIfDue on the same checker at once, and only one of the calls may lead
    // to a request. There is no fixture here, so the test seeds the settings itself.
    TEST (UpdateCheckerStress, SimultaneousStartsCheckOncePerChecker)
    {
        constexpr int rounds = 10;
        LoopbackHttpServer server;
        server.setBehaviour (LoopbackHttpServer::answer (200, "{\"version\": \"1.3.5\"}"));

        for (int round = 0; round < rounds; ++round)
        {
            // Needed in every round: the round before stored today's date, after which no check
            // would be due.
            AppSettings::setUpdateCheckResult (earlierDate, earlierVersion);
            UpdateChecker checker ("1.3.4", UpdateChecker::Config { server.url (documentPath) });
            std::thread other ([&checker] { checker.startIfDue(); });
            checker.startIfDue();
            // Once both calls have returned, the check has been started by one of them, so the
            // wait below covers it. The other thread also uses the checker by reference and must
            // end before it is destroyed.
            other.join();
            ASSERT_TRUE (checker.waitForThreadToExit (15000));
        }

        // Each request is recorded before its answer goes out, so all are in by now.
        EXPECT_EQ (server.getRequests().size(), static_cast<size_t> (rounds));
    }

    TEST (UpdateCheckerStress, DestroyingRightAfterStartNeverDeliversOrHangs)
    {
        LoopbackHttpServer server;
        server.setBehaviour (LoopbackHttpServer::answer (200, "{\"version\": \"9.9.9\"}"));
        int calls = 0;

        for (int round = 0; round < 20; ++round)
        {
            UpdateChecker checker ("1.3.4", UpdateChecker::Config { server.url (documentPath) });
            checker.setCallback ([&calls] (const juce::String&, bool) { ++calls; });
            // The checker is destroyed as the loop body ends, right after this call. Messages are
            // not pumped until all 20 are gone, so a delivery posted in time must find its checker
            // missing.
            checker.startIfDue();
        }

        ASSERT_TRUE (pumpPendingMessages());
        EXPECT_EQ (calls, 0);
        // Only an upper bound: a checker may be destroyed before it connects, and one that finds
        // today's date stored makes no request.
        EXPECT_LE (server.getConnectionCount(), 20);
    }
}
