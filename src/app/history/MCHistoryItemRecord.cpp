#include "app/history/MCHistoryItemRecord.h"

#include <ctime>

namespace Korvane {

MCHistoryItemRecord MakeHistoryItemRecord(const MCHistoryBookRecord& book) {
    MCHistoryItemRecord r;
    r.ID = book.ID;
    r.SiteID = book.SiteID;
    r.StoryID = book.StoryID;
    r.SiteName = book.SiteName;
    r.StoryName = book.StoryName;
    r.StoryAuthor = book.StoryAuthor;
    r.StateText = book.StateText;
    r.ReadChapterName = book.ReadChapterName;
    r.ReadTime = book.ReadTime;
    return r;
}

std::wstring FormatHistoryReadTime(const std::wstring& readTime) {
    if (readTime.empty()) return {};
    std::wstring text = readTime;
    if (readTime.find(L' ') == std::wstring::npos) {
        // The leading decimal digits, as a count of seconds.
        long long seconds = 0;
        std::size_t i = 0;
        bool overflow = false;
        for (; i < readTime.size() && readTime[i] >= L'0' && readTime[i] <= L'9'; ++i) {
            // Past this, no date can be shown; stop before the sum overflows.
            if (seconds > 1000000000000LL) {
                overflow = true;
                break;
            }
            seconds = seconds * 10 + (readTime[i] - L'0');
        }
        const std::time_t t = static_cast<std::time_t>(seconds);
        // The list lives on the UI thread alone, so the shared result of
        // std::localtime is not raced.
        const std::tm* local = overflow ? nullptr : std::localtime(&t);
        char buffer[64];
        if (local && std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", local) > 0) {
            text.assign(buffer, buffer + std::char_traits<char>::length(buffer));
        }
    }
    const std::size_t blank = text.find(L' ');
    if (blank == std::wstring::npos) return text;
    return text.substr(0, blank) + L"\r\n" + text.substr(blank);
}

}  // namespace Korvane
