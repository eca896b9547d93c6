#include "platform/web/BridgeScript.h"

#include <algorithm>

namespace Korvane::platform {

namespace {

// window.external is a Proxy: any name gives a function that calls the
// program; the same function used as a value (a read such as
// window.external.FontSize + "px") asks the program for the property.
// Each access is one synchronous request; a refused or unknown name throws.
// Each document makes a key of its own and tells it to the program before
// any page script runs (again when it is shown anew from the history's
// cache); the program answers only calls that carry the key of the
// document it shows.
constexpr const char* kScript = R"JS((function () {
  var key = "";
  var send = XMLHttpRequest;
  var stringify = JSON.stringify, parse = JSON.parse;
  var random = crypto.getRandomValues.bind(crypto);
  function request(path, body) {
    var x = new send();
    x.open("POST", "@SCHEME@://" + path, false);
    x.send(stringify(body));
    return parse(x.responseText);
  }
  function open() {
    var bytes = new Uint8Array(16), made = "";
    random(bytes);
    for (var i = 0; i < bytes.length; i++) made += (bytes[i] < 16 ? "0" : "") + bytes[i].toString(16);
    key = made;
    try { request("open/", {k: key, n: "", m: "open", t: "", a: []}); } catch (e) {}
  }
  open();
  window.addEventListener("pageshow", function (e) { if (e.persisted) open(); });
  function access(name, mode, args) {
    var types = "", values = [];
    for (var i = 0; i < args.length; i++) {
      var a = args[i], t = typeof a;
      if (a === undefined) { types += "u"; values.push(null); }
      else if (a === null) { types += "z"; values.push(null); }
      else if (t === "boolean") { types += "b"; values.push(a); }
      else if (t === "number") { types += "n"; values.push(a); }
      else { types += "s"; values.push(String(a)); }
    }
    var r = request("call/" + encodeURIComponent(name), {k: key, n: name, m: mode, t: types, a: values});
    if (r.e !== undefined) throw new TypeError(r.e);
    switch (r.t) {
      case "u": return undefined;
      case "N": return NaN;
      case "I": return Infinity;
      case "J": return -Infinity;
      default: return r.v;
    }
  }
  var external = new Proxy({}, {
    get: function (target, name) {
      if (typeof name !== "string") return undefined;
      var f = function () { return access(name, "call", Array.prototype.slice.call(arguments)); };
      f[Symbol.toPrimitive] = function () { return access(name, "get", []); };
      f.toString = f.valueOf = f[Symbol.toPrimitive];
      return f;
    },
    set: function () { return false; }
  });
  try {
    Object.defineProperty(window, "external", {value: external, writable: false, configurable: false});
  } catch (e) {
    window.external = external;
  }
})();)JS";

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos;
         at = s.find(from, at + to.size())) {
        s.replace(at, from.size(), to);
    }
}

}  // namespace

std::string MakeBridgeScript() {
    std::string s = kScript;
    ReplaceAll(s, "@SCHEME@", kBridgeScheme);
    return s;
}

bool IsBridgeKey(const std::string& text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

}  // namespace Korvane::platform
