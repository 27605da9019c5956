#include "updater/UpdateFlow.h"

#include "base/ReleaseManifest.h"
#include "base/Version.h"
#include "updater/DownloadProgressText.h"

#include <mutex>
#include <utility>

namespace lexora {

using namespace updater_text;

std::string CleanProgramFolder(std::string recorded)
{
    std::erase(recorded, '\0');
    const std::size_t first = recorded.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return recorded.substr(first, recorded.find_last_not_of(' ') - first + 1);
}

UpdateFlow::UpdateFlow(UpdateFlowPorts ports, UpdateFlowSetup setup) : ports_(ports), setup_(std::move(setup))
{
    animation_ = ports_.timers.CreateTimer(kCaptionAnimationInterval, TimerMode::Periodic, [this] { AnimateCaption(); });
    wait_ = ports_.timers.CreateTimer(kWaitAfterTerminating, TimerMode::SingleShot, [this] { OnWaited(); });
}

UpdateFlow::~UpdateFlow()
{
    // A download still running stops at its next progress report.
    cancelled_->store(true);
}

void UpdateFlow::InBackground(std::function<void()> work, std::function<void()> done)
{
    // The flow may be gone (its window closed) when the work ends.
    std::weak_ptr<int> alive = alive_;
    ports_.background.Run(std::move(work), [alive, done = std::move(done)] {
        if (!alive.expired()) done();
    });
}

void UpdateFlow::RunUpdate()
{
    statusText_ = kConnecting;
    step_ = 0;
    animationCounter_ = 0;
    animation_->SetEnabled(true);
    ports_.window.SetIcon(1, StepIcon::Arrow);
    ports_.window.SetHighlight(1, true);

    auto published = std::make_shared<std::string>();
    const TextFetcher& fetcher = ports_.fetcher;
    const std::string url = ports_.catalogue.UpdaterVersionTextUrl();
    InBackground([&fetcher, url, published] { *published = fetcher.HttpGetText(url, kVersionReadLimit); },
                 [this, published] { OnVersionText(*published); });
}

// Leaves the current row (caption as given by the caller beforehand) and makes
// `row` the current one.
void UpdateFlow::EnterRow(int row)
{
    ports_.window.SetHighlight(row - 1, false);
    ports_.window.SetHighlight(row, true);
    ports_.window.SetIcon(row, StepIcon::Arrow);
    ports_.window.SetIcon(row - 1, StepIcon::Check);
    step_ = row - 1;
}

void UpdateFlow::OnVersionText(const std::string& published)
{
    // Only a text of the version form is shown, compared or recorded.
    const std::optional<VersionRecord> version = ParseVersionText(published);
    if (!version) {
        ports_.window.SetIcon(1, StepIcon::Cross);
        Finish(UpdateOutcome::NoAnswer);
        return;
    }
    published_ = published;
    publishedVersion_ = *version;
    ports_.window.SetCaption(1, statusText_);
    statusText_ = kChecking;
    EnterRow(2);

    // Only a newer version is installed: an older one is never put back.
    if (publishedVersion_ <= InstalledVersion()) {
        ports_.window.SetIcon(2, StepIcon::Check);
        ports_.window.SetCaption(2, kUpToDate);
        Finish(UpdateOutcome::UpToDate);
        return;
    }
    ports_.window.SetCaption(2, statusText_);
    statusText_ = kDownloadStartText;
    EnterRow(3);
    StartDownload();
}

void UpdateFlow::StartDownload()
{
    if (setup_.downloadFolder.empty()) {
        OnDownloaded(false);
        return;
    }
    const std::string target = setup_.downloadFolder + "/" + kDownloadTargetName;
    const std::string manifest = setup_.downloadFolder + "/" + kManifestTargetName;
    const std::string manifestSignature = setup_.downloadFolder + "/" + kManifestSignatureTargetName;
    const std::string programUrl = ports_.catalogue.ProgramDownloadUrl();
    const std::string manifestUrl = ports_.catalogue.ManifestUrl();
    const std::string manifestSignatureUrl = ports_.catalogue.ManifestSignatureUrl();
    const VersionRecord published = publishedVersion_;

    // Progress reports arrive on the downloading thread; only a changed text is
    // handed to the user-interface thread.
    std::weak_ptr<int> alive = alive_;
    BackgroundWork& background = ports_.background;
    auto cancelled = cancelled_;
    auto lastText = std::make_shared<std::string>();
    const FileDownloader::ProgressSink progress = [this, alive, &background, cancelled,
                                                   lastText](const DownloadProgress& report) {
        const std::optional<std::string> text = DownloadProgressText(report);
        if (text && *text != *lastText) {
            *lastText = *text;
            background.PostToUi([this, alive, text = *text] {
                if (!alive.expired() && step_ == 2) statusText_ = text;
            });
        }
        return !cancelled->load();
    };
    const FileDownloader::ProgressSink quiet = [cancelled](const DownloadProgress&) { return !cancelled->load(); };

    auto complete = std::make_shared<bool>(false);
    FileDownloader& downloader = ports_.downloader;
    const SignatureVerifier& verifier = ports_.verifier;
    InBackground(
        [=, &downloader, &verifier] {
            // The signed manifest first: the program is fetched only when the manifest
            // holds and names the published version, and used only when it is exactly
            // the file the manifest describes.
            if (!downloader.DownloadFile(manifestUrl, manifest, quiet) ||
                !downloader.DownloadFile(manifestSignatureUrl, manifestSignature, quiet)) {
                return;
            }
            const std::optional<std::string> text = verifier.ReadSigned(manifest, manifestSignature, kLongestManifest);
            const std::optional<ReleaseManifest> release = text ? ParseReleaseManifest(*text) : std::nullopt;
            if (!release || release->version != published || !downloader.DownloadFile(programUrl, target, progress)) {
                return;
            }
            const std::optional<FileDigest> digest = verifier.Digest(target);
            *complete = digest && digest->length == release->length && digest->sha256 == release->sha256;
        },
        [this, complete] { OnDownloaded(*complete); });
}

void UpdateFlow::OnDownloaded(bool complete)
{
    if (!complete) {
        ports_.window.SetIcon(3, StepIcon::Cross);
        ports_.window.SetCaption(3, kDownloadFailed);
        Finish(UpdateOutcome::DownloadFailed);
        return;
    }
    ports_.window.SetCaption(3, kDownloaded);
    statusText_ = kInstalling;
    EnterRow(4);

    programFolder_ = CleanProgramFolder(ports_.settings.ReadText(Setting::AppPath));
    if (programFolder_.empty()) {
        FailInstallation(kNoInstallation);
        return;
    }
    // The new file is written beside the installed one before anything is ended,
    // so a folder that cannot take it ends the run with the old program untouched.
    auto prepared = std::make_shared<bool>(false);
    ProgramInstaller& installer = ports_.installer;
    const std::string downloaded = setup_.downloadFolder + "/" + kDownloadTargetName;
    const std::string installed = InstalledProgramPath();
    InBackground([&installer, prepared, downloaded, installed] { *prepared = installer.Prepare(downloaded, installed); },
                 [this, prepared] { OnPrepared(*prepared); });
}

void UpdateFlow::OnPrepared(bool prepared)
{
    if (!prepared) {
        FailInstallation(kInstallFailed);
        return;
    }
    // From here on the run must finish, so that the user ends with a working
    // program: the window cannot be closed until the new program is started or
    // the run has failed with the previous file in place.
    ports_.window.AllowClose(false);
    ports_.processes.EndProgram(InstalledProgramPath());
    wait_->SetEnabled(true);  // the 2 s also when nothing was ended
}

void UpdateFlow::OnWaited()
{
    auto committed = std::make_shared<bool>(false);
    ProgramInstaller& installer = ports_.installer;
    InBackground([&installer, committed] { *committed = installer.Commit(); },
                 [this, committed] { OnCommitted(*committed); });
}

void UpdateFlow::OnCommitted(bool committed)
{
    animation_->SetEnabled(false);
    if (!committed) {
        FailInstallation(kInstallFailed);
        return;
    }
    const LocalDateTime now = ToCivil(ports_.clock.Now());
    ports_.settings.Write(Setting::UpDateTime, FormatDateTime(now, setup_.dateTimeForm));
    ports_.settings.Write(Setting::Version, published_);

    const TextFetcher& fetcher = ports_.fetcher;
    const ServiceCatalogue& catalogue = ports_.catalogue;
    auto identity = setup_.machineIdentity;
    InBackground(
        [&fetcher, &catalogue, identity] {
            const std::string hs = identity ? identity() : std::string();
            fetcher.HttpGetText(catalogue.ReportUrl(ReportEvent::Update, hs, VersionText(kUpdaterVersion)),
                                kReportReadLimit);
        },
        [this] { OnReported(); });
}

void UpdateFlow::OnReported()
{
    ports_.window.SetCaption(4, kInstalled);
    ports_.window.SetHighlight(4, false);
    ports_.messageBox.Show(kFinishedMessage + published_, kWindowTitle, MessageButtons::Ok, MessageIcon::None);
    ports_.window.SetHighlight(5, true);
    ports_.window.SetIcon(5, StepIcon::Arrow);
    ports_.window.SetIcon(4, StepIcon::Check);
    step_ = 4;
    outcome_ = UpdateOutcome::Installed;
    if (!ports_.launcher.Launch(InstalledProgramPath())) {
        ports_.window.SetIcon(5, StepIcon::Cross);  // the window stays, so the user sees it
        ports_.window.AllowClose(true);
        return;
    }
    ports_.window.SetIcon(5, StepIcon::Check);
    ports_.window.EndProgram();
}

void UpdateFlow::FailInstallation(const char* text)
{
    ports_.window.SetIcon(4, StepIcon::Cross);
    ports_.window.SetCaption(4, text);
    Finish(UpdateOutcome::InstallFailed);
}

void UpdateFlow::Finish(UpdateOutcome outcome)
{
    animation_->SetEnabled(false);
    outcome_ = outcome;
    ports_.window.AllowClose(true);
}

void UpdateFlow::AnimateCaption()
{
    animationCounter_ = animationCounter_ + 1 == 4 ? 1 : animationCounter_ + 1;
    ports_.window.SetCaption(step_ + 1, statusText_ + std::string(static_cast<std::size_t>(animationCounter_), '.'));
}

// The recorded "Version"; when it is no version, the main program this updater came with.
VersionRecord UpdateFlow::InstalledVersion() const
{
    return ParseVersionText(ports_.settings.ReadText(Setting::Version)).value_or(kMainProgramVersion);
}

std::string UpdateFlow::InstalledProgramPath() const
{
    return programFolder_ + "/" + std::string(kMainProgramExecutable);
}

}  // namespace lexora
