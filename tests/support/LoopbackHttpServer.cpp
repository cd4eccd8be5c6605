/*
 * One thread accepts connections and starts a worker for each; the worker reads a single request,
 * records it and then answers, stalls or hangs up as its copy of the behaviour says. The records,
 * the gate and the worker list are shared under one mutex, and the condition variable announces
 * changes to the waiting test. Socket waits are short polls, so that threads notice the stop flag
 * the destructor sets before joining them.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

namespace
{
    // The longest a poll or gate wait lasts before its loop looks at the stop flag again.
    constexpr int pollMs = 20;
    // Until the headers are parsed this caps everything received; afterwards the announced body
    // length is added to it.
    constexpr size_t maxHeaderBytes = 64 * 1024;

    std::string lower (std::string s)
    {
        // Taking unsigned char matters: std::tolower is undefined for negative values, which a
        // plain char above 127 can be.
        std::transform (s.begin(), s.end(), s.begin(), [] (unsigned char c) { return static_cast<char> (std::tolower (c)); });
        return s;
    }

    std::string trim (const std::string& s)
    {
        const auto b = s.find_first_not_of (" \t");
        const auto e = s.find_last_not_of (" \t\r");
        // For " 42 " b is 1 and e is 2, so two characters are kept. Text of blanks alone has no b
        // and gives an empty string.
        return b == std::string::npos ? std::string() : s.substr (b, e - b + 1);
    }

    bool sendAll (int fd, const std::string& data)
    {
        size_t sent = 0;
        while (sent < data.size())
        {
            // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection
            // closed by the client into an error return instead of a SIGPIPE that would end the
            // test process.
            const auto n = ::send (fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<size_t> (n);
        }
        return true;
    }

    const char* reasonFor (int status)
    {
        switch (status)
        {
            case 200: return "OK";
            case 301: return "Moved Permanently";
            case 302: return "Found";
            case 404: return "Not Found";
            case 500: return "Internal Server Error";
            default:  return "Status";
        }
    }
}

//==============================================================================
LoopbackHttpServer::Behaviour LoopbackHttpServer::answer (int status, std::string body, HeaderList headers)
{
    // The last two values mean no waiting for the gate and a Content-Length taken from the body.
    return { Mode::respond, status, std::move (body), std::move (headers), false, -1 };
}

std::string LoopbackHttpServer::Request::header (const std::string& name) const
{
    for (const auto& h : headers)
        if (lower (h.first) == lower (name))
            return h.second;
    return {};
}

LoopbackHttpServer::HeaderList LoopbackHttpServer::Request::queryParameters() const
{
    // For "a=1&b" the first pass yields a with 1 and moves start to 4; the second finds no '&',
    // takes the rest and yields b with an empty value.
    HeaderList result;
    size_t start = 0;
    while (start < query.size())
    {
        auto end = query.find ('&', start);
        if (end == std::string::npos)
            end = query.size();
        const auto pair = query.substr (start, end - start);
        const auto eq = pair.find ('=');
        result.emplace_back (pair.substr (0, eq), eq == std::string::npos ? std::string() : pair.substr (eq + 1));
        start = end + 1;
    }
    return result;
}

//==============================================================================
LoopbackHttpServer::LoopbackHttpServer()
{
    listenFd = ::socket (AF_INET, SOCK_STREAM, 0);
    if (listenFd < 0)
        throw std::runtime_error ("socket");

    sockaddr_in address {};
    address.sin_family = AF_INET;
    // Port 0 lets the system pick a free one; getsockname below reads back which.
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);

    socklen_t length = sizeof (address);
    // The order counts: the port is known only after bind, and once listen succeeds clients can
    // connect even before the accept thread runs. On failure the socket is closed here because a
    // throwing constructor never reaches the destructor.
    if (::bind (listenFd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || ::listen (listenFd, 16) != 0
        || ::getsockname (listenFd, reinterpret_cast<sockaddr*> (&address), &length) != 0)
    {
        ::close (listenFd);
        throw std::runtime_error ("bind/listen on 127.0.0.1");
    }

    port = ntohs (address.sin_port);
    // Started last, since the loop uses the listening socket at once.
    acceptThread = std::thread ([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The accept thread is joined first, so no worker can be added once the list is taken.
    stopping.store (true);
    acceptThread.join();

    std::vector<std::thread> finished;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // Swapped out so that the joins happen without the mutex; workers lock it to record
        // requests and would otherwise deadlock with this thread.
        finished.swap (workers);
    }
    for (auto& t : finished)
        t.join();

    ::close (listenFd);
}

juce::String LoopbackHttpServer::url (const juce::String& path) const
{
    return "http://127.0.0.1:" + juce::String (port) + path;
}

void LoopbackHttpServer::setBehaviour (Behaviour b)
{
    const std::lock_guard<std::mutex> lock (mutex);
    behaviour = std::move (b);
}

void LoopbackHttpServer::openGate()
{
    const std::lock_guard<std::mutex> lock (mutex);
    // Nothing closes the gate again, so later gated answers go out without waiting.
    gateOpen = true;
    changed.notify_all();
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::getRequests() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    // A copy made under the lock, so the caller can walk through it while workers add more.
    return requests;
}

int LoopbackHttpServer::getConnectionCount() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return connections;
}

template <typename Predicate>
bool LoopbackHttpServer::waitFor (Predicate predicate, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock (mutex);
    // The predicate runs with the mutex held. It may read the guarded members directly but must
    // not call the public getters, which would lock the mutex a second time.
    return changed.wait_for (lock, std::chrono::milliseconds (timeoutMs), predicate);
}

bool LoopbackHttpServer::waitForConnections (int n, int timeoutMs) const
{
    return waitFor ([&] { return connections >= n; }, timeoutMs);
}

bool LoopbackHttpServer::waitForRequests (int n, int timeoutMs) const
{
    return waitFor ([&] { return static_cast<int> (requests.size()) >= n; }, timeoutMs);
}

bool LoopbackHttpServer::waitForClientHangUps (int n, int timeoutMs) const
{
    return waitFor ([&] { return clientHangUps >= n; }, timeoutMs);
}

//==============================================================================
void LoopbackHttpServer::acceptLoop()
{
    while (! stopping.load())
    {
        pollfd p { listenFd, POLLIN, 0 };
        if (::poll (&p, 1, pollMs) <= 0)
            continue;

        const int fd = ::accept (listenFd, nullptr, nullptr);
        if (fd < 0)
            continue;

        // The lock covers the count, the copy of the behaviour and the worker list together, so
        // setBehaviour falls wholly before or after a connection.
        const std::lock_guard<std::mutex> lock (mutex);
        ++connections;
        workers.emplace_back ([this, fd, b = behaviour] { serve (fd, b); });
        changed.notify_all();
    }
}

// Owns the descriptor and closes it on every path. A connection closed at once, or one whose
// request can't be read, counts as a connection but leaves no request.
void LoopbackHttpServer::serve (int fd, Behaviour b)
{
    if (b.mode == Mode::closeAtOnce)
    {
        ::close (fd);
        return;
    }

    Request request;
    if (! readRequest (fd, request))
    {
        ::close (fd);
        return;
    }

    size_t index = 0;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // An index stays valid because requests are only appended; a reference could dangle when
        // the vector grows.
        index = requests.size();
        requests.push_back (request);
        changed.notify_all();
    }

    switch (b.mode)
    {
        case Mode::hang:
            holdUntilClosed (fd, index);
            break;

        case Mode::garbage:
            sendAll (fd, std::string ("\x01\xfe\xff garbage, not a status line \x7f\r\n\x02\x03", 36));
            break;

        case Mode::respond:
        // Has already returned above and is listed only to complete the switch.
        case Mode::closeAtOnce:
        {
            if (b.waitForGate)
            {
                std::unique_lock<std::mutex> lock (mutex);
                // The destructor sets the stop flag without notifying, so the wait is timed. When
                // stopping, the answer is still sent.
                while (! gateOpen && ! stopping.load())
                    changed.wait_for (lock, std::chrono::milliseconds (pollMs));
            }

            std::string head = "HTTP/1.1 " + std::to_string (b.status) + " " + reasonFor (b.status) + "\r\n";
            // A declared length of 10 with a 5-byte body announces 10, sends 5 and closes, which
            // the client sees as a truncated answer.
            const auto length = b.declaredLength >= 0 ? static_cast<size_t> (b.declaredLength) : b.body.size();
            head += "Content-Length: " + std::to_string (length) + "\r\nConnection: close\r\n";
            for (const auto& h : b.headers)
                head += h.first + ": " + h.second + "\r\n";
            sendAll (fd, head + "\r\n" + b.body);
            break;
        }
    }

    ::shutdown (fd, SHUT_WR);
    ::close (fd);
}

// Each pass parses what has arrived, then checks for completeness, and only then waits for more.
// False means a malformed request line, too much data, a stop or a connection that ended early.
bool LoopbackHttpServer::readRequest (int fd, Request& request)
{
    std::string data;
    size_t headerEnd = std::string::npos;
    size_t contentLength = 0;
    bool headerParsed = false;

    for (;;)
    {
        // The flag is tested first so that headerEnd keeps its value once the headers are parsed.
        if (! headerParsed && (headerEnd = data.find ("\r\n\r\n")) != std::string::npos)
        {
            headerParsed = true;
            std::vector<std::string> lines;
            size_t start = 0;
            while (start < headerEnd)
            {
                // Always found: the last header line ends at the first half of the blank-line
                // marker.
                auto end = data.find ("\r\n", start);
                lines.push_back (data.substr (start, end - start));
                start = end + 2;
            }

            if (lines.empty())
                return false;

            const auto& requestLine = lines[0];
            const auto sp1 = requestLine.find (' ');
            const auto sp2 = requestLine.find (' ', sp1 + 1);
            if (sp1 == std::string::npos || sp2 == std::string::npos)
                return false;

            request.method = requestLine.substr (0, sp1);
            // In "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6
            // characters "/a?x=1", split into path "/a" and query "x=1".
            const auto target = requestLine.substr (sp1 + 1, sp2 - sp1 - 1);
            const auto q = target.find ('?');
            request.path = target.substr (0, q);
            request.query = q == std::string::npos ? std::string() : target.substr (q + 1);

            for (size_t i = 1; i < lines.size(); ++i)
            {
                const auto colon = lines[i].find (':');
                if (colon != std::string::npos)
                    request.headers.emplace_back (lines[i].substr (0, colon), trim (lines[i].substr (colon + 1)));
            }

            const auto length = request.header ("Content-Length");
            contentLength = length.empty() ? 0 : static_cast<size_t> (std::stoul (length));

            // Such a client holds its body back until it gets this interim answer, or for a while
            // at least.
            if (lower (request.header ("Expect")) == "100-continue")
                sendAll (fd, "HTTP/1.1 100 Continue\r\n\r\n");
        }

        // The 4 is the blank-line marker: headers ending at 50 with a 10-byte body are complete at
        // 64 bytes.
        if (headerParsed && data.size() >= headerEnd + 4 + contentLength)
        {
            request.body = data.substr (headerEnd + 4, contentLength);
            return true;
        }

        if (stopping.load() || data.size() > maxHeaderBytes + contentLength)
            return false;

        pollfd p { fd, POLLIN, 0 };
        if (::poll (&p, 1, pollMs) <= 0)
            continue;

        char buffer[4096];
        const auto n = ::recv (fd, buffer, sizeof (buffer), 0);
        if (n <= 0)
            return false;
        data.append (buffer, static_cast<size_t> (n));
    }
}

void LoopbackHttpServer::holdUntilClosed (int fd, size_t requestIndex)
{
    while (! stopping.load())
    {
        pollfd p { fd, POLLIN, 0 };
        if (::poll (&p, 1, pollMs) <= 0)
            continue;

        char buffer[256];
        // Further bytes are read and dropped; zero or an error means the client is gone. A server
        // stop ends the loop without counting a hang-up.
        if (::recv (fd, buffer, sizeof (buffer), 0) <= 0)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            requests[requestIndex].closedByClient = true;
            ++clientHangUps;
            changed.notify_all();
            return;
        }
    }
}
