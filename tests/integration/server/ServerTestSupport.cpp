#include "ServerTestSupport.h"

#include <gtest/gtest.h>
#include <stdlib.h>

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

LiveServer::LiveServer(LiveServerSettings settings) : releaseFolder_(folder_.Path() / "release")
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
    intake_ = std::make_unique<ReportIntake>(*queue_, settings.limits);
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

std::unique_ptr<httplib::Client> LiveServer::Client() const
{
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port_);
    client->set_url_encode(false);
    client->set_connection_timeout(5);
    client->set_read_timeout(10);
    return client;
}

httplib::Result LiveServer::Get(const std::string& target) const { return Client()->Get(target); }

}  // namespace lexora::test
