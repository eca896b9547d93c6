// The custom theme dialog (layout window "Custom"): recommended schemes,
// text colours, background colours or a background picture, line spacing
// and text width. Every choice goes to the reading view at once (which
// stores it); the dialog keeps what it found on opening and puts it back
// when the user leaves without confirming and says so when asked.
#pragma once

#include <string>

#include "shared/dialogs/MCLayoutDialog.h"

namespace Korvane {

class ZRTomelReaderWnd;
class ZROption;

class MCCustomDlg : public MCLayoutDialog {
public:
    explicit MCCustomDlg(ZRTomelReaderWnd* owner);
    std::wstring GetWindowClassName() const override { return L"CustomDlg"; }
    void Notify(ZRNotifyMsg& msg) override;

    // Whether the controls are still being set from the stored choices.
    bool IsInitialising() const { return Initialising; }
    // Whether the user changed a choice since the dialog opened.
    bool HasChanged() const { return Changed; }

private:
    ZRTomelReaderWnd* Owner;
    std::wstring OrigColorType, OrigBkColor, OrigBkImage, OrigFontColor, OrigRowSpace,
        OrigContentWidth;
    bool Changed = false;
    bool Initialising = true;

    void InitControls();
    void OnSelectionChanged(ZROption& option);
    void OnComboChosen(ZRControl* combo);
    void AskAndRestore();
    void BrowsePicture();
    void DeselectGroup(int group);
    bool SelectInGroup(int group, const std::wstring& value, bool byColour);
};

// A colour as a "BkColor" value: "#" and the ARGB value in lower-case
// hexadecimal without leading zeros.
std::wstring ColourValue(std::uint32_t argb);

}  // namespace Korvane
