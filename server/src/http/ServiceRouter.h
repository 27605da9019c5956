#pragma once
// Every address of the service, from the raw request target to the reply. Kept
// apart from the HTTP server so that each answer is plain data.

#include <memory>
#include <string>
#include <string_view>

#include "index/ChineseLookup.h"
#include "index/WordLookup.h"
#include "pages/PageRenderer.h"
#include "release/ReleaseFolder.h"
#include "reports/ReportIntake.h"
#include "speech/Pronouncer.h"
#include "spelling/SpellingSuggester.h"

namespace lexora {

struct Reply {
    Reply(int status, std::string contentType, std::string body)
        : status(status), contentType(std::move(contentType)), body(std::move(body))
    {
    }
    // Content held once in memory and shared by every answer that sends it.
    Reply(int status, std::string contentType, std::shared_ptr<const std::string> shared)
        : status(status), contentType(std::move(contentType)), sharedBody(std::move(shared))
    {
    }

    int status = 200;
    std::string contentType;
    std::string body;
    std::shared_ptr<const std::string> sharedBody;  // instead of `body` when set
};

class ServiceRouter {
public:
    // `baseUrl` is the address clients reach the service at, ending in "/".
    // `hunspellFolder`: where the spelling dictionaries are (see SpellingSuggester).
    ServiceRouter(const DictionaryIndex& dictionary, ReportIntake& reports, const ReleaseFolder& release,
                  Pronouncer& pronouncer, std::string_view baseUrl, std::string hunspellFolder = kHunspellFolder);

    static constexpr const char* kHunspellFolder = "/usr/share/hunspell";

    Reply Handle(std::string_view target, std::string_view clientAddress) const;
    // As Handle, but nothing where the answer may take milliseconds: speech synthesis, or
    // spelling suggestions not yet cached for a word the index does not know (Hunspell, one
    // request at a time per dictionary). The server then calls Handle beside its event loops, which must
    // not wait.
    std::optional<Reply> HandleQuickly(std::string_view target, std::string_view clientAddress) const;
    // The address a request came from: the peer's, or a trusted load balancer's X-Real-IP.
    std::string ClientAddress(std::string_view peer, std::string_view realIp) const
    {
        return reports_.ClientAddress(peer, realIp);
    }

private:
    std::optional<Reply> Route(std::string_view target, std::string_view clientAddress, bool quickly) const;
    std::optional<Reply> Search(std::string_view word, bool quickly) const;
    Reply Audio(std::string_view word, std::string_view voice) const;
    Reply RecordReport(std::string_view event, std::string_view identity, std::string_view version,
                       std::string_view clientAddress) const;
    Reply VersionText() const;
    Reply ReleaseFile(ReleaseFolder::File file) const;
    Reply Error(int status, std::string_view message) const;

    WordLookup lookup_;
    ChineseLookup chinese_;
    SpellingSuggester suggester_;
    ReportIntake& reports_;
    const ReleaseFolder& release_;
    Pronouncer& pronouncer_;
    PageRenderer pages_;
    std::string advertText_;
};

}  // namespace lexora
