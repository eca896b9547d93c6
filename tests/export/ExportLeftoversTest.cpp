#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "ExportTestWorld.h"
#include "export/ExportLeftovers.h"

namespace Korvane {
namespace {

using namespace exporttest;
namespace fs = std::filesystem;

void MakeOld(const std::string& path) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

TEST(ExportLeftovers, NamesAreOursOnlyInTheirExactForm) {
    EXPECT_TRUE(IsPartialName(NewPartialName(L".epub")));
    EXPECT_TRUE(IsPartialName(NewPartialName(L".txt")));
    EXPECT_TRUE(IsWorkFolderName(NewWorkFolderName()));
    for (const wchar_t* name :
         {L".0f8fad5b-d9cb-469f-a165-70867728950e.pdf.part",
          L"0f8fad5b-d9cb-469f-a165-70867728950e.epub.part",
          L".0f8fad5b-d9cb-469f-a165-70867728950.epub.part",
          L".0f8fad5b_d9cb-469f-a165-70867728950e.epub.part", L".mine.epub.part",
          L".0f8fad5b-d9cb-469f-a165-70867728950e.epub.part.x"}) {
        EXPECT_FALSE(IsPartialName(name)) << U(name);
    }
    for (const wchar_t* name :
         {L"tomel-epub-", L"tomel-epub-mine", L"tomel-epub-7c9e6679-7425-40de-944b-e07fc1f90ae7x",
          L"xtomel-epub-7c9e6679-7425-40de-944b-e07fc1f90ae7"}) {
        EXPECT_FALSE(IsWorkFolderName(name)) << U(name);
    }
}

TEST(ExportLeftovers, OnlyUnclaimedQuietLeftoversOfOursGo) {
    const std::wstring folder = NewFolder("leftovers");
    const std::string dir = U(folder);
    const std::string temp = World().root + "/tmp/";
    const std::string guid1 = "0f8fad5b-d9cb-469f-a165-70867728950e";
    const std::string guid2 = "1b4e28ba-2fa1-11d2-883f-0016d3cca427";
    const std::string guid3 = "6fa459ea-ee8a-3ca4-894e-db77e160355e";
    const std::string guid4 = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
    const std::string guid5 = "9a1b2c3d-4e5f-4a6b-8c7d-0e1f2a3b4c5d";

    // Killed: old, nobody holds them.
    const std::string deadPart = dir + "." + guid1 + ".epub.part";
    const std::string deadText = dir + "." + guid2 + ".txt.part";
    const std::string deadWork = temp + "tomel-epub-" + guid1;
    // Running: their lock is held.
    const std::string livePart = dir + "." + guid3 + ".epub.part";
    const std::string liveWork = temp + "tomel-epub-" + guid2;
    // Just made: not yet a minute old.
    const std::string newPart = dir + "." + guid2 + ".epub.part";
    // A link with our name: neither it nor what it points to is touched.
    const std::string target = World().root + "/link-target";
    const std::string linkWork = temp + "tomel-epub-" + guid3;
    // Our names on what an export never makes: a folder open to everyone
    // (another user's, in the shared temporary folder), a partial file that
    // others may write, and (where the test may give files away) a folder
    // of another user.
    const std::string openWork = temp + "tomel-epub-" + guid4;
    const std::string openPart = dir + "." + guid4 + ".txt.part";
    const std::string otherWork = temp + "tomel-epub-" + guid5;

    for (const std::string& file : {deadPart, deadText, livePart, newPart, openPart})
        WriteBytes(W(file), "PK");
    fs::permissions(openPart, fs::perms(0666), fs::perm_options::replace);
    const bool root = geteuid() == 0;
    for (const std::string& work : {deadWork, liveWork, target, openWork, otherWork}) {
        if (work == otherWork && !root) continue;
        fs::create_directories(work + "/OEBPS");
        WriteBytes(W(work + "/OEBPS/0.html"), "x");
        fs::permissions(work, work == openWork ? fs::perms::all : fs::perms::owner_all,
                        fs::perm_options::replace);
    }
    if (root) {
        ASSERT_EQ(chown(otherWork.c_str(), 65534, 65534), 0);
    }
    fs::create_directory_symlink(target, linkWork);
    ExportClaim partClaim;
    ExportClaim workClaim;
    ASSERT_TRUE(partClaim.Claim(W(livePart)));
    ASSERT_TRUE(workClaim.Claim(WorkFolderClaimPath(W(liveWork + "/"))));
    for (const std::string& path :
         {deadPart, deadText, livePart, deadWork, liveWork, target, openWork, openPart}) {
        MakeOld(path);
    }
    if (root) MakeOld(otherWork);

    RemoveExportLeftovers(folder);
    EXPECT_FALSE(fs::exists(deadPart));
    EXPECT_FALSE(fs::exists(deadText));
    EXPECT_FALSE(fs::exists(deadWork));
    EXPECT_TRUE(fs::exists(livePart));
    EXPECT_TRUE(fs::exists(liveWork + "/OEBPS/0.html"));
    EXPECT_TRUE(fs::exists(newPart));
    EXPECT_TRUE(fs::is_symlink(linkWork));
    EXPECT_TRUE(fs::exists(target + "/OEBPS/0.html"));
    EXPECT_TRUE(fs::exists(openWork + "/OEBPS/0.html"));
    EXPECT_TRUE(fs::exists(openPart));
    if (root) {
        EXPECT_TRUE(fs::exists(otherWork + "/OEBPS/0.html"));
    }

    // Once the exports end, their files are leftovers too.
    partClaim.Release();
    workClaim.Release();
    RemoveExportLeftovers(folder);
    EXPECT_FALSE(fs::exists(livePart));
    EXPECT_FALSE(fs::exists(liveWork));
    EXPECT_TRUE(fs::exists(newPart));
    fs::remove(linkWork);
    fs::remove(newPart);
}

}  // namespace
}  // namespace Korvane
