// desktop-load: simulated desktop programs against a lexora-server (or a balancer in
// front of several), on the loopback interface only.
//
// Each simulated desktop probes the base address every 3 s with the program's "?&N"
// suffix, sends a report now and then and looks up a word now and then. Requests are
// scheduled at their times (open loop) and carried over a pool of keep-alive
// connections; a request's latency counts from the time it was due, so a server that
// falls behind shows it in the latency instead of slowing the generator down.
//
//   desktop-load --port P --desktops N --seconds S [--connections C] [--words FILE]
//                [--report-every S] [--lookup-every S]
//
// Prints one line: offered and answered rates, p50/p99 latency in ms, errors.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// kKinds counts the kinds and sizes every per-kind array below; the order here must match
// kKindNames, `rates` and `gap`.
enum Kind { Probe, Report, Lookup, kKinds };
const char* const kKindNames[kKinds] = {"probes", "reports", "look-ups"};

// `due` is when the schedule wanted the request sent, not when a connection took it; `text` is the
// complete HTTP request.
struct Request {
    Kind kind;
    Clock::time_point due;
    std::string text;
};

// `fd` is -1 only between Close and Open. `connected` turns true once the non-blocking connect
// reports success. `busy` holds from taking a request until it is finished. `in` gathers the bytes
// received. `sent` is how much of request.text has been written.
struct Connection {
    int fd = -1;
    bool busy = false;
    bool connected = false;
    Request request;
    std::string in;
    size_t sent = 0;
};

// `micros` keeps one latency per answered request, in microseconds from the request's due time.
struct Stats {
    uint64_t done = 0, errors = 0;
    std::vector<uint32_t> micros;
};

int port = 0;
int epollFd = -1;

// The socket is non-blocking, so connect returns before the handshake ends; the main loop learns
// the result from the first EPOLLOUT. The epoll data is &c, so Connection objects must never move
// while registered.
void Open(Connection& c)
{
    c.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    const int one = 1;
    // TCP_NODELAY sends each small request at once instead of waiting to batch it.
    setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // loopback only, whatever is asked
    connect(c.fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Clearing `in` keeps bytes from the previous connection from being parsed as the next answer.
    c.connected = false;
    c.in.clear();
    // EPOLLOUT is asked for only to learn when the connect completes; the main loop drops it then,
    // because a level-triggered writable socket would wake epoll_wait on every pass.
    epoll_event event{EPOLLIN | EPOLLOUT | EPOLLRDHUP, {.ptr = &c}};
    epoll_ctl(epollFd, EPOLL_CTL_ADD, c.fd, &event);
}

// Close leaves `busy` as it is, so callers finish a pending request first.
void Close(Connection& c)
{
    epoll_ctl(epollFd, EPOLL_CTL_DEL, c.fd, nullptr);
    close(c.fd);
    c.fd = -1;
}

// The length of a whole answer at the start of `in`, or 0 while incomplete.
size_t AnswerLength(const std::string& in, int& status, bool& closes)
{
    const size_t headEnd = in.find("\r\n\r\n");
    if (headEnd == std::string::npos) return 0;
    // Offset 9 skips "HTTP/1.1 ", so "HTTP/1.1 200 OK" gives 200; a buffer of 12 bytes or fewer
    // gives 0, which counts as an error.
    status = in.size() > 12 ? std::atoi(in.c_str() + 9) : 0;
    size_t length = 0;
    std::string head = in.substr(0, headEnd);
    // Header names are lowercased so matching ignores case; the status was read first and is not
    // affected.
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char ch) { return std::tolower(ch); });
    // The "\r\n" prefix matches only at the start of a header line, and 17 is the length of
    // "\r\ncontent-length:". strtoul skips the space after the colon; without the header the body
    // length stays 0.
    if (const size_t at = head.find("\r\ncontent-length:"); at != std::string::npos) {
        length = std::strtoul(head.c_str() + at + 17, nullptr, 10);
    }
    closes = head.find("\r\nconnection: close") != std::string::npos;
    // With the head ending at offset 100 and a Content-Length of 20, the answer is complete once
    // `in` holds 124 bytes, and 124 is returned.
    return in.size() >= headEnd + 4 + length ? headEnd + 4 + length : 0;
}

// nth_element partly reorders `values`, which is why callers pass copies. With 200 values and p
// 0.99 the index is 198; the min keeps p 1.0 inside the vector. The result is in milliseconds.
double Percentile(std::vector<uint32_t>& values, double p)
{
    if (values.empty()) return 0;
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at] / 1000.0;
}

}  // namespace

int main(int argc, char** argv)
{
    long desktops = 1000, connections = 50;
    double seconds = 10, reportEvery = 3600, lookupEvery = 300;
    std::string wordsFile;
    // Options are read in pairs, so an odd last argument is never looked at; --seconds is capped
    // at 600.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--port") port = std::stoi(value);
        else if (name == "--desktops") desktops = std::stol(value);
        else if (name == "--seconds") seconds = std::min(std::stod(value), 600.0);
        else if (name == "--connections") connections = std::stol(value);
        else if (name == "--words") wordsFile = value;
        else if (name == "--report-every") reportEvery = std::stod(value);
        else if (name == "--lookup-every") lookupEvery = std::stod(value);
        else { std::fprintf(stderr, "unknown option %s\n", name.c_str()); return 2; }
    }
    if (port <= 0 || desktops <= 0 || connections <= 0) {
        std::fprintf(stderr, "usage: desktop-load --port P --desktops N --seconds S [...]\n");
        return 2;
    }
    // A words file replaces the built-in list only if it has at least one non-empty line.
    std::vector<std::string> words = {"apple", "went", "water", "children", "studies", "qzxv"};
    if (!wordsFile.empty()) {
        std::ifstream in(wordsFile);
        std::vector<std::string> read;
        for (std::string word; std::getline(in, word);) if (!word.empty()) read.push_back(word);
        if (!read.empty()) words = read;
    }
    // Raising the soft limit on open files to the hard limit lets a large --connections open its
    // sockets; failures here are not checked.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    epollFd = epoll_create1(0);
    // The pool is sized once and never grows, which keeps the &c pointers held by epoll valid.
    std::vector<Connection> pool(static_cast<size_t>(connections));
    for (Connection& c : pool) Open(c);

    // The fixed seed makes the sequence of targets, desktops and gaps the same on every run.
    std::mt19937_64 random(42);
    // These are rates per second: each desktop probes every 3 s, so 1000 desktops give about 333.3
    // probes/s, 0.28 reports/s at 3600 s and 3.33 look-ups/s at 300 s.
    const double rates[kKinds] = {desktops / 3.0, desktops / reportEvery, desktops / lookupEvery};
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    Clock::time_point next[kKinds];
    for (int k = 0; k < kKinds; ++k) next[k] = start;
    // Exponential gaps make reports and look-ups arrive as Poisson streams at their rates; the
    // probe entry is never drawn from, since probes step evenly.
    std::exponential_distribution<double> gap[kKinds] = {std::exponential_distribution<double>(rates[Probe]),
                                                         std::exponential_distribution<double>(rates[Report]),
                                                         std::exponential_distribution<double>(rates[Lookup])};
    // "start" and "quit" are listed twice, so each is drawn with chance 2/6 and the other two
    // events with 1/6.
    const char* const events[] = {"start", "quit", "start", "quit", "fistrun", "update"};
    std::deque<Request> waiting;
    Stats stats[kKinds];
    uint64_t offered[kKinds] = {};
    uint64_t sequence = 0;

    // Each request gets a random desktop number and a random "?&N" suffix from 1 to 10000; the due
    // time is passed through unchanged.
    const auto make = [&](Kind kind, Clock::time_point due) {
        const long desktop = static_cast<long>(random() % static_cast<uint64_t>(desktops));
        const std::string suffix = "?&" + std::to_string(1 + random() % 10000);
        std::string target;
        if (kind == Probe) target = "/" + suffix;
        else if (kind == Report)
            target = "/cs/sendinfo.asp?a=" + std::string(events[random() % 6]) + "&hs=DESKTOP-" +
                     std::to_string(desktop) + "&v=0.9.916" + suffix;
        else target = "/cs/search.asp?w=" + words[random() % words.size()] + "&hs=DESKTOP-" + std::to_string(desktop) +
                      "&v=0.9.916" + suffix;
        ++sequence;
        // HTTP/1.1 without a Connection header keeps the connection open, so the pool reuses it.
        return Request{kind, due, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: desktop-load\r\n\r\n"};
    };
    // Latency runs from the due time, so time spent in `waiting` and on a slow connection counts
    // too. Clearing `busy` lets the connection take the next waiting request.
    const auto finish = [&](Connection& c, bool ok) {
        Stats& s = stats[c.request.kind];
        if (ok) {
            ++s.done;
            s.micros.push_back(static_cast<uint32_t>(
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - c.request.due).count()));
        } else {
            ++s.errors;
        }
        c.busy = false;
    };
    // `sent` carries progress across calls. This returns false when the socket is closed (0
    // written) or fails with anything other than EAGAIN, and true once all is written or the
    // kernel buffer is full.
    const auto send = [&](Connection& c) {
        while (c.sent < c.request.text.size()) {
            const ssize_t n = ::send(c.fd, c.request.text.data() + c.sent, c.request.text.size() - c.sent, MSG_NOSIGNAL);
            if (n <= 0) return n < 0 && errno == EAGAIN;
            c.sent += static_cast<size_t>(n);
        }
        return true;
    };

    epoll_event events_[256];
    while (true) {
        const auto now = Clock::now();
        // Every instant already due is queued before moving on, so a late pass makes a burst
        // rather than dropping requests, and the offered rate stays as scheduled.
        if (now < end) {
            for (int k = 0; k < kKinds; ++k) {
                while (next[k] <= now) {
                    waiting.push_back(make(static_cast<Kind>(k), next[k]));
                    ++offered[k];
                    // Probes evenly spaced (each desktop on its own 3 s clock), the rest at random.
                    const double step = k == Probe ? 1.0 / rates[Probe] : gap[k](random);
                    next[k] += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(step));
                }
            }
        } else {
            // After the end, the loop drains until nothing is waiting or in flight, or for at most
            // 3 s more; whatever is left then counts as an error in the summary.
            const bool idle = waiting.empty() && std::none_of(pool.begin(), pool.end(), [](auto& c) { return c.busy; });
            if (idle || now > end + std::chrono::seconds(3)) break;
        }
        // Waiting requests go to free connections in arrival order. On a connection still
        // connecting, the request waits and is sent when the connect completes.
        for (Connection& c : pool) {
            if (!c.busy && !waiting.empty() && c.fd >= 0) {
                c.request = std::move(waiting.front());
                waiting.pop_front();
                c.busy = true;
                c.sent = 0;
                // A failed send counts the request as an error, not a retry, and replaces the
                // connection.
                if (c.connected && !send(c)) {
                    finish(c, false);
                    Close(c);
                    Open(c);
                }
            }
        }
        // The 1 ms timeout bounds how late the next pass can queue due requests when no socket is
        // active.
        const int n = epoll_wait(epollFd, events_, 256, 1);
        for (int i = 0; i < n; ++i) {
            Connection& c = *static_cast<Connection*>(events_[i].data.ptr);
            // On an unconnected socket, EPOLLOUT marks the end of the connect, and SO_ERROR tells
            // whether it worked.
            if (!c.connected && (events_[i].events & EPOLLOUT)) {
                int error = 0;
                socklen_t length = sizeof error;
                getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &error, &length);
                if (error != 0) {
                    if (c.busy) finish(c, false);
                    Close(c);
                    Open(c);
                    continue;
                }
                c.connected = true;
                // The connection is established, so from now on only readable data and the peer
                // closing matter.
                epoll_event event{EPOLLIN | EPOLLRDHUP, {.ptr = &c}};
                epoll_ctl(epollFd, EPOLL_CTL_MOD, c.fd, &event);
                if (c.busy && !send(c)) {
                    finish(c, false);
                    Close(c);
                    Open(c);
                    continue;
                }
            }
            // Reading goes on until recv would block; 0 means the server closed its end.
            if (events_[i].events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) {
                char buffer[16384];
                ssize_t got;
                bool closed = false;
                while ((got = recv(c.fd, buffer, sizeof buffer, 0)) > 0) c.in.append(buffer, static_cast<size_t>(got));
                if (got == 0 || (got < 0 && errno != EAGAIN)) closed = true;
                int status = 0;
                bool closes = false;
                // Only a busy connection parses, and one answer per event is enough because each
                // connection carries one request at a time. Any status other than 200 counts as an
                // error.
                if (const size_t length = c.busy ? AnswerLength(c.in, status, closes) : 0) {
                    c.in.erase(0, length);
                    finish(c, status == 200);
                }
                // A closed socket, or an answer saying "Connection: close", leads to a fresh
                // connection; a request still waiting for its answer becomes an error.
                if (closed || closes) {
                    if (c.busy) finish(c, false);  // cut before its answer
                    Close(c);
                    Open(c);
                }
            }
        }
    }
    // Elapsed time includes the draining phase, so the printed rates are averaged over the whole
    // run.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<uint32_t> all;
    uint64_t errors = 0;
    std::printf("desktops %ld, %.0f s, %ld connections:", desktops, seconds, connections);
    for (int k = 0; k < kKinds; ++k) {
        std::printf(" %s/s %.0f (offered %.0f)", kKindNames[k], stats[k].done / elapsed, offered[k] / elapsed);
        all.insert(all.end(), stats[k].micros.begin(), stats[k].micros.end());
        // Requests offered but neither answered nor failed, that is still waiting or in flight at
        // the end, are added to the errors: offered 1000, done 990 and errors 4 prints 10.
        errors += stats[k].errors + (offered[k] - stats[k].done - stats[k].errors);
    }
    // Copied, because Percentile reorders the vector it gets.
    std::vector<uint32_t> probes = stats[Probe].micros;
    std::printf(", probe p50 %.1f ms p99 %.1f ms, all p50 %.1f ms p99 %.1f ms, errors %llu\n",
                Percentile(probes, 0.5), Percentile(probes, 0.99), Percentile(all, 0.5), Percentile(all, 0.99),
                static_cast<unsigned long long>(errors));
    return 0;
}
