#include "http/LexoraServer.h"

#include <sys/socket.h>

#include <chrono>
#include <thread>

#include "http/ServiceRouter.h"
#include "http/TolerantServer.h"

namespace lexora {

LexoraServer::LexoraServer(size_t workerThreads, ConnectionLimits limits)
    : server_(std::make_unique<TolerantServer>(workerThreads, std::move(limits)))
{
    // Debian's cpp-httplib is compiled with its defaults: Nagle's algorithm and
    // delayed ACKs stall every small reply by ~40 ms, and 8 workers starve while
    // keep-alive clients (every desktop program probes each 3 s) hold them.
    server_->set_tcp_nodelay(true);
    server_->set_keep_alive_max_count(100000);
    server_->set_keep_alive_timeout(10);
    server_->set_read_timeout(10);
    server_->set_payload_max_length(64 * 1024);
    // Rebinding after a restart despite connections in TIME_WAIT, but never sharing the
    // port with a second service (cpp-httplib's default, SO_REUSEPORT, lets it start).
    server_->set_socket_options([](socket_t socket) {
        const int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
}

LexoraServer::~LexoraServer() = default;

int LexoraServer::Bind(const std::string& address, int port)
{
    int bound = -1;
    if (port == 0) {
        bound = server_->bind_to_any_port(address);
    } else if (server_->bind_to_port(address, port)) {
        bound = port;
    }
    if (bound > 0) {
        server_->WidenBacklog();
    }
    return bound;
}

bool LexoraServer::Run(const ServiceRouter& router)
{
    const auto serve = [&router](const httplib::Request& request, httplib::Response& response) {
        Reply reply =
            router.Handle(request.target, router.ClientAddress(request.remote_addr, request.get_header_value("X-Real-IP")));
        response.status = reply.status;
        response.set_header("Accept-Ranges", "none");  // see RequestFraming: ranges are not served
        if (reply.sharedBody && !reply.sharedBody->empty()) {
            // Sent from the one shared copy: a download costs no memory of its own.
            const std::shared_ptr<const std::string> content = std::move(reply.sharedBody);
            response.set_content_provider(content->size(), reply.contentType,
                                          [content](size_t offset, size_t length, httplib::DataSink& sink) {
                                              return sink.write(content->data() + offset, length);
                                          });
        } else {
            response.body = std::move(reply.body);
            response.set_header("Content-Type", reply.contentType);
        }
    };
    const auto refuse = [](const httplib::Request&, httplib::Response& response) {
        response.status = 405;
        response.set_header("Allow", "GET, HEAD");
        response.set_content("method not allowed", "text/plain");
    };
    server_->Get(".*", serve);
    server_->Post(".*", refuse);
    server_->Put(".*", refuse);
    server_->Delete(".*", refuse);
    server_->Patch(".*", refuse);
    server_->Options(".*", refuse);
    // No body: the program's text fetch takes any body for the answer (a version text, advert lines).
    server_->set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        response.status = 500;
        response.body.clear();
    });
    runActive_ = true;
    const bool served = stopRequested_ || server_->listen_after_bind();
    runActive_ = false;
    return served;
}

void LexoraServer::Stop()
{
    stopRequested_ = true;
    // stop() does nothing until the listening loop runs; wait for it if Run has begun.
    while (runActive_ && !server_->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    server_->stop();
}

bool LexoraServer::IsRunning() const { return server_->is_running(); }

}  // namespace lexora
