/*
 * Builds the in-memory browser profile the views share and the page behind each embedded view.
 * ServicePage lets only web addresses and about:blank load, sends a page's new-window requests to
 * the user's browser at most once a second, and turns tagged console messages from an injected
 * script into document-complete reports. Lifecycle changes mark a page waking from a discard as
 * quiet; loadFinished ends that and then loads any address Open held back in afterWake_.
 * WebBrowserView owns one ServicePage and escapes each address before handing it to Open.
 */
#include "mainwindow/WebBrowserView.h"

#include "mainwindow/ImmediateFrames.h"
#include "mainwindow/WebAddress.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace lexora {

namespace {

// A page may send the user to their browser at most this often, so a flood of
// pop-ups cannot open a flood of windows.
constexpr qint64 kOutsideOpenIntervalMs = 1000;

bool IsWebScheme(const QUrl& url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

QString DocumentReportSource(const QString& token)
{
    // The script gets this page's token in place of @TOKEN@, so its reports start with the prefix
    // javaScriptConsoleMessage looks for.
    QFile file(QStringLiteral(":/browser/DocumentReport.js"));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll()).replace(QStringLiteral("@TOKEN@"), token);
}

}  // namespace

QWebEngineProfile* SharedBrowserProfile(QObject* owner)
{
    // No storage name: an off-the-record profile keeps cache and cookies in memory.
    auto* profile = new QWebEngineProfile(owner);
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    QWebEngineSettings* settings = profile->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    return profile;
}

// The token is a random 64-bit number written as 16 zero-padded hex digits between
// "lexora-document:" and a colon, and it is made once per page.
ServicePage::ServicePage(QWebEngineProfile* profile, WebAddressOpener& browser, QObject* parent)
    : QWebEnginePage(profile, parent),
      browser_(browser),
      token_(QStringLiteral("lexora-document:%1:").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0')))
{
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) { OpenOutside(request.requestedUrl()); });
    // A discard only sets discarded_; the first later state that is not Discarded is the wake, and
    // it turns on quiet_ so the restored document's reports are dropped.
    connect(this, &QWebEnginePage::lifecycleStateChanged, this, [this](LifecycleState state) {
        if (state == LifecycleState::Discarded) {
            discarded_ = true;
        } else if (discarded_) {
            discarded_ = false;
            quiet_ = true;
        }
    });
    // A document's reports arrive before its load ends: the restore is over then.
    connect(this, &QWebEnginePage::loadFinished, this, [this] {
        quiet_ = false;
        // afterWake_ is cleared before setUrl, so the loadFinished of this new load does not load
        // the same address again.
        if (afterWake_) {
            const QUrl url = *afterWake_;
            afterWake_.reset();
            setUrl(url);
        }
    });
}

void ServicePage::Open(const QUrl& url)
{
    // While a wake is under way, only the address is replaced: the last Open before the restore
    // ends is the one that loads.
    if (IsWaking()) {
        afterWake_ = url;
        return;
    }
    // The address waits in afterWake_ and loads from loadFinished once the woken page has restored
    // its document.
    if (lifecycleState() == LifecycleState::Discarded) {
        afterWake_ = url;
        setLifecycleState(LifecycleState::Active);
        return;
    }
    setUrl(url);
}

void ServicePage::SetDocumentCompleteHandler(DocumentCompleteHandler handler)
{
    documentComplete_ = std::move(handler);
    const QString name = QStringLiteral("lexora-document-report");
    // The script goes in once per page; later calls only replace the handler.
    if (!scripts().find(name).isEmpty()) {
        return;
    }
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(DocumentReportSource(token_));
    // It runs at DocumentReady in the application world and in every frame, so each frame reports
    // as well as the top document.
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    scripts().insert(script);
}

bool ServicePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    // Only exact "about:blank" passes among non-web addresses; the pop-up empties its view with it
    // when it closes.
    if (IsWebScheme(url) || url.toString() == QLatin1String("about:blank")) {
        return true;
    }
    // file:, custom schemes, javascript: and the like: not in the views, and never outside.
    Q_UNUSED(type);
    Q_UNUSED(isMainFrame);
    return false;
}

void ServicePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                           const QString&)
{
    // Messages are ignored with no handler set, during a restore, or without the token prefix.
    if (!documentComplete_ || quiet_ || !message.startsWith(token_)) {
        return;
    }
    // Text after the token that is not a JSON object gives an empty object: the report then has an
    // empty address and no body, yet it is still counted and passed on.
    const QJsonObject report = QJsonDocument::fromJson(message.mid(token_.size()).toUtf8()).object();
    const QJsonValue body = report.value(QStringLiteral("body"));
    lastCompleted_ = report.value(QStringLiteral("address")).toString().toStdString();
    ++completed_;
    documentComplete_(lastCompleted_,
                      body.isString() ? std::optional<std::string>(body.toString().toStdString()) : std::nullopt);
}

void ServicePage::OpenOutside(const QUrl& url)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const std::string address = url.toString(QUrl::FullyEncoded).toStdString();
    // With an open at 10000 ms, one at 10500 is dropped and one at 11000 goes through; a refused
    // address does not move lastOutsideOpen_.
    if (!IsOpenableWebAddress(address) || now - lastOutsideOpen_ < kOutsideOpenIntervalMs) {
        return;
    }
    lastOutsideOpen_ = now;
    browser_.Open(address);
}

WebBrowserView::WebBrowserView(QWebEngineProfile* profile, WebAddressOpener& browser, QWidget* parent)
    : QWebEngineView(parent), page_(new ServicePage(profile, browser, this))
{
    setPage(page_);
    setContextMenuPolicy(Qt::NoContextMenu);
    PresentFramesAtOnce(this);
}

void WebBrowserView::Navigate(const std::string& url)
{
    // Tolerant parsing keeps a stray character from making the whole address invalid.
    page_->Open(QUrl(QString::fromStdString(EscapeForNavigation(url)), QUrl::TolerantMode));
}

std::string WebBrowserView::Address() const
{
    return url().toString().toStdString();
}

}  // namespace lexora
