/*
 * Runs a throwaway PostgreSQL server for tests. The constructor takes the newest installed server
 * binaries, writes a random password file and builds a cluster with initdb in a temporary folder.
 * It then picks a free loopback port and starts the server with pg_ctl. As root, every server
 * command runs through runuser as the postgres account, which is first given the data folder and
 * the password file. running_ lets Stop and the destructor skip a server that is not running. Uri,
 * NewDatabase and Sql give the tests URIs, fresh databases and one-statement queries.
 */
#include "PostgresCluster.h"

#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <vector>

namespace lexora::test {
namespace {

namespace fs = std::filesystem;

// The newest installed server's programs (Debian keeps them apart from PATH).
std::string ServerPrograms()
{
    std::vector<fs::path> found;
    std::error_code ignored;
    // With an error_code, a missing /usr/lib/postgresql just gives an empty loop, which leads to
    // the "no PostgreSQL server" error below.
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ignored)) {
        if (fs::exists(entry.path() / "bin/initdb")) found.push_back(entry.path() / "bin");
    }
    if (found.empty()) {
        throw std::runtime_error("no PostgreSQL server installed (Debian package postgresql; scripts/install-deps.sh)");
    }
    // Version folders compare as integers, so "16" ranks above "9", where a text comparison would
    // put "9" last. The largest one is returned.
    std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
        return std::stoi(a.parent_path().filename()) < std::stoi(b.parent_path().filename());
    });
    return found.back().string();
}

// sin_port is left at zero, so bind makes the kernel choose an unused loopback port, which
// getsockname reads back. The socket is closed before the server binds that number.
int FreePort()
{
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
    close(sock);
    return ntohs(address.sin_port);
}

// Only a root run needs the postgres account. Otherwise the caller's own user owns the cluster and
// nullptr is returned.
const passwd* Owner() { return geteuid() == 0 ? getpwnam("postgres") : nullptr; }

}  // namespace

PostgresCluster& PostgresCluster::Shared()
{
    // A function-local static: built on the first call and destroyed at program exit.
    static PostgresCluster cluster;
    return cluster;
}

// folder_ is declared before bin_ and data_, so it already exists when data_ is built from its
// path.
PostgresCluster::PostgresCluster() : bin_(ServerPrograms()), data_((folder_.Path() / "data").string())
{
    std::random_device random;
    // Two random numbers make the password differ per run. The quote and the backslash exercise
    // both the password file and the percent-encoding in Uri.
    password_ = "pw-" + std::to_string(random()) + "'\\x" + std::to_string(random());  // quotes and a backslash
    const fs::path passwordFile = folder_.Path() / "password";
    lexora::testing::WriteAll(passwordFile, password_ + "\n");
    if (geteuid() == 0) {
        const passwd* owner = Owner();
        if (owner == nullptr) {
            throw std::runtime_error("running as root and no user \"postgres\" to run the cluster");
        }
        // The postgres account must be able to pass through the temporary folder to reach the data
        // folder, so group and others get execute but not read.
        fs::permissions(folder_.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        // Made beforehand only in the root case, so it can be handed to postgres before initdb
        // runs.
        fs::create_directory(data_);
        for (const fs::path& path : {fs::path(data_), passwordFile}) {
            if (chown(path.c_str(), owner->pw_uid, owner->pw_gid) != 0) {
                throw std::runtime_error("cannot hand " + path.string() + " to postgres");
            }
        }
    }
    // The superuser is named lexora and authenticates with SCRAM using the password file. initdb's
    // output goes to initdb.log, which Run appends to any failure.
    Run(Command("initdb") + " -D " + data_ + " -U lexora --auth=scram-sha-256 --pwfile=" + passwordFile.string() +
        " -E UTF8 --locale=C.UTF-8 --no-sync > " + (folder_.Path() / "initdb.log").string() + " 2>&1");
    port_ = FreePort();
    Start();
}

// Run throws on failure, and a destructor must not let that escape, so any error from stopping is
// dropped.
PostgresCluster::~PostgresCluster()
{
    try {
        Stop();
    } catch (...) {
    }
}

// As root, "initdb" becomes "runuser -u postgres -- <bin>/initdb". Otherwise it is just the
// program's path.
std::string PostgresCluster::Command(const std::string& tool) const
{
    return (geteuid() == 0 ? "runuser -u postgres -- " : "") + bin_ + "/" + tool;
}

void PostgresCluster::Run(const std::string& command) const
{
    // Any nonzero status from the shell throws, with initdb.log and server.log appended so the
    // cause is visible.
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("failed: " + command + "\n" +
                                 lexora::testing::ReadAll(folder_.Path() / "initdb.log") +
                                 lexora::testing::ReadAll(fs::path(data_) / "server.log"));
    }
}

void PostgresCluster::Start()
{
    // Light settings for a shared 2-core machine; fsync off: tests cut processes, not power.
    Run(Command("pg_ctl") + " -D " + data_ + " -l " + data_ + "/server.log -w -t 60 -o \"-c listen_addresses=127.0.0.1 -p " +
        std::to_string(port_) + " -k " + data_ +
        " -c fsync=off -c full_page_writes=off -c max_connections=60 -c shared_buffers=32MB\" start > /dev/null");
    // Set only after pg_ctl succeeded, so a failed start leaves the cluster marked as stopped.
    running_ = true;
}

void PostgresCluster::Stop()
{
    if (running_) {
        // Cleared before the stop command, so a stop that throws is not attempted again by the
        // destructor.
        running_ = false;
        Run(Command("pg_ctl") + " -D " + data_ + " -m fast -w -t 60 stop > /dev/null");
    }
}

std::string PostgresCluster::Uri(const std::string& database, bool withPassword) const
{
    std::string escaped;  // the password percent-encoded for the URI
    // Letters, digits and '-' pass unchanged, and every other byte becomes %XX. For example, an
    // apostrophe (0x27) gives "%27" and a backslash (0x5C) gives "%5C".
    for (const unsigned char c : password_) {
        if (std::isalnum(c) || c == '-') {
            escaped += static_cast<char>(c);
        } else {
            static const char hex[] = "0123456789ABCDEF";
            escaped += {'%', hex[c >> 4], hex[c & 15]};
        }
    }
    // Without the password, the URI still names the user lexora, so a client must supply the
    // password another way.
    return "postgresql://lexora" + (withPassword ? ":" + escaped : std::string()) + "@127.0.0.1:" +
           std::to_string(port_) + "/" + database;
}

std::string PostgresCluster::NewDatabase()
{
    // Names run reports1, reports2 and so on, and Stop or Start does not reset the counter.
    const std::string name = "reports" + std::to_string(++nextDatabase_);
    // The database is created from a connection to the postgres database, which always exists in a
    // fresh cluster.
    Sql(Uri("postgres"), "CREATE DATABASE " + name);
    return Uri(name);
}

std::string Sql(const std::string& uri, const std::string& sql)
{
    // A new connection is opened on every call, and PQfinish closes it even when connecting
    // failed.
    PGconn* connection = PQconnectdb(uri.c_str());
    std::string value;
    std::string error;
    if (PQstatus(connection) != CONNECTION_OK) {
        error = PQerrorMessage(connection);
    } else {
        PGresult* result = PQexec(connection, sql.c_str());
        const ExecStatusType status = PQresultStatus(result);
        // Only a completed command or a query result counts as success. The server's message is
        // copied before PQclear and PQfinish free it.
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            error = PQerrorMessage(connection);
        } else if (PQntuples(result) > 0 && PQnfields(result) > 0) {
            value = PQgetvalue(result, 0, 0);
        }
        PQclear(result);
    }
    PQfinish(connection);
    if (!error.empty()) {
        // The statement is put in front of the server's message, so the failing SQL is visible.
        throw std::runtime_error(sql + ": " + error);
    }
    return value;
}

}  // namespace lexora::test
