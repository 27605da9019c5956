#include "ServerTestSupport.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#ifndef LEXORA_TEST_INDEX
#error "LEXORA_TEST_INDEX must name the built dictionary index"
#endif

namespace lexora::test {

const DictionaryIndex& BuiltDictionary()
{
    static const DictionaryIndex dictionary = [] {
        std::string error;
        std::optional<DictionaryIndex> loaded = DictionaryIndex::Load(LEXORA_TEST_INDEX, error);
        if (!loaded) {
            throw std::runtime_error("dictionary index not built: " + error);
        }
        return std::move(*loaded);
    }();
    return dictionary;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

LiveServer::LiveServer(LiveServerSettings settings)
    : releaseFolder_(folder_.Path() / "release"), server_(settings.workers, settings.connections)
{
    std::filesystem::create_directory(releaseFolder_);
    std::string error;
    store_ = ReportStore::Open(
        settings.database.empty() ? (folder_.Path() / "reports.sqlite3").string() : settings.database, error);
    if (!store_) {
        throw std::runtime_error(error);
    }
    ReportQueueSettings queueSettings;
    queueSettings.capacity = settings.reportBuffer;
    queue_ = std::make_unique<ReportQueue>(*store_, queueSettings, [](const std::string&) {});
    intake_ = std::make_unique<ReportIntake>(*queue_, settings.limits, settings.trustedProxies);
    release_ = std::make_unique<ReleaseFolder>(releaseFolder_.string(), "0.9.916");
    port_ = server_.Bind("127.0.0.1", 0);
    if (port_ <= 0) {
        throw std::runtime_error("cannot bind a loopback port");
    }
    router_ = std::make_unique<ServiceRouter>(BuiltDictionary(), *intake_, *release_, pronouncer_, BaseUrl());
    thread_ = std::thread([this] { server_.Run(*router_); });
}

LiveServer::~LiveServer()
{
    server_.Stop();
    thread_.join();
}

ReportStore& LiveServer::Reports()
{
    queue_->Flush(std::chrono::seconds(10));
    return *store_;
}

std::unique_ptr<httplib::Client> LoopbackClient(int port)
{
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_url_encode(false);
    client->set_connection_timeout(5);
    client->set_read_timeout(10);
    return client;
}

int ConnectLoopback(int port, const char* from)
{
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    const timeval timeout{30, 0};
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    inet_pton(AF_INET, from, &source.sin_addr);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(sock, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
        connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(sock);
        return -1;
    }
    return sock;
}

std::string ExchangeUntilClosed(int sock, const std::string& request)
{
    std::string answer;
    if (sock >= 0 && send(sock, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        for (ssize_t n; (n = recv(sock, buffer, sizeof buffer, 0)) > 0;) {
            answer.append(buffer, static_cast<size_t>(n));
        }
    }
    if (sock >= 0) close(sock);
    return answer;
}

std::unique_ptr<httplib::Client> LiveServer::Client() const { return LoopbackClient(port_); }

httplib::Result LiveServer::Get(const std::string& target) const { return Client()->Get(target); }

long long StatusValue(const std::string& status, const std::string& name)
{
    const size_t at = status.find(name + ": ");
    return at == std::string::npos ? -1 : std::stoll(status.substr(at + name.size() + 2));
}

std::vector<std::string> ServerArguments(const std::string& database, const std::vector<std::string>& more)
{
    std::vector<std::string> arguments = {"--port", "0", "--threads", "16", "--data",
                                          std::filesystem::path(LEXORA_TEST_INDEX).parent_path().string(),
                                          "--database", database};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

ServerProcess::ServerProcess(const std::vector<std::string>& arguments)
{
    int fds[2];
    if (pipe(fds) != 0) {
        throw std::runtime_error("no pipe");
    }
    pid_ = fork();
    if (pid_ == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv{const_cast<char*>(LEXORA_SERVER_PROGRAM)};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    // The banner names the port: "lexora-server: serving http://127.0.0.1:PORT/ (…)".
    std::string banner;
    char c = 0;
    while (read(fds[0], &c, 1) == 1) {
        banner += c;
        if (c != '\n') continue;
        const std::string prefix = "lexora-server: serving http://127.0.0.1:";
        if (const size_t at = banner.rfind(prefix); at != std::string::npos) {
            port_ = std::stoi(banner.substr(at + prefix.size()));
            break;
        }
    }
    output_ = banner;
    reader_ = std::thread([this, fd = fds[0]] {
        char buffer[4096];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
            const std::lock_guard lock(mutex_);
            output_.append(buffer, static_cast<size_t>(n));
        }
        close(fd);
    });
    if (port_ <= 0) {
        Terminate();
        throw std::runtime_error("lexora-server did not start: " + Output());
    }
}

ServerProcess::~ServerProcess()
{
    if (status_ < 0 && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable()) reader_.join();
}

int ServerProcess::Terminate()
{
    if (status_ < 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (reader_.joinable()) reader_.join();
    }
    return status_;
}

std::string ServerProcess::Output() const
{
    const std::lock_guard lock(mutex_);
    return output_;
}

std::unique_ptr<httplib::Client> ServerProcess::Client() const { return LoopbackClient(port_); }

}  // namespace lexora::test
