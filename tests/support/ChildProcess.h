#pragma once
// A test program run as a real child process, its standard input and output piped
// to the test: lines written to it, lines read from it.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::testing {

class ChildProcess {
public:
    // Starts `program`; Started() tells whether it runs.
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments);
    // Ends a child that still runs at once (as a crash would) and waits for it.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const;
    // The next line of its output without the line end; nullopt once its output ends
    // (it has ended, or closed it). Blocks until then.
    std::optional<std::string> ReadLine();
    // False when the child no longer reads (it has ended).
    bool WriteLine(std::string_view line);
    // Closes its input: it reads the end of input.
    void CloseInput();

private:
    // Some bytes of its output; 0 once it has ended. One per platform.
    std::size_t ReadOutput(char* buffer, std::size_t size);

    struct Parts;
    std::unique_ptr<Parts> parts_;
    std::string pending_;  // output read beyond the last line returned
};

}  // namespace lexora::testing
