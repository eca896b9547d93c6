#include "AccountPages.h"

namespace Korvane::standin {
namespace {

// One look for every page: the program's calm light theme with its blue
// accent, on an 8-px grid, sized for the web dialog's small page area.
constexpr const char* kStyle = R"css(
*{box-sizing:border-box}
html,body{margin:0;height:100%}
body{font:13px/1.5 'Noto Sans CJK SC','Noto Sans SC',sans-serif;color:#1F2933;background:#FFFFFF;
 -webkit-font-smoothing:antialiased;overflow:hidden}
.page{padding:14px 32px 8px;height:100%;display:flex;flex-direction:column}
form{display:flex;flex-direction:column;gap:6px;margin:0}
.field{height:30px;padding:0 12px;border:1px solid #D8DFE8;border-radius:6px;font:inherit;
 color:#1F2933;background:#F8FAFC;outline:none;width:100%}
.field:hover{border-color:#B8C7D9}
.field:focus{border-color:#2B6CB0;background:#FFFFFF;box-shadow:0 0 0 3px rgba(43,108,176,.15)}
textarea.field{height:64px;padding:8px 12px;resize:none}
button{font:inherit;cursor:pointer;height:32px;border-radius:6px;padding:0 16px}
.primary{border:0;background:#2B6CB0;color:#FFFFFF}
.primary:hover{background:#245C96}
.primary:active{background:#1E4E80}
.primary:disabled{background:#B8C7D9;cursor:default}
.plain{border:1px solid #B8C7D9;background:#FFFFFF;color:#2B6CB0}
.plain:hover{background:#EEF3F9}
.plain:active{background:#E3EBF5}
.links{display:flex;justify-content:space-between;font-size:12px;color:#8A94A3}
a{color:#2B6CB0;text-decoration:none;cursor:pointer}
a:hover{text-decoration:underline}
.error{color:#C0392B;font-size:12px;min-height:16px;line-height:16px}
.note{color:#6B7785;font-size:12px}
.title{font-size:15px;font-weight:bold;margin:0 0 8px}
.done{flex:1;display:flex;flex-direction:column;align-items:center;justify-content:center;gap:16px}
.done .mark{width:48px;height:48px;border-radius:24px;background:#E6F0FA;color:#2B6CB0;
 font-size:26px;line-height:48px;text-align:center}
.buttons{display:flex;gap:8px;justify-content:flex-end}
)css";

// Calls a name of window.external when the page runs inside the program.
constexpr const char* kBridge = R"js(
function callProgram(name) {
  var args = Array.prototype.slice.call(arguments, 1);
  try { return window.external[name].apply(null, args); } catch (e) { return undefined; }
}
function switchPage(name, path) { callProgram(name); location.href = path; }
)js";

std::string Document(const std::string& title, const std::string& body,
                     const std::string& extraStyle = std::string(),
                     const std::string& script = std::string()) {
    return "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>" +
           HtmlEscape(title) + "</title><style>" + kStyle + extraStyle + "</style></head><body>" +
           body + "<script>" + kBridge + script + "</script></body></html>";
}

std::string Hidden(const AccountPageAuth& auth, const char* idName) {
    return std::string("<input type=\"hidden\" name=\"") + idName + "\" value=\"" +
           HtmlEscape(auth.userId) + "\"><input type=\"hidden\" name=\"time\" value=\"" +
           HtmlEscape(auth.time) + "\"><input type=\"hidden\" name=\"token\" value=\"" +
           HtmlEscape(auth.token) + "\">";
}

// The forms of the account dialogs fill the page, their buttons at its foot,
// so no empty band is left under them.
constexpr const char* kFullFormStyle = "form{flex:1}.buttons{margin-top:auto;padding-bottom:8px}";

std::string DoneBlock(const std::string& text) {
    return "<div class=\"done\"><div class=\"mark\">&#10003;</div><div>" + HtmlEscape(text) +
           "</div><button class=\"primary\" id=\"close\" "
           "onclick=\"callProgram('DlgCancel')\">完成</button></div>";
}

}  // namespace

std::string HtmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string ScriptString(const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == '<' || c == '>' || c == '&' || c == '\'') {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    // U+2028 and U+2029 end a line in older script engines.
    for (const char* sep : {"\xE2\x80\xA8", "\xE2\x80\xA9"}) {
        for (std::size_t at = out.find(sep); at != std::string::npos; at = out.find(sep)) {
            out.replace(at, 3, sep[2] == '\xA8' ? "\\u2028" : "\\u2029");
        }
    }
    return out + "\"";
}

std::string LoginPage(const std::string& error, const std::string& name) {
    return Document(
        "登录",
        "<div class=\"page\"><form method=\"post\" action=\"/pc/login/check\" id=\"login\">"
        "<input class=\"field\" name=\"username\" placeholder=\"用户名\" autocomplete=\"username\" "
        "value=\"" +
            HtmlEscape(name) +
            "\" autofocus required>"
            "<input class=\"field\" name=\"password\" type=\"password\" placeholder=\"密码\" "
            "autocomplete=\"current-password\" required>"
            "<div class=\"error\" id=\"error\">" +
            HtmlEscape(error) +
            "</div><button class=\"primary\" type=\"submit\" id=\"submit\">登录</button>"
            "<div class=\"links\"><span>还没有账号？</span>"
            "<a id=\"register\" onclick=\"switchPage('Register','/pc/register/index/')\">"
            "免费注册</a></div></form></div>");
}

std::string RegisterPage(const std::string& error, const std::string& name) {
    return Document(
        "注册",
        "<div class=\"page\" style=\"padding-top:10px\"><form method=\"post\" "
        "action=\"/pc/register/check\" id=\"register\">"
        "<input class=\"field\" name=\"username\" placeholder=\"用户名（2-16 个字）\" "
        "maxlength=\"16\" value=\"" +
            HtmlEscape(name) +
            "\" autofocus required>"
            "<input class=\"field\" name=\"password\" type=\"password\" "
            "placeholder=\"密码（至少 6 位）\" autocomplete=\"new-password\" required>"
            "<input class=\"field\" name=\"password2\" type=\"password\" "
            "placeholder=\"再输一次密码\" "
            "autocomplete=\"new-password\" required>"
            "<div class=\"error\" id=\"error\">" +
            HtmlEscape(error) +
            "</div><button class=\"primary\" type=\"submit\" id=\"submit\">注册并登录</button>"
            "<div class=\"links\"><span>已有账号？</span>"
            "<a id=\"login\" onclick=\"switchPage('QELVOLogin','/pc/login/index/')\">直接登录</a>"
            "</div></form></div>");
}

std::string SignedInPage(const AccountPageUser& user) {
    return Document("登录成功",
                    "<div class=\"page\"><div class=\"done\"><div class=\"mark\">&#10003;</div>"
                    "<div>" +
                        HtmlEscape(user.name) + "，欢迎回来</div></div></div>",
                    std::string(),
                    "callProgram('Login'," + ScriptString(user.name) + "," +
                        ScriptString(user.loginKey) + "," + ScriptString(user.id) + "," +
                        std::to_string(user.regDay) + "," + std::to_string(user.onlineDay) + "," +
                        std::to_string(user.loginType) + "," + ScriptString(user.avatarBase64) +
                        ");");
}

std::string AvatarPage(const AccountPageAuth& auth, const std::string& userName) {
    static constexpr const char* kAvatarStyle = R"css(
.pick{display:flex;gap:24px;align-items:center;flex:1}
.preview{display:flex;flex-direction:column;align-items:center;gap:8px;width:128px}
.preview canvas{width:112px;height:112px;border-radius:56px;box-shadow:0 2px 8px rgba(31,41,51,.15)}
.grid{display:grid;grid-template-columns:repeat(3,64px);gap:16px}
.grid canvas{width:64px;height:64px;border-radius:32px;cursor:pointer;
 outline:2px solid transparent;outline-offset:3px}
.grid canvas:hover{outline-color:#B8C7D9}
.grid canvas.on{outline-color:#2B6CB0}
)css";
    static constexpr const char* kAvatarScript = R"js(
var colours = [['#2B6CB0','#5A9BD5'],['#2F7D6D','#5FB3A1'],['#B7791F','#E0A84F'],
               ['#9B2C5B','#D16A95'],['#553C9A','#8B74D0'],['#4A5563','#8A94A3']];
var chosen = 0;
function draw(canvas, i, size) {
  canvas.width = size; canvas.height = size;
  var g = canvas.getContext('2d');
  var grad = g.createLinearGradient(0, 0, size, size);
  grad.addColorStop(0, colours[i][0]); grad.addColorStop(1, colours[i][1]);
  g.fillStyle = grad; g.fillRect(0, 0, size, size);
  g.fillStyle = '#FFFFFF';
  g.font = 'bold ' + Math.round(size * 0.46) + "px 'Noto Sans CJK SC', sans-serif";
  g.textAlign = 'center'; g.textBaseline = 'middle';
  g.fillText(initial, size / 2, size / 2 + size * 0.03);
}
var grid = document.getElementById('grid');
for (var i = 0; i < colours.length; i++) {
  var c = document.createElement('canvas');
  draw(c, i, 128);
  c.dataset.index = i;
  c.onclick = function () { choose(+this.dataset.index); };
  grid.appendChild(c);
}
function choose(i) {
  chosen = i;
  var all = grid.getElementsByTagName('canvas');
  for (var k = 0; k < all.length; k++) all[k].className = k === i ? 'on' : '';
  draw(document.getElementById('preview'), i, 110);
}
choose(0);
function save() {
  var button = document.getElementById('save');
  button.disabled = true;
  var image = document.getElementById('preview').toDataURL('image/png').split(',')[1];
  var body = new URLSearchParams({uid: auth.uid, time: auth.time, token: auth.token, image: image});
  fetch('/pc/avatar/save', {method: 'POST', body: body}).then(function (r) { return r.json(); })
    .then(function (answer) {
      if (answer.result !== 'ok') throw new Error(answer.message || 'refused');
      callProgram('SetUserImage', image);
      callProgram('DlgCancel');
    }).catch(function () {
      document.getElementById('error').textContent = '头像没有保存成功，请稍后再试';
      button.disabled = false;
    });
}
)js";
    std::string initial = userName.empty() ? std::string("书") : userName.substr(0, 1);
    // The first character, whole: a UTF-8 lead byte and its trail bytes.
    if (!userName.empty()) {
        std::size_t n = 1;
        while (n < userName.size() && (static_cast<unsigned char>(userName[n]) & 0xC0) == 0x80) {
            ++n;
        }
        initial = userName.substr(0, n);
    }
    return Document("选择头像",
                    "<div class=\"page\" style=\"padding:16px 32px\">"
                    "<div class=\"pick\"><div class=\"preview\"><canvas id=\"preview\"></canvas>"
                    "<div class=\"note\">" +
                        HtmlEscape(userName) +
                        "</div></div><div class=\"grid\" id=\"grid\"></div></div>"
                        "<div class=\"error\" id=\"error\"></div><div class=\"buttons\">"
                        "<button class=\"plain\" onclick=\"callProgram('DlgCancel')\">取消</button>"
                        "<button class=\"primary\" id=\"save\" "
                        "onclick=\"save()\">保存头像</button></div></div>",
                    kAvatarStyle,
                    "var auth = {uid: " + ScriptString(auth.userId) + ", time: " +
                        ScriptString(auth.time) + ", token: " + ScriptString(auth.token) +
                        "};\nvar initial = " + ScriptString(initial) + ";\n" + kAvatarScript);
}

std::string PasswordPage(const AccountPageAuth& auth, const std::string& error, bool done) {
    if (done) {
        return Document("修改密码", "<div class=\"page\">" +
                                        DoneBlock("密码已修改，下次请用新密码登录") + "</div>");
    }
    return Document(
        "修改密码",
        "<div class=\"page\"><form method=\"post\" action=\"/pc/changeprofile/password/save\" "
        "id=\"password\">" +
            Hidden(auth, "user_id") +
            "<input class=\"field\" name=\"old\" type=\"password\" placeholder=\"当前密码\" "
            "autocomplete=\"current-password\" autofocus required>"
            "<input class=\"field\" name=\"new\" type=\"password\" placeholder=\"新密码（至少 6 "
            "位）\" "
            "autocomplete=\"new-password\" required>"
            "<input class=\"field\" name=\"new2\" type=\"password\" placeholder=\"再输一次新密码\" "
            "autocomplete=\"new-password\" required>"
            "<div class=\"error\" id=\"error\">" +
            HtmlEscape(error) +
            "</div><div class=\"buttons\"><button class=\"plain\" type=\"button\" "
            "onclick=\"callProgram('DlgCancel')\">取消</button>"
            "<button class=\"primary\" type=\"submit\" id=\"submit\">修改密码</button></div>"
            "</form></div>",
        kFullFormStyle);
}

std::string ProfilePage(const AccountPageAuth& auth, const std::string& userName,
                        const std::string& error, bool done) {
    if (done) {
        return Document("修改资料", "<div class=\"page\">" + DoneBlock("资料已保存") + "</div>");
    }
    return Document(
        "修改资料",
        "<div class=\"page\"><form method=\"post\" action=\"/pc/changeprofile/profile/save\" "
        "id=\"profile\">" +
            Hidden(auth, "user_id") +
            "<label class=\"note\" for=\"name\">昵称</label>"
            "<input class=\"field\" id=\"name\" name=\"username\" maxlength=\"16\" value=\"" +
            HtmlEscape(userName) +
            "\" autofocus required><div class=\"note\">2-16 个字，会显示在书架和书评里</div>"
            "<div class=\"error\" id=\"error\">" +
            HtmlEscape(error) +
            "</div><div class=\"buttons\"><button class=\"plain\" type=\"button\" "
            "onclick=\"callProgram('DlgCancel')\">取消</button>"
            "<button class=\"primary\" type=\"submit\" id=\"submit\">保存</button></div>"
            "</form></div>",
        kFullFormStyle);
}

std::string ReviewPage(const std::string& bookName, const std::string& author,
                       const std::string& userId, const std::vector<BookReview>& reviews) {
    static constexpr const char* kReviewStyle = R"css(
.page{padding:16px 24px 16px}
.head{display:flex;align-items:baseline;gap:12px;margin-bottom:12px}
.head .title{margin:0;font-size:16px}
.list{flex:1;overflow-y:auto;border-top:1px solid #EEF1F5;padding-right:4px}
.review{padding:12px 0;border-bottom:1px solid #EEF1F5}
.review .who{display:flex;justify-content:space-between;font-size:12px;color:#8A94A3}
.review .who b{color:#2B6CB0;font-weight:normal}
.review p{margin:4px 0 0;white-space:pre-wrap;word-break:break-all;line-height:1.7}
.empty{color:#8A94A3;text-align:center;padding:64px 0}
.compose{margin-top:12px;display:flex;flex-direction:column;gap:8px}
.signin{margin-top:12px;display:flex;justify-content:space-between;align-items:center;
 background:#F4F6F9;border-radius:8px;padding:12px 16px}
)css";
    std::string list;
    for (const BookReview& r : reviews) {
        list += "<div class=\"review\"><div class=\"who\"><b>" + HtmlEscape(r.userName) +
                "</b><span>" + HtmlEscape(r.date) + "</span></div><p>" + HtmlEscape(r.text) +
                "</p></div>";
    }
    if (list.empty()) list = "<div class=\"empty\">还没有人评论这本书，来写第一篇书评吧</div>";
    std::string bottom;
    if (userId.empty()) {
        bottom =
            "<div class=\"signin\"><span class=\"note\">登录后就能发表书评</span>"
            "<button class=\"primary\" id=\"signin\" onclick=\"callProgram('GradeToLogin')\">"
            "登录</button></div>";
    } else {
        bottom =
            "<form class=\"compose\" method=\"post\" action=\"/bookComment/add\" id=\"compose\">"
            "<input type=\"hidden\" name=\"book_name\" value=\"" +
            HtmlEscape(bookName) + "\"><input type=\"hidden\" name=\"author\" value=\"" +
            HtmlEscape(author) + "\"><input type=\"hidden\" name=\"uid\" value=\"" +
            HtmlEscape(userId) +
            "\"><textarea class=\"field\" name=\"text\" maxlength=\"500\" "
            "placeholder=\"说说你对这本书的看法……\" required></textarea>"
            "<div class=\"buttons\"><button class=\"primary\" type=\"submit\">发表书评</button>"
            "</div></form>";
    }
    return Document("书评",
                    "<div class=\"page\"><div class=\"head\"><h1 class=\"title\">《" +
                        HtmlEscape(bookName) + "》</h1><span class=\"note\">" + HtmlEscape(author) +
                        "</span><span class=\"note\" style=\"margin-left:auto\">" +
                        std::to_string(reviews.size()) +
                        " 篇书评</span></div><div class=\"list\">" + list + "</div>" + bottom +
                        "</div>",
                    kReviewStyle);
}

std::string RefusedPage() {
    return Document("无法打开",
                    "<div class=\"page\"><div class=\"done\"><div class=\"mark\" "
                    "style=\"background:#FDECEA;color:#C0392B\">!</div><div>这个页面的签名不对，"
                    "请重新登录后再试</div><button class=\"plain\" "
                    "onclick=\"callProgram('DlgCancel')\">关闭</button></div></div>");
}

}  // namespace Korvane::standin
