#include "app/sidepanel/MCSidePanelFeature.h"

#include "app/MCFeatureHost.h"
#include "app/MCMainLayout.h"
#include "app/sync/MCSyncFeature.h"
#include "base/Strings.h"
#include "ui/controls/ZRButton.h"
#include "ui/core/ZRContainer.h"

namespace Korvane {
namespace {

enum : int {
    kIdHotBooks = 250,
    kIdRelatedBooks = 257,
};

}  // namespace

MCSidePanelFeature::MCSidePanelFeature(MCSyncFeature& sync) : sync_(sync) {}

MCSidePanelFeature::~MCSidePanelFeature() {
    Detach();
}

void MCSidePanelFeature::Detach() {
    sync_.SetHotBooksSink(nullptr);
    sync_.SetRelatedBooksSink(nullptr);
}

void MCSidePanelFeature::Attach(MCFeatureHost& host) {
    host_ = &host;
    // The replies come on the requests' threads; each list reaches the
    // panel on the UI thread.
    sync_.SetHotBooksSink([this](std::vector<MCHotBook> books) { ShowHotBooks(books); });
    sync_.SetRelatedBooksSink(
        [this](std::vector<std::wstring> titles) { ShowRelatedBooks(titles); });
    host.OnClick(L"hotrefresh", [this](ZRNotifyMsg&) { AskHotBooks(); });
    host.OnNotify([this](ZRNotifyMsg& msg) {
        if (msg.type == UINOTIFY_CLICK) OnTaggedClick(msg);
    });
    host.OnStep(MCMainStep::RequestsEnded, [this] { Detach(); });
}

void MCSidePanelFeature::OnTaggedClick(ZRNotifyMsg& msg) {
    if (!msg.sender || msg.sender->GetTag() != kBookLinkTag || !host_) return;
    const std::wstring title = msg.sender->GetText();
    if (Trimmed(title).empty()) return;
    host_->SearchTitle(title, true);
    sync_.BookLists().RequestBookRelations(title);
}

void MCSidePanelFeature::AskHotBooks() {
    // Books already shown stay until others come; an empty box waits.
    if (HotBookCount() == 0) {
        SetVisible(L"hotempty", false);
        SetVisible(L"hotloading", true);
    }
    sync_.BookLists().RequestBookRelations(std::wstring());
}

void MCSidePanelFeature::ShowHotBooks(const std::vector<MCHotBook>& books) {
    std::vector<std::wstring> titles, ids;
    for (const MCHotBook& book : books) {
        titles.push_back(book.Title);
        ids.push_back(book.ID);
    }
    // A request that failed or brought none leaves the books shown before.
    if (!titles.empty()) Fill(kIdHotBooks, titles, ids);
    SetVisible(L"hotloading", false);
    SetVisible(L"hotempty", HotBookCount() == 0);
}

int MCSidePanelFeature::HotBookCount() const {
    const auto* list = host_ ? host_->FindControl<ZRContainer>(kIdHotBooks) : nullptr;
    return list ? list->GetCount() : 0;
}

void MCSidePanelFeature::ShowRelatedBooks(const std::vector<std::wstring>& titles) {
    if (titles.empty()) return;
    Fill(kIdRelatedBooks, titles, {});
    SetVisible(L"relatedempty", false);
}

void MCSidePanelFeature::SetVisible(const wchar_t* name, bool visible) {
    if (!host_) return;
    if (ZRControl* control = host_->FindControlByName(name)) control->SetVisible(visible);
}

void MCSidePanelFeature::Fill(int listId, const std::vector<std::wstring>& texts,
                              const std::vector<std::wstring>& userData) {
    if (!host_) return;
    const MCFeatureHost& pm = *host_;
    auto* list = pm.FindControl<ZRContainer>(listId);
    if (!list) return;
    list->RemoveAll();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto* link = new ZRButton();
        link->SetTag(kBookLinkTag);
        // A name from the service is shown as plain text.
        link->SetText(texts[i]);
        if (i < userData.size()) link->SetUserData(userData[i]);
        link->SetAttribute(L"flags", L"setcursor");
        link->SetAttribute(L"normaltextcolor", L"#FF1C4C76");
        link->SetAttribute(L"height", L"26");
        link->SetAttribute(L"normaltextpadding", L"22,8,10,0");
        link->SetAttribute(L"bkhotimage", L"res='307' restype='PNG' corner='10,0,10,0'");
        link->SetAttribute(L"align", L"left singleline");
        link->SetAttribute(L"endellipsis", L"true");
        link->SetToolTip(texts[i]);
        list->Add(link);
    }
    list->NeedUpdate();
}

}  // namespace Korvane
