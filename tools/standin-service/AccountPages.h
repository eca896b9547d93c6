// The account host's pages of the stand-in service: sign-in, registration,
// avatar, password, profile and book reviews. Small pages of one look that
// drive the program through window.external (Login, SetUserImage,
// Register, QELVOLogin, DlgCancel, GradeToLogin). Every value is put into
// the markup HTML-escaped and into scripts as a JSON string, so no value can
// end an element or a script.
#pragma once

#include <string>
#include <vector>

namespace Korvane::standin {

struct AccountPageUser {
    std::string id;
    std::string loginKey;
    std::string name;  // UTF-8
    int regDay = 0;
    int onlineDay = 0;
    int loginType = 0;
    std::string avatarBase64;
};

// The signed request of an account page: user id, time text and token, sent
// back by the page's forms.
struct AccountPageAuth {
    std::string userId;
    std::string time;
    std::string token;
};

struct BookReview {
    std::string userName;
    std::string text;
    std::string date;  // "YYYY-MM-DD"
};

std::string HtmlEscape(const std::string& text);
// A JSON string literal that is safe inside a <script> element.
std::string ScriptString(const std::string& text);

std::string LoginPage(const std::string& error = std::string(),
                      const std::string& name = std::string());
std::string RegisterPage(const std::string& error = std::string(),
                         const std::string& name = std::string());
// The answer to a good sign-in or registration: hands the account to the
// program, which stores it and closes the dialog.
std::string SignedInPage(const AccountPageUser& user);
std::string AvatarPage(const AccountPageAuth& auth, const std::string& userName);
std::string PasswordPage(const AccountPageAuth& auth, const std::string& error = std::string(),
                         bool done = false);
std::string ProfilePage(const AccountPageAuth& auth, const std::string& userName,
                        const std::string& error = std::string(), bool done = false);
// A book's reviews; with a user id a form to add one, else a way to sign
// in first.
std::string ReviewPage(const std::string& bookName, const std::string& author,
                       const std::string& userId, const std::vector<BookReview>& reviews);
// A signed page whose token does not match.
std::string RefusedPage();

}  // namespace Korvane::standin
