#pragma once
// A real HTTP server on 127.0.0.1 for the service client's tests: answers each
// path from a table and records every request target exactly as it arrived.

#include <httplib.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lexora::testing {

struct StubAnswer {
    int status = 200;
    std::string body;
    std::string location;  // sent as Location when not empty
};

class ServiceStub {
public:
    // `requestsPerConnection`: after that many requests the stub closes a connection.
    explicit ServiceStub(std::size_t requestsPerConnection = 100)
    {
        server_.set_keep_alive_max_count(requestsPerConnection);
        server_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
            Reply(request, response);
            response.set_header(kAnsweredHeader, "1");
            return httplib::Server::HandlerResponse::Handled;
        });
        // cpp-httplib refuses a target with a second "?" (every report, once the
        // random suffix follows its query) with 400 before any handler runs; only the
        // error handler sees such a request.
        server_.set_error_handler(httplib::Server::HandlerWithResponse(
            [this](const httplib::Request& request, httplib::Response& response) {
                if (!response.has_header(kAnsweredHeader)) {
                    Reply(request, response);
                }
                return httplib::Server::HandlerResponse::Handled;
            }));
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) {
            std::this_thread::yield();  // stop() before the accept loop runs would not end it
        }
    }
    ~ServiceStub()
    {
        server_.stop();
        thread_.join();
    }
    ServiceStub(const ServiceStub&) = delete;
    ServiceStub& operator=(const ServiceStub&) = delete;

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

    void Answer(const std::string& path, StubAnswer answer)
    {
        std::lock_guard lock(mutex_);
        answers_[path] = std::move(answer);
    }

    std::vector<std::string> Targets() const
    {
        std::lock_guard lock(mutex_);
        return targets_;
    }

    // The client's port of each request's connection, in order.
    std::vector<int> ClientPorts() const
    {
        std::lock_guard lock(mutex_);
        return clientPorts_;
    }

    std::string LastTarget() const
    {
        std::lock_guard lock(mutex_);
        return targets_.empty() ? std::string() : targets_.back();
    }

private:
    static constexpr const char* kAnsweredHeader = "X-Stub-Answered";

    void Reply(const httplib::Request& request, httplib::Response& response)
    {
        std::lock_guard lock(mutex_);
        targets_.push_back(request.target);
        clientPorts_.push_back(request.remote_port);
        const auto answer = answers_.find(request.path);
        const StubAnswer reply = answer != answers_.end() ? answer->second : StubAnswer{200, "ok", {}};
        response.status = reply.status;
        response.set_content(reply.body, "text/plain");
        if (!reply.location.empty()) {
            response.set_header("Location", reply.location);
        }
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, StubAnswer> answers_;
    std::vector<std::string> targets_;
    std::vector<int> clientPorts_;
};

}  // namespace lexora::testing
