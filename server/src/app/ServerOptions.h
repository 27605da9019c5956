#pragma once
// Command line of lexora-server.

#include <optional>
#include <string>
#include <vector>

#include "http/ConnectionLimits.h"
#include "reports/ReportLimiter.h"

namespace lexora {

struct ServerOptions {
    enum class Command { Serve, Help, CreateKeys, Sign, Verify };

    Command command = Command::Serve;
    std::string address = "127.0.0.1";
    int port = 8390;
    std::string dataFolder;     // holds lexora-dict.idx
    std::string releaseFolder;  // holds ver.txt, lexoradict.exe, lexoradict.exe.sig
    std::string database;       // usage reports: a SQLite file, or a postgresql:// URI
    size_t threads = 0;                     // event-loop threads; 0: one per core
    ConnectionLimits connections;           // its unlimited peers are the trusted proxies
    size_t reportBuffer = 100000;           // reports waiting for the database, at most
    ReportLimits reportLimits;
    std::vector<std::string> trustedProxies;  // whose X-Real-IP header names the client
    std::string secretKey;
    std::string publicKey;

    // The address pages link back to, e.g. "http://127.0.0.1:8390/".
    std::string BaseUrl() const;
};

// `programFolder` supplies the default folders: <programFolder>/data, <programFolder>/release.
std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& arguments,
                                                const std::string& programFolder, std::string& error);

extern const char* const kServerUsage;

}  // namespace lexora
