#include "app/MCReaderHandOff.h"

#include "base/Paths.h"
#include "base/ZRDataShare.h"
#include "platform/core/Process.h"
#include "platform/gui/WindowLink.h"
#include "shared/link/MCLinkNames.h"

namespace Korvane {

bool HandBookToReader(const MCReaderHandOff& book) {
    ZRDataShare block;
    if (!block.Open()) return false;
    ZRDataShare::Texts texts;
    texts[ZRDataShare::kSiteId] = book.siteId;
    texts[ZRDataShare::kStoryId] = book.storyId;
    texts[ZRDataShare::kChapterId] = book.chapterId;
    texts[ZRDataShare::kStoryName] = book.storyName;
    texts[ZRDataShare::kAuthor] = book.author;
    texts[ZRDataShare::kExtra5] = book.extra5;
    texts[ZRDataShare::kExtra6] = book.extra6;
    if (!block.Set(texts, book.continueReading ? 1 : 0)) return false;
    platform::RemoteWindow reader;
    if (reader.Connect(kReaderWindowClass)) {
        reader.Raise();
        return reader.Post(kMsgOpenHandedBook, 0, 0);
    }
    return platform::StartProcess(GetReaderProgramPath(), {book.startOption});
}

}  // namespace Korvane
