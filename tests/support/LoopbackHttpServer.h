#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

/**
    A tiny HTTP/1.1 server on 127.0.0.1 with a port chosen by the system, for tests of the
    network clients. Each connection is served on its own thread with the behaviour in force
    when it was accepted; every request is recorded. Nothing but loopback is ever contacted.
*/
class LoopbackHttpServer
{
public:
    using HeaderList = std::vector<std::pair<std::string, std::string>>;

    enum class Mode
    {
        respond,     // answer with status, headers and body, then close
        hang,        // read the request, never answer; hold the connection until the client closes it
        closeAtOnce, // close right after accepting, before reading anything
        garbage      // answer with bytes that are not HTTP, then close
    };

    struct Behaviour
    {
        Mode mode = Mode::respond;
        int status = 200;
        std::string body;
        HeaderList headers; // extra response headers
        bool waitForGate = false; // answer only once openGate() was called
        long declaredLength = -1; // Content-Length to announce instead of the body's size
    };

    static Behaviour answer (int status, std::string body, HeaderList headers = {});
    static Behaviour hang() { return { Mode::hang, 0, {}, {}, false, -1 }; }
    static Behaviour closeAtOnce() { return { Mode::closeAtOnce, 0, {}, {}, false, -1 }; }
    static Behaviour garbage() { return { Mode::garbage, 0, {}, {}, false, -1 }; }

    struct Request
    {
        std::string method, path, query; // query without the '?'
        HeaderList headers;              // in the order received
        std::string body;
        bool closedByClient = false;     // a hung connection the client hung up

        /** First header of that name (case-insensitive), or empty. */
        std::string header (const std::string& name) const;
        /** The query's name=value pairs in order, still URL-encoded. */
        HeaderList queryParameters() const;
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();

    int getPort() const noexcept { return port; }
    /** "http://127.0.0.1:<port>" followed by the path. */
    juce::String url (const juce::String& path) const;

    /** For connections accepted from now on. */
    void setBehaviour (Behaviour behaviour);

    /** Lets the answers held by waitForGate go out. */
    void openGate();

    std::vector<Request> getRequests() const;
    int getConnectionCount() const;

    /** Block until at least n connections were accepted / n requests recorded / n hung
        connections were closed by the client. False on time-out. */
    bool waitForConnections (int n, int timeoutMs = 10000) const;
    bool waitForRequests (int n, int timeoutMs = 10000) const;
    bool waitForClientHangUps (int n, int timeoutMs = 10000) const;

private:
    template <typename Predicate>
    bool waitFor (Predicate predicate, int timeoutMs) const;
    void acceptLoop();
    void serve (int fd, Behaviour behaviour);
    bool readRequest (int fd, Request& request);
    void holdUntilClosed (int fd, size_t requestIndex);

    int listenFd = -1;
    int port = 0;
    std::atomic<bool> stopping { false };

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    Behaviour behaviour;
    std::vector<Request> requests;
    int connections = 0;
    int clientHangUps = 0;
    bool gateOpen = false;

    std::thread acceptThread;
    std::vector<std::thread> workers; // guarded by mutex
};
