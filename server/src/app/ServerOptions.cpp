/*
 * Turns lexora-server's argument list into a ServerOptions value. An optional first word picks the
 * subcommand, then name/value pairs are read, each number checked against an inclusive range.
 * After the loop, folders left empty get defaults under the program folder, and the key files the
 * subcommand needs are checked. Any failure gives std::nullopt with the reason in `error`. BaseUrl
 * builds the address pages link back to from the address and port.
 */
#include "app/ServerOptions.h"

#include <arpa/inet.h>

#include <charconv>

namespace lexora {

const char* const kServerUsage =
    "usage: lexora-server [options]            serve the dictionary service\n"
    "       lexora-server keygen --secret-key FILE --public-key FILE\n"
    "       lexora-server sign   --secret-key FILE [--release DIR]\n"
    "       lexora-server verify --public-key FILE [--release DIR]\n"
    "\n"
    "options:\n"
    "  --address ADDR     address to listen on (default 127.0.0.1)\n"
    "  --port N           port to listen on (default 8390; 0 picks a free one)\n"
    "  --data DIR         folder with lexora-dict.idx (default: data/ beside the program)\n"
    "  --release DIR      folder with ver.txt, lexoradict.exe, lexoradict.exe.sig\n"
    "                     (default: release/ beside the program)\n"
    "  --database FILE|URI  usage reports: a SQLite file (default: DATA/reports.sqlite3)\n"
    "                     or a postgresql://[user@]host[:port]/dbname URI (password from\n"
    "                     the URI, PGPASSWORD or ~/.pgpass)\n"
    "  --threads N        event-loop threads serving the connections (default: one per\n"
    "                     core); idle and slow connections hold none\n"
    "  --request-time S   seconds a request may take to arrive whole (default 5)\n"
    "  --connections-per-address N  connections open at once from one address; IPv6: per /64\n"
    "                     (default 16; a trusted proxy is not limited)\n"
    "  --report-buffer N  reports waiting for the database before new ones are dropped\n"
    "                     (default 100000)\n"
    "  --reports-per-machine N   per machine identity and hour (default 12)\n"
    "  --reports-per-address N   per client address (IPv6: per /64) and hour (default 3600)\n"
    "  --reports-per-second N    in all, per process (default 500)\n"
    "  --trusted-proxy ADDR      a load balancer whose X-Real-IP header names the client\n"
    "                     (repeatable)\n"
    "  --help             show this text\n"
    "\n"
    "keygen writes a new Ed25519 key pair, the secret key (mode 0600) and the public key as\n"
    "hex; it never overwrites an existing key file. sign writes DIR/lexoradict.exe.sig, the 64-byte detached\n"
    "signature of DIR/lexoradict.exe, and DIR/lexoradict.manifest (the version of DIR/ver.txt, the program's\n"
    "length and SHA-256) with its signature DIR/lexoradict.manifest.sig; verify checks them all.\n";

std::string ServerOptions::BaseUrl() const
{
    std::string host = address == "0.0.0.0" || address == "::" ? "127.0.0.1" : address;
    if (host.find(':') != std::string::npos) {
        host = "[" + host + "]";
    }
    return "http://" + host + ":" + std::to_string(port) + "/";
}

std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& arguments,
                                                const std::string& programFolder, std::string& error)
{
    ServerOptions options;
    size_t i = 0;
    // Only the first argument can name a subcommand; the same word later on is rejected as an
    // unknown option, and without one the command stays Serve.
    if (!arguments.empty()) {
        const std::string& first = arguments[0];
        if (first == "keygen") options.command = ServerOptions::Command::CreateKeys, ++i;
        else if (first == "sign") options.command = ServerOptions::Command::Sign, ++i;
        else if (first == "verify") options.command = ServerOptions::Command::Verify, ++i;
    }
    // The whole text must parse as an int inside [low, high]: "80x" fails because `end` stops
    // short, and " 80" or "+80" fail in from_chars itself. The value is then cast to the target's
    // own type, so one lambda fills the int, size_t and limit fields alike.
    const auto number = [&error](const std::string& text, int low, int high, auto& out) {
        int value = 0;
        const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (failure != std::errc{} || end != text.data() + text.size() || value < low || value > high) {
            error = "not a number from " + std::to_string(low) + " to " + std::to_string(high) + ": " + text;
            return false;
        }
        out = static_cast<std::remove_reference_t<decltype(out)>>(value);
        return true;
    };
    for (; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        // --help wins wherever it stands, even after a subcommand, and returns at once, so later
        // arguments and the defaults below are never reached.
        if (name == "--help" || name == "-h") {
            options.command = ServerOptions::Command::Help;
            return options;
        }
        // Every option except --help takes a value, so a name in last place fails here whether it
        // is unknown or just missing its value.
        if (i + 1 >= arguments.size()) {
            error = "unknown option or missing value: " + name;
            return std::nullopt;
        }
        const std::string& value = arguments[++i];
        if (name == "--address") options.address = value;
        else if (name == "--port") { if (!number(value, 0, 65535, options.port)) return std::nullopt; }
        else if (name == "--threads") { if (!number(value, 1, 1024, options.threads)) return std::nullopt; }
        else if (name == "--request-time") {
            int seconds = 0;
            if (!number(value, 1, 3600, seconds)) return std::nullopt;
            options.connections.requestTime = std::chrono::seconds(seconds);
        }
        else if (name == "--connections-per-address") {
            if (!number(value, 1, 1000000, options.connections.perAddress)) return std::nullopt;
        }
        else if (name == "--data") options.dataFolder = value;
        else if (name == "--release") options.releaseFolder = value;
        else if (name == "--database") options.database = value;
        else if (name == "--report-buffer") { if (!number(value, 1, 10000000, options.reportBuffer)) return std::nullopt; }
        else if (name == "--reports-per-machine") {
            if (!number(value, 1, 1000000, options.reportLimits.perMachinePerHour)) return std::nullopt;
        }
        else if (name == "--reports-per-address") {
            if (!number(value, 1, 100000000, options.reportLimits.perAddressPerHour)) return std::nullopt;
        }
        else if (name == "--reports-per-second") {
            if (!number(value, 1, 1000000, options.reportLimits.perSecond)) return std::nullopt;
        }
        else if (name == "--trusted-proxy") {
            // The value is only checked to be an IPv4 or IPv6 literal and is stored as written. It
            // goes into both lists, so the proxy's X-Real-IP header is believed and its
            // connections skip the per-address limit.
            unsigned char bytes[sizeof(in6_addr)];
            if (inet_pton(AF_INET, value.c_str(), bytes) != 1 && inet_pton(AF_INET6, value.c_str(), bytes) != 1) {
                error = "not an IP address: " + value;
                return std::nullopt;
            }
            options.trustedProxies.push_back(value);
            options.connections.unlimitedPeers.push_back(value);
        }
        else if (name == "--secret-key") options.secretKey = value;
        else if (name == "--public-key") options.publicKey = value;
        else {
            error = "unknown option: " + name;
            return std::nullopt;
        }
    }
    // Defaults are filled in only after every option has been read, so the database default
    // follows a --data given anywhere on the line: "--data /srv/d" gives "/srv/d/reports.sqlite3".
    if (options.dataFolder.empty()) options.dataFolder = programFolder + "/data";
    if (options.releaseFolder.empty()) options.releaseFolder = programFolder + "/release";
    if (options.database.empty()) options.database = options.dataFolder + "/reports.sqlite3";
    // keygen writes both files and needs both paths; sign needs only the secret key and verify
    // only the public one.
    const bool needsSecret = options.command == ServerOptions::Command::CreateKeys ||
                             options.command == ServerOptions::Command::Sign;
    const bool needsPublic = options.command == ServerOptions::Command::CreateKeys ||
                             options.command == ServerOptions::Command::Verify;
    if ((needsSecret && options.secretKey.empty()) || (needsPublic && options.publicKey.empty())) {
        error = "the key file options are missing";
        return std::nullopt;
    }
    return options;
}

}  // namespace lexora
