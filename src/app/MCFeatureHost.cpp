#include "app/MCFeatureHost.h"

#include <algorithm>
#include <stdexcept>

#include "app/ZRTomelWnd.h"
#include "platform/core/Text.h"
#include "platform/gui/Messages.h"
#include "ui/core/ZRControl.h"

namespace Korvane {

namespace {

[[noreturn]] void Clash(const std::string& what) {
    throw std::logic_error("main window: " + what + " has an owner already");
}

}  // namespace

MCFeatureHost::MCFeatureHost(ZRTomelWnd& window, ZRPaintManager& paintManager)
    : window_(window), paintManager_(paintManager) {
    reserved_.insert(platform::WM_COMMAND);
}

MCFeatureHost::~MCFeatureHost() {
    // Handlers hold pointers into their features: they go first.
    messages_.clear();
    timers_.clear();
    commands_.clear();
    clicks_.clear();
    notifies_.clear();
    steps_.clear();
    answers_.clear();
    quitQuestion_ = nullptr;
    historySync_.clear();
    search_ = nullptr;
    while (!features_.empty()) features_.pop_back();
}

MCMainFeature& MCFeatureHost::Add(std::unique_ptr<MCMainFeature> feature) {
    MCMainFeature& added = *feature;
    features_.push_back(std::move(feature));
    added.Attach(*this);
    return added;
}

void MCFeatureHost::Reserve(std::initializer_list<std::uint32_t> messages) {
    for (std::uint32_t message : messages) {
        if (messages_.count(message)) Clash("message " + std::to_string(message));
        reserved_.insert(message);
    }
}

void MCFeatureHost::OnMessage(std::uint32_t message, MessageHandler handler) {
    if (reserved_.count(message) || messages_.count(message)) {
        Clash("message " + std::to_string(message));
    }
    messages_.emplace(message, std::move(handler));
}

void MCFeatureHost::OnTimer(std::uintptr_t timer, StepHandler handler) {
    if (timers_.count(timer)) Clash("timer " + std::to_string(timer));
    timers_.emplace(timer, std::move(handler));
}

void MCFeatureHost::OnCommands(int first, int last, CommandHandler handler) {
    if (first > last || first < 0 || last > 0xFFFF) {
        throw std::logic_error("main window: commands " + std::to_string(first) + ".." +
                               std::to_string(last) + " are no range of command ids");
    }
    auto next = commands_.lower_bound(first);
    if (next != commands_.end() && next->second.first <= last) {
        Clash("command " + std::to_string(std::max(first, next->second.first)));
    }
    commands_.emplace(last, CommandRange{first, std::move(handler)});
}

void MCFeatureHost::OnClick(const std::wstring& controlName, NotifyHandler handler) {
    if (controlName.empty() || clicks_.count(controlName)) {
        Clash("the click of control \"" + platform::WideToUtf8(controlName) + "\"");
    }
    clicks_.emplace(controlName, std::move(handler));
}

void MCFeatureHost::OnNotify(NotifyHandler handler) {
    notifies_.push_back(std::move(handler));
}

void MCFeatureHost::OnStep(MCMainStep step, StepHandler handler) {
    steps_.emplace(step, std::move(handler));
}

void MCFeatureHost::Answers(MCMainQuestion question, Answer answer) {
    answers_.emplace(question, std::move(answer));
}

void MCFeatureHost::AsksQuitWhileDownloading(QuitQuestion question) {
    if (quitQuestion_) Clash("the quit-while-downloading question");
    quitQuestion_ = std::move(question);
}

void MCFeatureHost::OnHistorySyncState(HistorySyncHandler handler) {
    historySync_.push_back(std::move(handler));
}

void MCFeatureHost::PostHistorySyncState(HistorySyncKind kind, std::wstring recordId) const {
    ui_.Post([kind, recordId = std::move(recordId)](MCFeatureHost& host) {
        host.TakeHistorySyncState(kind, recordId);
    });
}

void MCFeatureHost::TakeHistorySyncState(std::uintptr_t kind, const std::wstring& recordId) {
    static const int kStates[] = {2, 3, 1};  // started, queued, done
    lastHistorySyncId_ = recordId;
    lastHistorySyncState_ = kind < 3 ? kStates[kind] : 0;
    // A handler may take further states: it works on copies.
    const std::wstring id = lastHistorySyncId_;
    const int state = lastHistorySyncState_;
    for (const HistorySyncHandler& handler : historySync_) handler(id, state);
}

void MCFeatureHost::ProvidesSearch(IMainSearch& search) {
    if (search_) Clash("the search");
    search_ = &search;
}

platform::HWindow MCFeatureHost::Handle() const {
    return window_.GetHWND();
}

void MCFeatureHost::Relayout() const {
    if (ZRControl* root = paintManager_.GetRoot()) root->NeedUpdate();
}

void MCFeatureHost::ShowCurrentPage() const {
    window_.ShowCurrentPage();
}

void MCFeatureHost::RequestExit() const {
    window_.RequestExit();
}

const std::wstring& MCFeatureHost::StaticDomain() const {
    return window_.GetStaticDomain();
}

bool MCFeatureHost::StaticDomainPending() const {
    return window_.IsStaticDomainPending();
}

void MCFeatureHost::SearchTitle(const std::wstring& title, bool exact) const {
    if (search_) search_->SearchTitle(title, exact);
}

void MCFeatureHost::BackToSearchIndex() const {
    if (search_) search_->BackToSearchIndex();
}

std::wstring MCFeatureHost::LastSearch() const {
    return search_ ? search_->GetLastSearch() : std::wstring();
}

std::optional<platform::LResult> MCFeatureHost::Dispatch(std::uint32_t message,
                                                         platform::WParam wParam,
                                                         platform::LParam lParam) const {
    if (message == platform::WM_COMMAND) {
        const int id = static_cast<int>(wParam & 0xFFFF);
        auto range = commands_.lower_bound(id);
        if (range == commands_.end() || range->second.first > id) return std::nullopt;
        range->second.handler(id);
        return 0;
    }
    auto it = messages_.find(message);
    if (it == messages_.end()) return std::nullopt;
    return it->second(wParam, lParam);
}

bool MCFeatureHost::DispatchTimer(std::uintptr_t timer) const {
    auto it = timers_.find(timer);
    if (it == timers_.end()) return false;
    it->second();
    return true;
}

void MCFeatureHost::DispatchNotify(ZRNotifyMsg& msg) const {
    if (msg.type == UINOTIFY_CLICK && msg.sender) {
        auto it = clicks_.find(msg.sender->GetName());
        if (it != clicks_.end()) it->second(msg);
    }
    for (const NotifyHandler& handler : notifies_) handler(msg);
}

void MCFeatureHost::Run(MCMainStep step) const {
    auto [first, last] = steps_.equal_range(step);
    for (auto it = first; it != last; ++it) it->second();
}

bool MCFeatureHost::Ask(MCMainQuestion question) const {
    auto [first, last] = answers_.equal_range(question);
    for (auto it = first; it != last; ++it) {
        if (it->second()) return true;
    }
    return false;
}

}  // namespace Korvane
