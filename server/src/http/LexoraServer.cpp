#include "http/LexoraServer.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "http/RequestReader.h"
#include "http/ResponseEncoding.h"
#include "http/ServiceRouter.h"
#include "reports/ReportLimiter.h"

namespace lexora {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// A kept-alive connection may wait this long for its next request, and an answer may
// make no progress this long (a client that stopped reading) before the connection closes.
constexpr auto kIdleTime = std::chrono::seconds(10);
// After refusing a request the server stops sending and reads what else comes, so that the
// client gets the answer rather than a reset; this long at most.
constexpr auto kLingerTime = std::chrono::seconds(2);
constexpr size_t kMaxRequestsPerConnection = 100000;
// Answers that may take milliseconds (ServiceRouter::HandleQuickly) are made on these, beside
// the loops; speech and each Hunspell dictionary serve one request at a time anyway.
constexpr size_t kSlowAnswerThreads = 4;

std::string_view Reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return status < 400 ? "OK" : status < 500 ? "Bad Request" : "Internal Server Error";
    }
}

// An answer ready to send: its head, and a body either its own or shared.
struct Answer {
    int status = 200;
    std::string headers;  // "Name: value\r\n" lines beyond the status line, length and connection
    std::string body;
    std::shared_ptr<const std::string> sharedBody;  // instead of `body` when set

    std::string_view Body() const { return sharedBody ? std::string_view(*sharedBody) : std::string_view(body); }
};

Answer MakeAnswer(Reply reply, const HttpRequest& request)
{
    Answer answer;
    answer.status = reply.status;
    answer.headers = "Accept-Ranges: none\r\n";  // see RequestFraming: ranges are not served
    const auto contentType = [&] { answer.headers += "Content-Type: " + reply.contentType + "\r\n"; };
    if (reply.sharedBody && !reply.sharedBody->empty()) {
        contentType();
        answer.sharedBody = std::move(reply.sharedBody);  // the one shared copy: a download costs no memory of its own
    } else if (reply.body.empty() || !IsCompressibleType(reply.contentType)) {
        contentType();
        answer.body = std::move(reply.body);
    } else {
        contentType();
        answer.headers += "Vary: Accept-Encoding\r\n";
        if (AcceptsGzip(request.acceptEncoding)) {
            answer.headers += "Content-Encoding: gzip\r\n";
            answer.body = GzipFast(reply.body);
        } else {
            answer.body = std::move(reply.body);
        }
    }
    return answer;
}

Answer Answer500()
{
    // No body: the program's text fetch takes any body for the answer (a version text, advert lines).
    Answer answer;
    answer.status = 500;
    return answer;
}

Answer Refusal(int status)
{
    Answer answer;
    answer.status = status;
    return answer;
}

Answer MethodNotAllowed()
{
    Answer answer;
    answer.status = 405;
    answer.headers = "Allow: GET, HEAD\r\nContent-Type: text/plain\r\n";
    answer.body = "method not allowed";
    return answer;
}

class Connection;

// One event loop: its thread runs the connections it was given, and only it touches them.
struct Loop {
    asio::io_context context{1};
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::unordered_set<Connection*> connections;
    bool stopping = false;
};

}  // namespace

class LexoraServer::Impl {
public:
    Impl(size_t loopThreads, ConnectionLimits limits);

    int Bind(const std::string& address, int port);
    bool Run(const ServiceRouter& router);
    void Stop();
    bool IsRunning() const;

    // Called on a connection's loop.
    const ServiceRouter& Router() const { return *router_; }
    const ConnectionLimits& Limits() const { return limits_; }
    asio::thread_pool& SlowAnswers() { return slowAnswers_; }
    void Release(const std::string& address);

private:
    void Accept();
    // Counts a connection from `address` (ReportLimiter::AddressKey); false, and not counted,
    // when that address has its limit open already.
    bool Admit(const std::string& address);

    const ConnectionLimits limits_;
    std::mutex addressesMutex_;
    std::unordered_map<std::string, size_t> openByAddress_;  // only addresses with some
    asio::thread_pool slowAnswers_{kSlowAnswerThreads};
    std::vector<std::unique_ptr<Loop>> loops_;
    tcp::acceptor acceptor_;
    asio::steady_timer acceptRetry_;
    size_t nextLoop_ = 0;
    const ServiceRouter* router_ = nullptr;
    mutable std::mutex runMutex_;
    bool stopRequested_ = false;
    bool running_ = false;
};

namespace {

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(LexoraServer::Impl& server, Loop& loop, tcp::socket socket, std::string peer, std::string countedAs)
        : server_(server), loop_(loop), socket_(std::move(socket)), timer_(loop.context), peer_(std::move(peer)),
          countedAs_(std::move(countedAs))
    {
    }

    void Start()
    {
        loop_.connections.insert(this);
        if (loop_.stopping) {
            Close();
            return;
        }
        boost::system::error_code ignored;
        socket_.set_option(tcp::no_delay(true), ignored);
        SetDeadline(Clock::now() + kIdleTime);
        Read();
    }

    // The server stops: an idle connection closes now, others after their answer.
    void Stopping()
    {
        boost::system::error_code ignored;
        if (state_ == State::Waiting && !reader_.InRequest() && socket_.available(ignored) == 0) {
            // Not closed here: the read under way may have taken the start of a request
            // already, its handler not yet run. Cancelled, it ends in Close() unless it did.
            socket_.cancel(ignored);
        }
    }

private:
    enum class State { Waiting, Answering, Lingering, Closed };

    void Read()
    {
        socket_.async_read_some(asio::buffer(input_),
                                [self = shared_from_this()](const boost::system::error_code& error, size_t n) {
                                    self->OnRead(error, n);
                                });
    }

    void OnRead(const boost::system::error_code& error, size_t n)
    {
        if (state_ == State::Closed) {
            return;
        }
        if (state_ == State::Lingering) {
            error ? Close() : Read();  // read and dropped
            return;
        }
        if (error) {
            Close();
            return;
        }
        const bool begins = !reader_.InRequest();
        reader_.Receive(std::string_view(input_.data(), n));
        if (begins && reader_.InRequest()) {
            // However the client spreads its bytes, the request must be whole by then.
            requestDeadline_ = Clock::now() + server_.Limits().requestTime;
        }
        Process();
    }

    // Answers the next request buffered, or reads on.
    void Process()
    {
        switch (reader_.Next()) {
        case RequestReader::Outcome::NeedMore:
            if (loop_.stopping && !reader_.InRequest()) {
                Close();
                return;
            }
            SetDeadline(reader_.InRequest() ? requestDeadline_ : Clock::now() + kIdleTime);
            Read();
            return;
        case RequestReader::Outcome::Refused:
            closeAfter_ = true;
            lingerAfter_ = true;
            Send(Refusal(reader_.RefusalStatus()), false);
            return;
        case RequestReader::Outcome::Request:
            Serve(reader_.Take());
            return;
        }
    }

    void Serve(HttpRequest request)
    {
        state_ = State::Answering;
        SetDeadline(Clock::time_point::max());  // the time taken to answer is the server's, not the client's
        ++served_;
        closeAfter_ = !request.keepAlive || served_ >= kMaxRequestsPerConnection;
        keepAliveHeader_ = request.http10 && !closeAfter_;
        const bool head = request.method == "HEAD";
        if (request.method != "GET" && !head) {
            Send(MethodNotAllowed(), false);
            return;
        }
        // Most answers are made here on the loop; those that may take milliseconds beside it.
        if (std::optional<lexora::Answer> answer = Respond(request, true)) {
            Send(std::move(*answer), head);
            return;
        }
        asio::post(server_.SlowAnswers(), [self = shared_from_this(), request = std::move(request), head,
                                           work = asio::make_work_guard(loop_.context)]() mutable {
            auto answer = std::make_shared<lexora::Answer>(*self->Respond(request, false));
            asio::post(self->loop_.context, [self, answer, head] { self->Send(std::move(*answer), head); });
        });
    }

    // The answer to `request`; nothing when `quickly` and it may take long.
    std::optional<lexora::Answer> Respond(const HttpRequest& request, bool quickly) const
    {
        const ServiceRouter& router = server_.Router();
        try {
            const std::string client = router.ClientAddress(peer_, request.realIp);
            std::optional<Reply> reply;
            if (quickly) {
                reply = router.HandleQuickly(request.target, client);
            } else {
                reply = router.Handle(request.target, client);
            }
            if (!reply) {
                return std::nullopt;
            }
            return MakeAnswer(std::move(*reply), request);
        } catch (...) {
            return Answer500();
        }
    }

    void Send(lexora::Answer answer, bool head)
    {
        if (state_ == State::Closed) {
            return;
        }
        state_ = State::Answering;
        if (loop_.stopping) {
            closeAfter_ = true;
        }
        answer_ = std::move(answer);
        const std::string_view body = answer_.Body();
        head_.clear();
        head_ += "HTTP/1.1 ";
        head_ += std::to_string(answer_.status);
        head_ += ' ';
        head_ += Reason(answer_.status);
        head_ += "\r\n";
        head_ += answer_.headers;
        head_ += "Content-Length: ";
        head_ += std::to_string(body.size());
        head_ += closeAfter_ ? "\r\nConnection: close\r\n\r\n"
                             : keepAliveHeader_ ? "\r\nConnection: keep-alive\r\n\r\n" : "\r\n\r\n";
        bodyToSend_ = head ? std::string_view() : body;
        sent_ = 0;
        Write();
    }

    void Write()
    {
        SetDeadline(Clock::now() + kIdleTime);
        std::array<asio::const_buffer, 2> buffers;
        if (sent_ < head_.size()) {
            buffers[0] = asio::buffer(head_.data() + sent_, head_.size() - sent_);
            buffers[1] = asio::buffer(bodyToSend_.data(), bodyToSend_.size());
        } else {
            const size_t offset = sent_ - head_.size();
            buffers[0] = asio::buffer(bodyToSend_.data() + offset, bodyToSend_.size() - offset);
        }
        socket_.async_write_some(buffers, [self = shared_from_this()](const boost::system::error_code& error, size_t n) {
            self->OnWritten(error, n);
        });
    }

    void OnWritten(const boost::system::error_code& error, size_t n)
    {
        if (state_ == State::Closed) {
            return;
        }
        if (error) {
            Close();
            return;
        }
        sent_ += n;
        if (sent_ < head_.size() + bodyToSend_.size()) {
            Write();
            return;
        }
        answer_ = {};
        bodyToSend_ = {};
        if (lingerAfter_) {
            Linger();
            return;
        }
        if (closeAfter_) {
            Close();
            return;
        }
        state_ = State::Waiting;
        if (reader_.InRequest()) {
            requestDeadline_ = Clock::now() + server_.Limits().requestTime;  // pipelined: it began to arrive
        }
        Process();
    }

    // Sends no more and reads what the client still sends, then closes.
    void Linger()
    {
        state_ = State::Lingering;
        boost::system::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_send, ignored);
        SetDeadline(Clock::now() + kLingerTime);
        Read();
    }

    // One timer for every time limit: it goes off at `deadline_` as it is when it fires.
    void SetDeadline(Clock::time_point deadline)
    {
        deadline_ = deadline;
        if (!timerSet_ || deadline_ < timerAt_) {
            timerSet_ = true;
            timerAt_ = deadline_;
            timer_.expires_at(deadline_);
            timer_.async_wait([self = shared_from_this()](const boost::system::error_code& error) {
                self->OnTimer(error);
            });
        }
    }

    void OnTimer(const boost::system::error_code& error)
    {
        if (error || state_ == State::Closed) {
            return;  // cancelled: a nearer deadline was set, or the connection closed
        }
        timerSet_ = false;
        if (deadline_ <= Clock::now()) {
            Close();
            return;
        }
        SetDeadline(deadline_);
    }

    void Close()
    {
        if (state_ == State::Closed) {
            return;
        }
        state_ = State::Closed;
        boost::system::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
        timer_.cancel();
        loop_.connections.erase(this);
        if (!countedAs_.empty()) {
            server_.Release(countedAs_);
        }
    }

    LexoraServer::Impl& server_;
    Loop& loop_;
    tcp::socket socket_;
    asio::steady_timer timer_;
    const std::string peer_;
    const std::string countedAs_;  // the address key counted for the limit; empty when not counted
    State state_ = State::Waiting;
    RequestReader reader_;
    std::array<char, 16 * 1024> input_;
    Clock::time_point requestDeadline_;
    Clock::time_point deadline_;
    Clock::time_point timerAt_;
    bool timerSet_ = false;
    size_t served_ = 0;
    bool closeAfter_ = false;
    bool lingerAfter_ = false;
    bool keepAliveHeader_ = false;
    lexora::Answer answer_;
    std::string head_;
    std::string_view bodyToSend_;
    size_t sent_ = 0;
};

}  // namespace

LexoraServer::Impl::Impl(size_t loopThreads, ConnectionLimits limits)
    : limits_(std::move(limits)),
      loops_([loopThreads] {
          std::vector<std::unique_ptr<Loop>> loops(
              loopThreads > 0 ? loopThreads : std::max(1u, std::thread::hardware_concurrency()));
          for (auto& loop : loops) loop = std::make_unique<Loop>();
          return loops;
      }()),
      acceptor_(loops_[0]->context), acceptRetry_(loops_[0]->context)
{
}

int LexoraServer::Impl::Bind(const std::string& address, int port)
{
    boost::system::error_code error;
    tcp::resolver resolver(loops_[0]->context);
    const auto endpoints = resolver.resolve(address, std::to_string(port),
                                            tcp::resolver::passive | tcp::resolver::numeric_service, error);
    for (const auto& entry : endpoints) {
        acceptor_.close(error);
        if (acceptor_.open(entry.endpoint().protocol(), error)) continue;
        // Rebinding after a restart despite connections in TIME_WAIT, but never SO_REUSEPORT:
        // a second service on the same port must fail, not share it.
        if (acceptor_.set_option(tcp::acceptor::reuse_address(true), error)) continue;
        if (acceptor_.bind(entry.endpoint(), error)) continue;
        // A wide backlog: a burst of connections (a flood, or many programs starting together)
        // would otherwise make the kernel drop first packets, each retried only after a second.
        if (acceptor_.listen(asio::socket_base::max_listen_connections, error)) continue;
        const int bound = acceptor_.local_endpoint(error).port();
        if (!error) {
            return bound;
        }
    }
    acceptor_.close();
    errno = error ? error.value() : EADDRNOTAVAIL;
    return -1;
}

bool LexoraServer::Impl::Admit(const std::string& address)
{
    const std::lock_guard lock(addressesMutex_);
    size_t& open = openByAddress_[address];
    if (open >= limits_.perAddress) {
        if (open == 0) {
            openByAddress_.erase(address);
        }
        return false;
    }
    ++open;
    return true;
}

void LexoraServer::Impl::Release(const std::string& address)
{
    const std::lock_guard lock(addressesMutex_);
    const auto counted = openByAddress_.find(address);
    if (counted != openByAddress_.end() && --counted->second == 0) {
        openByAddress_.erase(counted);
    }
}

void LexoraServer::Impl::Accept()
{
    Loop& loop = *loops_[nextLoop_];
    nextLoop_ = (nextLoop_ + 1) % loops_.size();
    acceptor_.async_accept(loop.context, [this, &loop](const boost::system::error_code& error, tcp::socket socket) {
        if (error == asio::error::operation_aborted || !acceptor_.is_open()) {
            return;
        }
        if (error) {
            // Out of file descriptors, say: try again shortly rather than spin.
            acceptRetry_.expires_after(std::chrono::milliseconds(50));
            acceptRetry_.async_wait([this](const boost::system::error_code& e) {
                if (!e) Accept();
            });
            return;
        }
        boost::system::error_code ignored;
        const tcp::endpoint remote = socket.remote_endpoint(ignored);
        std::string peer = remote.address().to_string();
        // Counted by the socket's peer, never by a header the client could choose. A connection
        // over the limit is closed before anything is read.
        const bool counted = std::find(limits_.unlimitedPeers.begin(), limits_.unlimitedPeers.end(), peer) ==
                             limits_.unlimitedPeers.end();
        std::string address = counted ? ReportLimiter::AddressKey(peer) : std::string();
        if (counted && !Admit(address)) {
            socket.close(ignored);
        } else {
            auto connection =
                std::make_shared<Connection>(*this, loop, std::move(socket), std::move(peer), std::move(address));
            asio::post(loop.context, [connection] { connection->Start(); });
        }
        Accept();
    });
}

bool LexoraServer::Impl::Run(const ServiceRouter& router)
{
    {
        const std::lock_guard lock(runMutex_);
        if (stopRequested_) {
            return true;
        }
        if (!acceptor_.is_open()) {
            return false;
        }
        router_ = &router;
        for (auto& loop : loops_) {
            loop->work.emplace(loop->context.get_executor());
        }
        running_ = true;
    }
    asio::post(loops_[0]->context, [this] { Accept(); });
    std::vector<std::thread> threads;
    for (size_t i = 1; i < loops_.size(); ++i) {
        threads.emplace_back([this, i] { loops_[i]->context.run(); });
    }
    loops_[0]->context.run();
    for (auto& thread : threads) {
        thread.join();
    }
    const std::lock_guard lock(runMutex_);
    running_ = false;
    return true;
}

void LexoraServer::Impl::Stop()
{
    const std::lock_guard lock(runMutex_);
    if (stopRequested_) {
        return;
    }
    stopRequested_ = true;
    if (!running_) {
        return;
    }
    asio::post(loops_[0]->context, [this] {
        boost::system::error_code ignored;
        acceptor_.close(ignored);
        acceptRetry_.cancel();
    });
    for (auto& loop : loops_) {
        asio::post(loop->context, [loop = loop.get()] {
            loop->stopping = true;
            // Stopping() may close a connection, which leaves the set.
            const std::vector<Connection*> open(loop->connections.begin(), loop->connections.end());
            for (Connection* connection : open) {
                connection->Stopping();
            }
            loop->work.reset();
        });
    }
}

bool LexoraServer::Impl::IsRunning() const
{
    const std::lock_guard lock(runMutex_);
    return running_ && !stopRequested_;
}

LexoraServer::LexoraServer(size_t loopThreads, ConnectionLimits limits)
    : impl_(std::make_unique<Impl>(loopThreads, std::move(limits)))
{
}

LexoraServer::~LexoraServer() = default;

int LexoraServer::Bind(const std::string& address, int port) { return impl_->Bind(address, port); }

bool LexoraServer::Run(const ServiceRouter& router) { return impl_->Run(router); }

void LexoraServer::Stop() { impl_->Stop(); }

bool LexoraServer::IsRunning() const { return impl_->IsRunning(); }

}  // namespace lexora
