#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "ServiceWorld.h"
#include "database/MCBookDataBase.h"
#include "database/TestSupport.h"
#include "platform/core/FileSystem.h"
#include "service/IUser.h"
#include "service/MCUser.h"
#include "service/UserAvatar.h"

namespace Korvane {
namespace {

using tomel_test::W;

// A real PNG (1x1) as the service would send it.
std::string Png() {
    static const unsigned char bytes[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
        0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
        0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99,
        0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

struct CountingObserver : IUser {
    void OnUserChanged() override { ++changed; }
    void OnUserLoggedIn() override { ++loggedIn; }
    std::atomic<int> changed{0};
    std::atomic<int> loggedIn{0};
};

class UserTest : public tomel_test::ServiceWorld {
protected:
    void SetUp() override {
        db_.Open(folder_.File("idata.dll"));
        db_.EnsureTables();
        user_ = std::make_unique<MCUser>(db_, W(folder_.Path().string()));
        user_->SetObserver(&observer_);
    }
    void AddServiceUser(const std::string& id, const std::string& key, const std::string& avatar) {
        standin::StandinUser u;
        u.id = id;
        u.loginKey = key;
        u.name = "书虫";
        u.regDay = 30;
        u.onlineDay = 9;
        u.loginType = 3;
        u.avatarPng = avatar;
        Service().AddUser(u);
    }
    void WaitForReply() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (user_->IsRequestRunning() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_FALSE(user_->IsRequestRunning());
    }
    std::string Avatar() {
        std::ifstream in(folder_.Path() / "user.png", std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    test::TempFolder folder_;
    MCBookDataBase db_;
    CountingObserver observer_;
    std::unique_ptr<MCUser> user_;
};

TEST_F(UserTest, SetUserStoresOrEmptiesTheTableOnly) {
    EXPECT_FALSE(user_->IsLogin());
    user_->SetUser(L"甲", L"k1", L"u1", 1, 2, 3);
    EXPECT_TRUE(user_->IsLogin());
    EXPECT_EQ(observer_.changed, 1);
    EXPECT_EQ(observer_.loggedIn, 1);
    // A second user replaces the first: only one is ever stored.
    user_->SetUser(L"乙", L"k2", L"u2", 4, 5, 6);
    EXPECT_EQ(test::PyQuery(folder_.File("idata.dll"), "select UserID, UserName from User"),
              "u2|乙\n");

    MCCategoryRecord category{L"c", L"玄幻", 0};
    db_.SaveCategory(category);
    user_->SetUser(L"", L"", L"", 0, 0, 0);
    EXPECT_FALSE(user_->IsLogin());
    EXPECT_EQ(observer_.loggedIn, 2);
    EXPECT_EQ(test::PyQuery(folder_.File("idata.dll"), "select count(*) from User"), "0\n");
    std::vector<MCCategoryRecord> categories;
    db_.GetCategories(categories);
    EXPECT_EQ(categories.size(), 1u);  // only the logout clears those

    // A user id without a login key is stored but not signed in.
    user_->SetUser(L"丙", L"", L"u3", 0, 0, 0);
    EXPECT_FALSE(user_->IsLogin());
}

TEST_F(UserTest, LoadRefreshesFromTheServiceWithTheAvatar) {
    AddServiceUser("u-avatar", "key-a", Png());
    db_.SaveUser(L"旧名", L"key-a", L"u-avatar", 0, 0, 0);
    EXPECT_TRUE(user_->Load());
    EXPECT_EQ(observer_.loggedIn, 1);
    WaitForReply();
    const MCUserRecord r = user_->Record();
    EXPECT_EQ(r.UserName, L"书虫");
    EXPECT_EQ(r.RegisteredTime, 30);
    EXPECT_EQ(r.OnlineTime, 9);
    EXPECT_EQ(r.UserType, 3);
    EXPECT_EQ(Avatar(), Png());
    EXPECT_GE(observer_.changed, 2);
    MCUserRecord stored;
    db_.LoadUser(stored);
    EXPECT_EQ(stored.UserName, L"书虫");
    EXPECT_EQ(stored.OnlineTime, 9);
}

// Answers that carry no image, or no user, leave the old picture and values.
TEST_F(UserTest, RefreshKeepsTheOldAvatarUnlessANewImageCame) {
    struct Case {
        const char* name;
        std::string avatar;
        std::string key;  // the key the client holds
        const wchar_t* expectedName;
    };
    const Case cases[] = {
        {"empty avatar", "", "key-b", L"书虫"},
        {"not an image", "<html>no</html>", "key-b", L"书虫"},
        {"wrong login key", Png(), "not-the-key", L"旧名"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddServiceUser("u-keep", "key-b", c.avatar);
        ASSERT_TRUE(platform::WriteFileAtomic(user_->AvatarPath(), "old picture"));
        user_->SetUser(L"旧名", W(c.key), L"u-keep", 1, 1, 1);
        user_->RequestUserInfo();
        WaitForReply();
        EXPECT_EQ(Avatar(), "old picture");
        EXPECT_EQ(user_->Record().UserName, c.expectedName);
        MCUserRecord stored;
        db_.LoadUser(stored);
        EXPECT_EQ(stored.UserName, c.expectedName);
    }
}

std::string Base64(const std::string& bytes) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
    }
    return out;
}

// Both programs save the picture of the signed-in user by one rule: a PNG
// image replaces "user.png" whole and only its owner may read it; anything
// else leaves the picture that was there.
TEST(UserAvatar, OnlyAPngReplacesThePictureAndOnlyTheUserReadsIt) {
    test::TempFolder folder;
    const std::filesystem::path picture = folder.Path() / "user.png";
    const auto read = [&] {
        std::ifstream in(picture, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const auto mode = [&] {
        return std::filesystem::status(picture).permissions() & std::filesystem::perms::all;
    };
    // An older build left a picture readable by all.
    std::ofstream(picture, std::ios::binary) << "old picture";
    std::filesystem::permissions(
        picture, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                     std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    const std::wstring dataFolder = folder.File("");
    const std::wstring withoutSlash = dataFolder.substr(0, dataFolder.size() - 1);

    const struct {
        const char* what;
        std::wstring text;
    } refused[] = {
        {"empty", L""},
        {"not Base64", L"@@@@"},
        {"text, not a picture", W(Base64("hi"))},
        {"PNG signature only", W(Base64("\x89PNG\r\n\x1a\n and more text here"))},
        {"cut short", W(Base64(Png().substr(0, 20)))},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(SaveUserAvatar(dataFolder, c.text)) << c.what;
        EXPECT_EQ(read(), "old picture") << c.what;
    }
    EXPECT_FALSE(SaveUserAvatar(L"", W(Base64(Png()))));

    EXPECT_TRUE(SaveUserAvatar(withoutSlash, W(Base64(Png()))));
    EXPECT_EQ(read(), Png());
    EXPECT_EQ(mode(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    std::filesystem::remove(picture);
    EXPECT_TRUE(SaveUserAvatar(dataFolder, W(Base64(Png()))));
    EXPECT_EQ(read(), Png());
    EXPECT_EQ(mode(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(UserAvatarPath(withoutSlash), dataFolder + L"user.png");
    EXPECT_EQ(UserAvatarPath(L""), L"");
}

TEST(PngCheck, SignatureAndHeader) {
    EXPECT_TRUE(LooksLikePng(Png()));
    EXPECT_FALSE(LooksLikePng(""));
    EXPECT_FALSE(LooksLikePng("\x89PNG fake avatar"));
    std::string truncated = Png().substr(0, 16);
    EXPECT_FALSE(LooksLikePng(truncated));
}

}  // namespace
}  // namespace Korvane
