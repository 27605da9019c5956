#pragma once
// A real PostgreSQL server for tests: a private cluster made with initdb in a temporary
// folder, run by an unprivileged user (the "postgres" account when the tests run as
// root) on a free 127.0.0.1 port, with password authentication.

#include <string>

#include "TemporaryFolder.h"

namespace lexora::test {

class PostgresCluster {
public:
    // One cluster per test program, started on first use and stopped at exit.
    static PostgresCluster& Shared();

    PostgresCluster();
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // A new, empty database; its URI with the user and password in it.
    std::string NewDatabase();
    // The URI of `database`, with or without the password.
    std::string Uri(const std::string& database, bool withPassword = true) const;
    const std::string& Password() const { return password_; }
    int Port() const { return port_; }

    // Stops the server (fast shutdown: connections are cut) and starts it again.
    void Stop();
    void Start();

private:
    std::string Command(const std::string& tool) const;  // runs as the cluster's owner
    void Run(const std::string& command) const;

    lexora::testing::TemporaryFolder folder_;
    std::string bin_;
    std::string data_;
    std::string password_;
    int port_ = 0;
    int nextDatabase_ = 0;
    bool running_ = false;
};

// Runs `sql` on `uri`; throws with the server's message on failure. Returns the first
// value of the first row, or empty.
std::string Sql(const std::string& uri, const std::string& sql);

}  // namespace lexora::test
