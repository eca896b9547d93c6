// Where the product's web service lives and how its requests are signed:
// deployment settings of "deploy.ini" in the program folder, each
// overridable by an environment variable (tests point them at their own
// stand-in service).
#pragma once

#include <string>
#include <vector>

namespace Korvane {

// "https://" + service host + ":9090" ($TOMEL_SERVICE_API_BASE replaces it
// whole); every API path is appended to it. Empty when no host is set.
std::wstring GetServicePrefix();
// The account host's scheme + "://" + account host ($TOMEL_ACCOUNT_BASE
// replaces it whole): the account pages. Empty when no host is set.
std::wstring GetAccountPrefix();
// "https" unless the deployment says "http" ($TOMEL_ACCOUNT_SCHEME,
// [Deploy] AccountScheme). Pages of an http account host never reach the
// program: the web views' bridge answers HTTPS pages only.
std::wstring GetAccountScheme();
// The hosts ("host" or "host:port") whose HTTPS pages the web views'
// bridge answers: the service host and the account host, when their
// addresses are HTTPS.
std::vector<std::string> GetTrustedPageHosts();
// The product web site's address ($TOMEL_PRODUCT_SITE, [Deploy] ProductSite,
// with its scheme): the home page and the error-report page.
std::wstring GetProductSitePrefix();

// The fixed ten-digit time text sent with every signed request
// ($TOMEL_TOKEN_TIME, [Deploy] TokenTime). It is not the clock.
std::wstring GetRequestTimeText();
// The 16-character salt of the request token ($TOMEL_TOKEN_SALT,
// [Deploy] TokenSalt).
std::wstring GetRequestSalt();

}  // namespace Korvane
