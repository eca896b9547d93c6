// The reader's dialogs follow the reading scheme like the reader window: in
// the night scheme they are dark too.
#pragma once

namespace Korvane {

class ZRWindowImplBase;
struct ReaderChrome;

// Paints every control of a dialog's layout in the chrome: panes in the bar
// colour, texts, fields and plain buttons in its text, line and hover
// colours. Buttons in the accent colour and transparent ones keep theirs;
// the marks of transparent ones (the close mark) are drawn to read on the
// scheme's caption.
void ApplyDialogChrome(const ZRWindowImplBase& dialog, const ReaderChrome& chrome);

// The same for the stored scheme ("ColorType").
void ApplyStoredDialogChrome(const ZRWindowImplBase& dialog);

}  // namespace Korvane
